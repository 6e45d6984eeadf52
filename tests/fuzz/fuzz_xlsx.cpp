// libFuzzer entry for the xlsx reader: any bytes must give a workbook or spreadsheet::Error, nothing else.
// A zip input goes through the whole reader. Any other input is fed as XML straight to one of the part
// readers (chosen by its first byte), so that mutations reach the XML handlers instead of failing the zip CRC.
#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/xlsx/SharedStringsReader.h"
#include "spreadsheet/xlsx/StylesReader.h"
#include "spreadsheet/xlsx/WorkbookPartReader.h"
#include "spreadsheet/xlsx/WorksheetReader.h"
#include "spreadsheet/xlsx/XlsxReader.h"
#include "spreadsheet/xlsx/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace spreadsheet;

namespace {

void fuzzPart(uint8_t selector, std::string_view xml) {
    Workbook book("fuzz.xlsx");
    Worksheet& sheet = book.worksheets().append("Sheet1");
    switch (selector % 4) {
    case 0: {
        std::vector<uint32_t> strings{0, book.strings().intern("a")};
        std::vector<uint32_t> styles{0};
        xlsx::WorksheetHandler handler(sheet, strings, styles);
        xlsx::parseXmlText(xml, "sheet", handler);
        handler.finish();
        break;
    }
    case 1: {
        xlsx::StylesReader reader(book.styles());
        xlsx::parseXmlText(xml, "styles", reader.handler());
        break;
    }
    case 2: {
        xlsx::SharedStringsHandler handler(book.strings());
        xlsx::parseXmlText(xml, "strings", handler);
        break;
    }
    default: {
        xlsx::WorkbookPart part;
        xlsx::WorkbookPartHandler handler(part);
        xlsx::parseXmlText(xml, "workbook", handler);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        if (bytes.starts_with("PK")) {
            auto book = xlsx::readXlsx(bytes, "fuzz.xlsx");
            auto outline = xlsx::readXlsxOutline(bytes);
        } else if (!bytes.empty()) {
            fuzzPart(data[0], bytes.substr(1));
        }
    } catch (const Error&) {
    }
    return 0;
}
