#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spreadsheet::xls {

// The A1 text (without "=") of a BIFF8 formula's parsed tokens: cell and area references on the same sheet,
// numbers, strings, booleans, errors, the operators and the common worksheet functions. Nothing for a formula
// with any other token (names, other sheets, array formulas...): the caller keeps the cached value.
// `hostRow`/`hostCol` (0-based) place the tokens of a shared formula, whose relative references are offsets from
// the cell that uses them; -1 where there is no such cell.
std::optional<std::string> decodeBiffFormula(std::string_view tokens, int hostRow = -1, int hostCol = -1);

} // namespace spreadsheet::xls
