// [Content_Types].xml.
#include "spreadsheet/xlsx/XlsxParts.h"

namespace spreadsheet::xlsx {

// Appends the part that gives every other part of the package its type. The two Default entries
// cover parts by extension; an Override is needed where plain application/xml would not say what
// the part is.
void writeContentTypes(std::string& out, int sheetCount) {
    out += kXmlHead;
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    // Sheet files are numbered from 1 without gaps, so a count of 2 lists sheet1.xml and
    // sheet2.xml. The names must match the targets in writeWorkbookRelationships, which needs the
    // same count.
    for (int i = 1; i <= sheetCount; ++i) {
        out += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
               ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    // These parts are listed whatever the workbook holds, so the package must contain each of
    // them.
    out += "<Override PartName=\"/xl/theme/theme1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "<Override PartName=\"/xl/sharedStrings.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
           "</Types>";
}

} // namespace spreadsheet::xlsx
