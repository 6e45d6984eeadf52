#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet::xls {

// The eight bytes that begin every compound file (the container of xls files and of encrypted OOXML packages).
inline constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Names (as UTF-8) of the entries in a compound file's directory, read by following the directory's sector
// chain. Every step is bounds-checked and loops are cut off, so any input is safe; a broken structure gives the
// entries read so far.
std::vector<std::string> compoundEntryNames(std::string_view file);

} // namespace spreadsheet::xls
