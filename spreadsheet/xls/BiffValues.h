#pragma once

#include "spreadsheet/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet::xls {

// A cell value that the xls library does not hand out: the cached results of formula cells (it skips formula
// records) and the true kind of boolean and error cells (it gives them as integers).
struct BiffCellValue {
    uint16_t sheet = 0; // 0-based among the workbook's worksheets
    uint32_t row = 0;   // 0-based
    uint16_t col = 0;   // 0-based
    Value value;
    std::string formula; // a formula cell's text without "=", when its tokens could be read; else empty
};

// Walks the worksheets of a BIFF5/BIFF8 Workbook stream for those values. `worksheetCount` receives the number of
// worksheets the stream lists. Bounds-checked throughout; a damaged stream gives what was read before the damage.
std::vector<BiffCellValue> readBiffValues(std::string_view workbookStream, size_t& worksheetCount);

} // namespace spreadsheet::xls
