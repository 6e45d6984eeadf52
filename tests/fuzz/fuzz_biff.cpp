// libFuzzer entry for our own xls parsing, in process and fast: the compound-file reader and the record walk for
// formula results, booleans and errors. (fuzz_xls covers the whole reader, library included, at fork speed.)
#include "spreadsheet/xls/BiffValues.h"
#include "spreadsheet/xls/CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t worksheets = 0;
    (void)spreadsheet::xls::compoundEntryNames(bytes);
    if (auto stream = spreadsheet::xls::compoundStream(bytes, "Workbook")) {
        (void)spreadsheet::xls::readBiffValues(*stream, worksheets);
    }
    (void)spreadsheet::xls::readBiffValues(bytes, worksheets);
    return 0;
}
