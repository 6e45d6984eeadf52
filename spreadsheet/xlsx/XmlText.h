#pragma once

#include <string>
#include <string_view>

namespace spreadsheet::xlsx {

// Appends `text` as XML character data: & < > escaped, control characters as the spreadsheet's _xHHHH_ form
// (XML 1.0 cannot carry them), a literal "_xHHHH_" protected as "_x005F_xHHHH_", and bytes that are not UTF-8
// replaced by U+FFFD so the part stays well-formed.
void appendXmlText(std::string& out, std::string_view text);
// Same for an attribute value in double quotes (also escapes ").
void appendXmlAttr(std::string& out, std::string_view text);
// True when the text needs xml:space="preserve" (leading or trailing blanks).
bool needsPreserve(std::string_view text);

// Decodes the _xHHHH_ escapes of a string read from a part, in place.
void decodeEscapes(std::string& text);

} // namespace spreadsheet::xlsx
