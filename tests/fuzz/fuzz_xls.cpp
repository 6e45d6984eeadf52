// libFuzzer entry for the xls reader (through a file, as the library reads by path), the compound-file reader and
// the record walk for formula results: any bytes give a workbook or spreadsheet::Error.
#include "spreadsheet/Error.h"
#include "spreadsheet/xls/BiffValues.h"
#include "spreadsheet/xls/CompoundFile.h"
#include "spreadsheet/xls/XlsReader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

const std::filesystem::path& inputPath() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("sheetwright-fuzz-" + std::to_string(getpid()) + ".xls");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)spreadsheet::xls::compoundEntryNames(bytes);
    size_t worksheets = 0;
    if (auto stream = spreadsheet::xls::compoundStream(bytes, "Workbook")) {
        (void)spreadsheet::xls::readBiffValues(*stream, worksheets);
    }
    (void)spreadsheet::xls::readBiffValues(bytes, worksheets); // the record walk on raw bytes too
    if (FILE* f = std::fopen(inputPath().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        auto book = spreadsheet::xls::readXls(inputPath(), "fuzz.xls");
    } catch (const spreadsheet::Error&) {
    }
    try {
        auto names = spreadsheet::xls::readXlsSheetNames(inputPath());
    } catch (const spreadsheet::Error&) {
    }
    return 0;
}
