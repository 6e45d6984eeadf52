#pragma once

#include <optional>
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

// The bytes of the stream `name` (compared without regard to case) at the root or anywhere in the directory, from
// regular sectors or the mini stream; nothing when there is no such stream or its chain is broken.
std::optional<std::string> compoundStream(std::string_view file, std::string_view name);

} // namespace spreadsheet::xls
