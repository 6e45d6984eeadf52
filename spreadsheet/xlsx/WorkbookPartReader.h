#pragma once

#include "spreadsheet/Worksheet.h"
#include "spreadsheet/xlsx/XmlParser.h"

#include <string>
#include <vector>

namespace spreadsheet::xlsx {

// What xl/workbook.xml says: the sheets in order, defined names and the active tab.
struct WorkbookPart {
    struct Sheet {
        std::string name;
        std::string relId;
        SheetVisibility visibility = SheetVisibility::Visible;
    };
    struct Name {
        std::string name;
        std::string refersTo;
        int localSheetId = -1; // position in `sheets`, -1 = workbook-wide
        bool hidden = false;
    };
    std::vector<Sheet> sheets;
    std::vector<Name> names;
    int activeTab = 0;
    bool date1904 = false; // serial dates count from 1904-01-01 (old Mac workbooks)
};

class WorkbookPartHandler : public XmlHandler {
public:
    explicit WorkbookPartHandler(WorkbookPart& out) : m_out(out) {}
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;
    void characters(const char* text, size_t size) override;

private:
    WorkbookPart& m_out;
    bool m_inName = false;
    bool m_firstView = true;
};

} // namespace spreadsheet::xlsx
