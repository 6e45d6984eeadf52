// The package and workbook relationship parts.
#include "spreadsheet/xlsx/XlsxParts.h"

namespace spreadsheet::xlsx {

namespace {
// Shared beginning of most relationship types; the kind, such as "/worksheet", is added to it.
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
} // namespace

// Targets here are relative to the package root. The core properties type is written out in full
// because it belongs to the package namespace, not to kRelNs.
void writePackageRelationships(std::string& out) {
    out += kXmlHead;
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"";
    out += kRelNs;
    out += "/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "<Relationship Id=\"rId2\" "
           "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
           "Target=\"docProps/core.xml\"/>"
           "<Relationship Id=\"rId3\" Type=\"";
    out += kRelNs;
    out += "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";
}

// Targets here are relative to the xl folder, where the workbook part lies. Sheet n gets the id
// rIdn and the other parts follow: with 3 sheets, theme is rId4, styles rId5 and shared strings
// rId6. The ids in the workbook part must use the same numbering.
void writeWorkbookRelationships(std::string& out, int sheetCount) {
    out += kXmlHead;
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    auto rel = [&](int id, const char* type, const std::string& target) {
        out += "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + kRelNs + "/" + type + "\" Target=\"" +
               target + "\"/>";
    };
    for (int i = 1; i <= sheetCount; ++i) {
        rel(i, "worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
    }
    rel(sheetCount + 1, "theme", "theme/theme1.xml");
    rel(sheetCount + 2, "styles", "styles.xml");
    rel(sheetCount + 3, "sharedStrings", "sharedStrings.xml");
    out += "</Relationships>";
}

} // namespace spreadsheet::xlsx
