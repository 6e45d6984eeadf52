#pragma once

#include "spreadsheet/Workbook.h"

#include <memory>
#include <string>
#include <string_view>

namespace spreadsheet::csv {

// Reads comma-separated text (RFC 4180 quoting; CR LF, LF or CR line ends) into a workbook of one sheet named
// `sheetName`. Each field becomes what typing it into a General cell gives: numbers (with "#,##0" for thousands
// separators and "0%" for percentages), TRUE/FALSE, error values, or text. The encoding is detected (see
// TextEncoding.h). Throws Error on text in no known encoding, with more rows or columns than a sheet holds, or
// with more than `maxCells` non-empty fields (the memory a text file may take stays bounded: a file of a few
// hundred megabytes of "1," would otherwise become billions of cells).
inline constexpr size_t kMaxCsvCells = 50'000'000;
std::unique_ptr<Workbook> readCsv(std::string_view bytes, std::string workbookName, std::string sheetName,
                                  size_t maxCells = kMaxCsvCells);

// What typing `field` into a General cell stores: the value and, for numbers typed with thousands separators or
// a percent sign, the number format that the typing implies ("" for General).
struct TypedField {
    Value value;
    std::string_view numberFormat;
};
TypedField typeField(std::string_view field);

} // namespace spreadsheet::csv
