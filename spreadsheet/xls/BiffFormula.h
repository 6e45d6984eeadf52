#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet::xls {

// The A1 text (without "=") of a BIFF8 formula's parsed tokens: cell and area references, numbers, strings,
// booleans, errors, the operators and the common worksheet functions. Nothing for a formula with any other token
// (names, array formulas, references into other workbooks...): the caller keeps the cached value.
// `hostRow`/`hostCol` (0-based) place the tokens of a shared formula, whose relative references are offsets from
// the cell that uses them; -1 where there is no such cell. `sheetRefs` gives, per entry of the workbook's
// EXTERNSHEET table, the sheet prefix of a reference to another sheet of this workbook ("Data!", "'Q1 Sales'!");
// an empty entry (another workbook, a range of sheets) leaves the formula unread.
std::optional<std::string> decodeBiffFormula(std::string_view tokens, int hostRow = -1, int hostCol = -1,
                                             const std::vector<std::string>* sheetRefs = nullptr);

} // namespace spreadsheet::xls
