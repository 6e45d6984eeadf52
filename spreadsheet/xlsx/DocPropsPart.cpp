// docProps/app.xml and docProps/core.xml.
#include "spreadsheet/xlsx/XlsxParts.h"

namespace spreadsheet::xlsx {

// Appends a fixed text that names the application and depends on nothing in the workbook.
void writeAppProperties(std::string& out) {
    out += kXmlHead;
    out += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
           "<Application>Sheetwright</Application></Properties>";
}

// Also fixed: it gives a creator but no creation or change time, so the part is the same for each
// workbook written.
void writeCoreProperties(std::string& out) {
    out += kXmlHead;
    out += "<cp:coreProperties "
           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dc:creator>Sheetwright</dc:creator></cp:coreProperties>";
}

} // namespace spreadsheet::xlsx
