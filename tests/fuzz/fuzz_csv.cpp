// libFuzzer entry for the csv reader and the format sniffer: any bytes give a workbook or spreadsheet::Error.
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/csv/CsvReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)spreadsheet::sniffFormat(bytes);
    try {
        auto book = spreadsheet::csv::readCsv(bytes, "fuzz.csv", "fuzz");
    } catch (const spreadsheet::Error&) {
    }
    return 0;
}
