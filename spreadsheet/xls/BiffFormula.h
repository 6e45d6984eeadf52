#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spreadsheet::xls {

// The A1 text (without "=") of a BIFF8 formula's parsed tokens: cell and area references on the same sheet,
// numbers, strings, booleans, errors, the operators and the common worksheet functions. Nothing for a formula
// with any other token (names, other sheets, shared or array formulas...): the caller keeps the cached value.
std::optional<std::string> decodeBiffFormula(std::string_view tokens);

} // namespace spreadsheet::xls
