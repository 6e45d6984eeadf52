// libFuzzer entry for the xlsx reader: any bytes must give a workbook or spreadsheet::Error, nothing else.
#include "spreadsheet/Error.h"
#include "spreadsheet/xlsx/XlsxReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto book = spreadsheet::xlsx::readXlsx(bytes, "fuzz.xlsx");
    } catch (const spreadsheet::Error&) {
    }
    try {
        auto outline = spreadsheet::xlsx::readXlsxOutline(bytes);
    } catch (const spreadsheet::Error&) {
    }
    return 0;
}
