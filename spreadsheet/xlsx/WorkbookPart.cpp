// xl/workbook.xml.
#include "spreadsheet/xlsx/XlsxParts.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet::xlsx {

namespace {

// The sheet collection counts from 1 while activeTab counts from 0, hence the subtraction. If the
// lookup of the active sheet throws an Error, the first tab is written instead and saving goes on.
int activeIndex(const Workbook& book) {
    const Worksheets& sheets = book.worksheets();
    try {
        return sheets.indexOf(book.activeSheet()) - 1;
    } catch (const Error&) {
        return 0;
    }
}

// Finds the sheet by address rather than by name, and returns its 0-based position, as
// localSheetId needs. The result is -1 when the book holds no such object.
int scopeIndex(const Workbook& book, const Worksheet* scope) {
    const Worksheets& sheets = book.worksheets();
    for (int i = 1; i <= sheets.count(); ++i) {
        if (&const_cast<Worksheets&>(sheets).item(i) == scope) {
            return i - 1;
        }
    }
    return -1;
}

} // namespace

void writeWorkbookPart(std::string& out, const Workbook& book) {
    const Worksheets& sheets = book.worksheets();
    out += kXmlHead;
    out += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<workbookPr/><bookViews><workbookView activeTab=\"";
    out += std::to_string(activeIndex(book));
    out += "\"/></bookViews><sheets>";
    for (int i = 1; i <= sheets.count(); ++i) {
        const Worksheet& sheet = const_cast<Worksheets&>(sheets).item(i);
        out += "<sheet name=\"";
        appendXmlAttr(out, sheet.name());
        // Both sheetId and r:id come from the sheet's position, so the workbook's relationships
        // must number the worksheets the same way: the third sheet is sheetId 3 and rId3.
        out += "\" sheetId=\"" + std::to_string(i) + "\"";
        if (sheet.visibility() == SheetVisibility::Hidden) {
            out += " state=\"hidden\"";
        } else if (sheet.visibility() == SheetVisibility::VeryHidden) {
            out += " state=\"veryHidden\"";
        }
        out += " r:id=\"rId" + std::to_string(i) + "\"/>";
    }
    out += "</sheets>";
    const auto& names = book.names().all();
    bool opened = false;
    for (const auto& n : names) {
        int local = -1;
        if (n.scope) {
            local = scopeIndex(book, n.scope);
            if (local < 0) {
                continue; // scoped to a sheet of another workbook: it has no meaning here
            }
        }
        // The element is opened only once a name has passed the scope test, so a book whose names
        // are all skipped gets no empty definedNames.
        if (!opened) {
            out += "<definedNames>";
            opened = true;
        }
        out += "<definedName name=\"";
        appendXmlAttr(out, n.name);
        out += "\"";
        // Position 0 is a real scope, the first sheet; -1 means workbook-wide and writes no
        // attribute.
        if (local >= 0) {
            out += " localSheetId=\"" + std::to_string(local) + "\"";
        }
        if (n.hidden) {
            out += " hidden=\"1\"";
        }
        out += ">";
        appendXmlText(out, n.refersTo);
        out += "</definedName>";
    }
    if (opened) {
        out += "</definedNames>";
    }
    // No calculation engine here: the reading program recalculates every formula on load.
    out += "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/></workbook>";
}

} // namespace spreadsheet::xlsx
