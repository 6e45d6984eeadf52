#pragma once

#include <string>
#include <string_view>

namespace spreadsheet::csv {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Gb18030 };

// The encoding of a text file: a UTF-8 byte-order mark or bytes that are valid UTF-8 -> UTF-8; a UTF-16 byte-order
// mark -> UTF-16; anything else is taken for GB18030, the code page of the files this tool meets.
TextEncoding detectEncoding(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The text as UTF-8 without a byte-order mark. `storage` receives converted text; the result views either
// `bytes` (UTF-8 input: no copy) or `storage`. Throws Error when the bytes are valid in none of the encodings.
std::string_view decodeToUtf8(std::string_view bytes, std::string& storage);

} // namespace spreadsheet::csv
