/*
 * Gives each test its own folder under one root per process, and turns lists of named part texts
 * into the bytes of an xlsx package. A test can start from onePackage, swap or add parts with
 * replacePart, and pack them with zipParts. Since zipParts goes through tempDir, which empties the
 * test's folder on each call, files saved there earlier in the same test are gone afterwards.
 */
#pragma once

// Small helpers for the xlsx tests: temporary folders, whole-file reads, and packages assembled from parts
// written out by the test itself.

#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace xlsxtest {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The process id keeps test programs that run at the same time out of each other's folders.
inline std::filesystem::path tempRoot() {
    return std::filesystem::temp_directory_path() / ("sheetwright_xlsx_" + std::to_string(::getpid()));
}

// Removes the test files of this process when it ends.
struct TempRootCleanup {
    ~TempRootCleanup() {
        // With an error_code, remove_all reports a failed delete without throwing; an exception
        // leaving this destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(tempRoot(), ignored);
    }
};
// As an inline variable it is one object shared by all sources that include this header, so the
// root is removed once, at program exit.
inline TempRootCleanup tempRootCleanup;

// A fresh folder for the running test.
inline std::filesystem::path tempDir() {
    // gtest gives null here when no test is running, so this may only be called from within a
    // test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise create nested folders.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    auto dir = tempRoot() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty string and no
// error.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes of a zip archive holding `parts` (stored with deflate).
inline std::string zipParts(const Parts& parts) {
    std::filesystem::path path = tempDir() / "package.zip";
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, text] : parts) {
        // The final 0 leaves ownership of the text with the caller. libzip doesn't read the text
        // until zip_close, so `parts` must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    // The archive is written out only at this call, so reading the file has to come after it.
    EXPECT_EQ(zip_close(z), 0);
    return readFile(path);
}

inline const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The parts of a one-sheet package ("Sheet1") with the given sheet XML body (inside <worksheet>), shared strings
// (<si> items) and styles (inside <styleSheet>; empty = no styles part).
inline Parts onePackage(const std::string& sheetBody, const std::string& sharedItems = "",
                        const std::string& stylesBody = "") {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts;
    parts.push_back({"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                    "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                        rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    parts.push_back({"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + rel +
                                            "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                            "</sheets></workbook>"});
    // Relationship ids are local to their own .rels part, so this rId1 is the one the workbook's
    // sheet element refers to and doesn't clash with the rId1 in _rels/.rels. The text is built up
    // here and added as a part near the end, because the optional parts below append to it.
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" +
                       rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedItems.empty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.push_back(
            {"xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMainNs + "\">" + sharedItems + "</sst>"});
    }
    if (!stylesBody.empty()) {
        rels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        parts.push_back(
            {"xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMainNs + "\">" + stylesBody + "</styleSheet>"});
    }
    rels += "</Relationships>";
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back({"xl/worksheets/sheet1.xml",
                     std::string("<worksheet xmlns=\"") + kMainNs + "\">" + sheetBody + "</worksheet>"});
    return parts;
}

// Replaces the first part with this name or, if there is none, appends a new one. An appended part
// isn't linked from anywhere; a test that needs the link has to replace the matching .rels part as
// well.
inline void replacePart(Parts& parts, const std::string& name, const std::string& text) {
    for (auto& p : parts) {
        if (p.first == name) {
            p.second = text;
            return;
        }
    }
    parts.push_back({name, text});
}

} // namespace xlsxtest
