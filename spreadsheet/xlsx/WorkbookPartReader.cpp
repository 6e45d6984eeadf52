/*
 * Turns the parser's events for the workbook part into a WorkbookPart. Start tags append sheets
 * and names and set the workbook-wide values; the text inside a definedName is then added to the
 * name appended last. Unusable attribute values leave the defaults in place, and an overlong name
 * stops the read with an Error.
 */
#include "spreadsheet/xlsx/WorkbookPartReader.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/xlsx/StylesReader.h"

namespace spreadsheet::xlsx {

void WorkbookPartHandler::startElement(std::string_view name, const char** attrs) {
    if (name == "sheet") {
        WorkbookPart::Sheet s;
        s.name = attrOr(attrs, "name");
        s.relId = attrOr(attrs, "id");
        std::string_view state = attrOr(attrs, "state");
        s.visibility = state == "hidden"       ? SheetVisibility::Hidden
                       : state == "veryHidden" ? SheetVisibility::VeryHidden
                                               : SheetVisibility::Visible;
        m_out.sheets.push_back(std::move(s));
    } else if (name == "definedName") {
        WorkbookPart::Name n;
        n.name = attrOr(attrs, "name");
        long long local = -1;
        // A missing, unreadable or out-of-range index leaves -1, so the name counts as
        // workbook-wide.
        if (const char* v = findAttr(attrs, "localSheetId"); v && parseInt(v, local) && local >= 0 && local < 65536) {
            n.localSheetId = static_cast<int>(local);
        }
        n.hidden = parseBool(attrOr(attrs, "hidden"));
        m_out.names.push_back(std::move(n));
        // Set after the push, because characters() appends to names.back().
        m_inName = true;
    } else if (name == "workbookPr") {
        m_out.date1904 = parseBool(attrOr(attrs, "date1904"));
    } else if (name == "workbookView" && m_firstView) {
        // Cleared even if activeTab proves unusable, so later views never decide the tab.
        m_firstView = false;
        long long tab = 0;
        if (parseInt(attrOr(attrs, "activeTab", "0"), tab) && tab >= 0 && tab < 65536) {
            m_out.activeTab = static_cast<int>(tab);
        }
    }
}

void WorkbookPartHandler::endElement(std::string_view name) {
    if (name == "definedName") {
        m_inName = false;
    }
}

void WorkbookPartHandler::characters(const char* text, size_t size) {
    if (m_inName) {
        std::string& r = m_out.names.back().refersTo;
        // Text may arrive in pieces, so the limit applies to the sum and is tested before
        // appending.
        if (r.size() + size > (size_t{1} << 20)) {
            throw Error("The workbook is damaged: a defined name is longer than 1 MiB");
        }
        r.append(text, size);
    }
}

} // namespace spreadsheet::xlsx
