/*
 * Turns arbitrary strings into text that can stand inside an XML part, and turns _xHHHH_ escapes
 * back into characters when a part is read. Both writers run the same loop, which copies runs of
 * ordinary characters whole and stops at bytes that need a decision. Writer and reader recognise
 * an escape with the same test, so what the writer protects is what the reader would otherwise
 * decode. Nothing is kept between calls, and the writers add to the end of the caller's string.
 */
#include "spreadsheet/xlsx/XmlText.h"

#include <cstdint>

namespace spreadsheet::xlsx {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHex accepted. In ASCII digits come before capitals and capitals
// before small letters, so two comparisons pick the range: 'B' gives 11.
int hexValue(char c) {
    return c <= '9' ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
}

// True when text[i..] starts with "_xHHHH_".
bool escapeAt(std::string_view text, size_t i) {
    // The length test comes first and keeps the seven reads in range; a text ending in "_x00" is
    // simply no escape.
    return i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && isHex(text[i + 2]) && isHex(text[i + 3]) &&
           isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_';
}

void appendHexEscape(std::string& out, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    out += digits[(value >> 12) & 15];
    out += digits[(value >> 8) & 15];
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
    out += '_';
}

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t utf8Length(std::string_view text, size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text is invalid too, which also keeps the reads below
    // in range.
    if (len == 0 || i + len > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    auto c1 = static_cast<unsigned char>(text[i + 1]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90)) {
        return 0; // overlong, surrogate or beyond U+10FFFF
    }
    if (c == 0xEF && c1 == 0xBF && (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
        return 0; // U+FFFE, U+FFFF are not XML characters
    }
    return len;
}

void append(std::string& out, std::string_view text, bool attribute) {
    size_t i = 0;
    while (i < text.size()) {
        // Copy the run of plain characters at once.
        size_t run = i;
        while (run < text.size()) {
            auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '_' || c == '"') {
                break;
            }
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) {
            break;
        }
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t len = utf8Length(text, i);
            if (len == 0) {
                out += "\xEF\xBF\xBD";
                // Skipping a single byte lets decoding restart at the very next one: C3 41 gives
                // U+FFFD and then 'A'.
                ++i;
            } else {
                out.append(text.data() + i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '_':
            // The closing underscore of one escape may open the next, so it is tested again on its
            // own turn: "_x0041_x0042_" becomes "_x005F_x0041_x005F_x0042_".
            if (escapeAt(text, i)) {
                out += "_x005F_";
            } else {
                out += '_';
            }
            break;
        case '\t':
        case '\n':
        case '\r':
            // A reader turns literal tabs and line breaks in an attribute value into blanks, so
            // there they are written as character references.
            if (attribute) {
                out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
            } else if (c == '\r') {
                out += "&#13;"; // a literal CR would be normalised away by the reader
            } else {
                out += static_cast<char>(c);
            }
            break;
        default:
            // Reached by control characters other than tab, LF and CR: 0x01 becomes "_x0001_".
            appendHexEscape(out, c);
            break;
        }
        ++i;
    }
}

} // namespace

void appendXmlText(std::string& out, std::string_view text) {
    append(out, text, false);
}

void appendXmlAttr(std::string& out, std::string_view text) {
    append(out, text, true);
}

bool needsPreserve(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return blank(text.front()) || blank(text.back());
}

void decodeEscapes(std::string& text) {
    // Text without "_x" cannot hold an escape and returns here without an allocation.
    size_t first = text.find("_x");
    if (first == std::string::npos) {
        return;
    }
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, first);
    size_t i = first;
    while (i < text.size()) {
        if (escapeAt(text, i)) {
            unsigned v = 0;
            for (size_t k = 2; k < 6; ++k) {
                v = v * 16 + static_cast<unsigned>(hexValue(text[i + k]));
            }
            // Encode the code unit as UTF-8 (surrogate halves cannot stand alone; they become U+FFFD).
            if (v >= 0xD800 && v <= 0xDFFF) {
                // Escapes are decoded one at a time, so a surrogate pair written as two escapes
                // yields two U+FFFD.
                v = 0xFFFD;
            }
            if (v < 0x80) {
                out += static_cast<char>(v);
            } else if (v < 0x800) {
                out += static_cast<char>(0xC0 | (v >> 6));
                out += static_cast<char>(0x80 | (v & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (v >> 12));
                out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (v & 0x3F));
            }
            // Jumping past the closing underscore prevents a second decoding: "_x005F_x0041_"
            // gives "_" and then the plain characters "x0041_".
            i += 7;
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}

} // namespace spreadsheet::xlsx
