/*
 * Turns the bytes of a text file into UTF-8. decodeToUtf8 relies on detectEncoding, which goes by
 * a byte order mark first, then by whether the bytes are valid UTF-8, and takes GB18030 for the
 * rest. UTF-8 input is passed through as a view; the others are converted by iconv into storage
 * that the caller supplies.
 */
#include "spreadsheet/csv/TextEncoding.h"

#include "spreadsheet/Error.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace spreadsheet::csv {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

const char* unknownEncodingMessage = "The file is text in an unknown encoding (neither UTF-8, UTF-16 nor GB18030)";

// Converts with glibc iconv; throws Error on any byte sequence that is invalid in `from`.
std::string convert(std::string_view bytes, const char* from) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw Error(std::string("The text conversion from ") + from + " is not available on this system");
    }
    std::string out;
    // A two-byte UTF-16 unit needs at most three bytes of UTF-8, so twice the input leaves room;
    // the added 16 keeps the buffer non-empty, so doubling can grow it.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    while (true) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t rc = iconv(cd, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                break;
            }
            continue;
        }
        // iconv has already moved `in` and `inLeft` past what it converted, so the next round
        // resumes there.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        iconv_close(cd);
        throw Error(unknownEncodingMessage); // EILSEQ: invalid sequence; EINVAL: cut off at the end
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            uint64_t w;
            __builtin_memcpy(&w, p, 8);
            if (w & 0x8080808080808080ULL) {
                break;
            }
            p += 8;
        }
        if (p >= end) {
            break;
        }
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // C0 and C1 could only start overlong forms, and bytes from F5 up lie beyond U+10FFFF, so
        // none of them counts as a lead byte.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 AF decodes to 0x2F,
        // below 0x800, and fails.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

TextEncoding detectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        return TextEncoding::Utf8;
    }
    if (bytes.starts_with(kUtf16LeBom)) {
        return TextEncoding::Utf16Le;
    }
    if (bytes.starts_with(kUtf16BeBom)) {
        return TextEncoding::Utf16Be;
    }
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Gb18030;
}

// The returned view points into `bytes` or into `storage`, so both must outlive it.
std::string_view decodeToUtf8(std::string_view bytes, std::string& storage) {
    switch (detectEncoding(bytes)) {
    case TextEncoding::Utf8:
        if (bytes.starts_with(kUtf8Bom)) {
            bytes.remove_prefix(kUtf8Bom.size());
            // The mark alone decided the encoding, so the rest is still unchecked here; without a
            // mark, detectEncoding has validated it all.
            if (!isValidUtf8(bytes)) {
                throw Error(unknownEncodingMessage);
            }
        }
        return bytes;
    case TextEncoding::Utf16Le:
        // The mark is cut off because iconv keeps it as a character when the byte order is named,
        // and it would end up in the decoded text.
        storage = convert(bytes.substr(2), "UTF-16LE");
        return storage;
    case TextEncoding::Utf16Be:
        storage = convert(bytes.substr(2), "UTF-16BE");
        return storage;
    case TextEncoding::Gb18030:
        storage = convert(bytes, "GB18030");
        return storage;
    }
    return bytes;
}

} // namespace spreadsheet::csv
