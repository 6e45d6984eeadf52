/*
 * Builds the XML parts of a package as strings in memory and then hands them to libzip, which
 * writes them out on close. One loop over the sheet names fills the content types, the workbook,
 * its relationships and the sheet parts together, so that their numbers and ids agree. Each sheet
 * holds the single cell A1 with the value 1. Failures of libzip come out as std::runtime_error.
 */
#pragma once

// Writes small xlsx packages for tests with libzip directly, independent of the engine's own writer: empty
// worksheets with the given names and defined names (sheet-scoped through localSheetId).

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testxlsx {

struct Name {
    std::string name;    // "_xlnm.Print_Titles" for a built-in name
    int sheetIndex = -1; // 0-based, -1 = workbook
    // Formula text without a leading "=", such as 'Q1 Sales'!$1:$1. It is escaped on writing; an
    // empty text is written as $A$1.
    std::string refersTo;
};

// Makes text fit for both element content and quoted attributes: Bob's becomes Bob&apos;s. It goes
// over the input once, so the "&" of an entity just added is not escaped again. Other bytes, UTF-8
// sequences included, pass through unchanged.
inline std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

inline void writeXlsx(const std::filesystem::path& path, const std::vector<std::string>& sheets,
                      const std::vector<Name>& names = {}) {
    std::vector<std::pair<std::string, std::string>> parts;
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < sheets.size(); ++i) {
        // The 1-based number links four places: the second sheet has sheetId 2, relationship rId2,
        // the part sheet2.xml and an override for that part. If one of them differed, the workbook
        // would point to a part that does not exist.
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook += "<sheet name=\"" + escapeXml(sheets[i]) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
    }
    workbook += "</sheets>";
    if (!names.empty()) {
        workbook += "<definedNames>";
        for (const auto& name : names) {
            workbook += "<definedName name=\"" + escapeXml(name.name) + "\"";
            // localSheetId is the 0-based position in the sheet list, not the sheetId: a name on
            // the first sheet gets 0 although that sheet has sheetId 1. A negative index leaves
            // the attribute out, which makes the name global.
            if (name.sheetIndex >= 0)
                workbook += " localSheetId=\"" + std::to_string(name.sheetIndex) + "\"";
            const std::string target = name.refersTo.empty() ? "$A$1" : name.refersTo;
            workbook += ">" + escapeXml(target) + "</definedName>";
        }
        workbook += "</definedNames>";
    }
    workbook += "</workbook>";
    rels += "</Relationships>";
    types += "</Types>";
    parts.emplace_back("[Content_Types].xml", types);
    parts.emplace_back("_rels/.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"xl/workbook.xml\"/></Relationships>");
    parts.emplace_back("xl/workbook.xml", workbook);
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);

    int error = 0;
    // ZIP_TRUNCATE drops the content of a file already at this path, so no old entries mix with
    // the new ones.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, content] : parts) {
        // The 0 means that libzip neither copies nor frees the buffer. It reads the bytes only in
        // zip_close, so parts must stay alive and unchanged until then; that is why the list is
        // complete before this loop starts.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns a source only after zip_file_add succeeds, so a refused one is
            // freed here.
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot write " + name);
        }
    }
    // The file is written here. A failed close leaves the archive open, so it still has to be
    // discarded.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot close " + path.string());
    }
}

} // namespace testxlsx
