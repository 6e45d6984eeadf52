/*
 * Checks how the output workbook of a merge is named and created. file1000 copies the template
 * from the program folder, while file1001 copies the first file of the merge list; both build the
 * name from the time given in the options. The fixture fixes that time, so repeated calls ask for
 * the same name and clashes can be tested. Everything is written below a temporary folder that is
 * removed after each test.
 */
#include "core/OutputWorkbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so copies can be compared exactly. A file that cannot
// be opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class OutputWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sw-output-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The template test00.xlsx is looked up in this folder; tests that need it missing point
        // the option elsewhere.
        m_options.programFolder = SHEETWRIGHT_TEST_BIN_DIR;
        m_options.workFolder = m_dir;
        m_options.now = fixedTime();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // 5 March 2026, 09:41:07 local time.
    static std::time_t fixedTime() {
        // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026. With tm_isdst
        // at -1 mktime works out daylight saving itself; a wrong fixed value could shift the hour,
        // which is part of the file name.
        std::tm tm{};
        tm.tm_year = 126;
        tm.tm_mon = 2;
        tm.tm_mday = 5;
        tm.tm_hour = 9;
        tm.tm_min = 41;
        tm.tm_sec = 7;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }

    fs::path m_dir;
    core::OutputOptions m_options;
};

// The digits 05 03 09 07 are day, month, hour and second. The minute, 41, is left out, so runs in
// different minutes of one hour can ask for the same name.
TEST_F(OutputWorkbookTest, NameHasDayMonthHourSecond) {
    std::tm tm{};
    tm.tm_mday = 5;
    tm.tm_mon = 2;
    tm.tm_hour = 9;
    tm.tm_min = 41;
    tm.tm_sec = 7;
    EXPECT_EQ(core::timestampedWorkbookName(tm, ".xlsx"), "ZORVA05030907.xlsx");
    // Versions 11 and 12 stand on either side of the change from .xls to .xlsx.
    EXPECT_EQ(core::extensionForVersion(11), ".xls");
    EXPECT_EQ(core::extensionForVersion(12), ".xlsx");
    EXPECT_EQ(core::wholeVersion("16.0"), 16);
}

// Two runs in the same hour and second never share a file: the earlier output (perhaps saved by the user) stays.
TEST_F(OutputWorkbookTest, File1000CopiesTheTemplateAndNeverReplacesAFile) {
    const core::OutputResult first = core::file1000(m_options);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(fs::path(first.path), m_dir / "ZORVA05030907.xlsx");
    // file1000 also leaves the path and the Excel version in the shared output state, apart from
    // its return value.
    EXPECT_EQ(core::outputState().mergedWorkbookPath, first.path);
    EXPECT_EQ(core::outputState().excelVersion, 16);
    const std::string templ = readAll(fs::path(SHEETWRIGHT_TEST_BIN_DIR) / "test00.xlsx");
    EXPECT_EQ(readAll(first.path), templ);

    // New content in the first file would reveal a later run that wrote over it. The next two runs
    // have the same fixed time and so take the suffixes (2) and (3).
    writeAll(first.path, "saved by the user");
    const core::OutputResult second = core::file1000(m_options);
    const core::OutputResult third = core::file1000(m_options);
    EXPECT_EQ(fs::path(second.path), m_dir / "ZORVA05030907(2).xlsx");
    EXPECT_EQ(fs::path(third.path), m_dir / "ZORVA05030907(3).xlsx");
    EXPECT_EQ(readAll(first.path), "saved by the user");
    EXPECT_EQ(readAll(second.path), templ);
}

TEST_F(OutputWorkbookTest, File1000WithoutTemplateNamesAMissingFile) {
    // On failure the result still carries the path that was meant, so a caller can name it, but
    // nothing is left on disk there.
    m_options.programFolder = m_dir / "nowhere";
    const core::OutputResult r = core::file1000(m_options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(fs::path(r.path), m_dir / "ZORVA05030907.xlsx");
    EXPECT_FALSE(fs::exists(r.path));
}

// With no scan run yet, the output still finds its folder: the missing working folders are made.
TEST_F(OutputWorkbookTest, File1000MakesMissingWorkingFolders) {
    const char* old = std::getenv("HOME");
    // The old value is copied into a string first, because setenv may invalidate the pointer that
    // getenv returned.
    const std::string oldHome = old ? old : "";
    setenv("HOME", m_dir.c_str(), 1);
    // With no work folder given, the output goes to QLX/TEMP below HOME, and QLX/OUT is made along
    // with it.
    m_options.workFolder.clear();
    const core::OutputResult r = core::file1000(m_options);
    setenv("HOME", oldHome.c_str(), 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(fs::path(r.path), m_dir / "QLX" / "TEMP" / "ZORVA05030907.xlsx");
    EXPECT_TRUE(fs::is_directory(m_dir / "QLX" / "OUT"));
}

TEST_F(OutputWorkbookTest, File1001TakesRowZeroUnderTheExtensionOfAnyXlsxPath) {
    // Only the folder name of the second path contains ".xlsx", and b.xls itself is not created.
    // That is enough to give the output the .xlsx ending, while its bytes come from the first
    // path, a.xls.
    fs::create_directories(m_dir / "src.xlsx.d");
    writeAll(m_dir / "a.xls", "first file");
    const core::OutputResult r =
        core::file1001({(m_dir / "a.xls").string(), (m_dir / "src.xlsx.d" / "b.xls").string()}, m_options, false);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(fs::path(r.path), m_dir / "ZORVA05030907.xlsx");
    EXPECT_EQ(readAll(r.path), "first file");

    const core::OutputResult plain = core::file1001({(m_dir / "a.xls").string()}, m_options, false);
    EXPECT_EQ(fs::path(plain.path), m_dir / "ZORVA05030907.xls");
}

TEST_F(OutputWorkbookTest, File1001ReportsAnEmptyListAndAnUncopyableFirstFile) {
    const struct {
        std::vector<std::string> paths;
        bool english;
        std::string message;
    } cases[] = {
        {{}, false, "没有选择要合并的文件！请先添加文件！"},
        {{}, true, "No file is listed! Please add the files to merge first!"},
        {{"/nonexistent/a.xlsx"}, false, "第一个文件无法复制：/nonexistent/a.xlsx"},
        {{"/nonexistent/a.xlsx"}, true, "The first file cannot be copied: /nonexistent/a.xlsx"},
    };
    // Neither failure may leave a file behind, which the check after the loop confirms on the work
    // folder.
    for (const auto& c : cases) {
        const core::OutputResult r = core::file1001(c.paths, m_options, c.english);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_TRUE(fs::is_empty(m_dir));
}

} // namespace
