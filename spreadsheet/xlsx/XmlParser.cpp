/*
 * Turns the XML of package parts into start, end and text events for an XmlHandler, with namespace
 * prefixes stripped from element and attribute names. PartParser gathers the first bytes of a
 * part, then hands everything to FastSession when they indicate UTF-8, or to an expat Session
 * otherwise. Input may arrive in pieces of any size, and a last call marked as final lets the
 * session check that the document is complete. Names, texts and attribute arrays passed to a
 * handler point into parser storage, so a handler must copy what it keeps beyond the call.
 */
#include "spreadsheet/xlsx/XmlParser.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/xlsx/ZipPackage.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace spreadsheet::xlsx {

namespace {

// The name after its prefix, found in the one pass that also measures it.
std::string_view localName(const char* name) {
    // For "x:row" the start moves past the colon and the result is "row"; a name without a prefix
    // is returned whole.
    const char* start = name;
    const char* p = name;
    for (; *p; ++p) {
        if (*p == ':') {
            start = p + 1;
        }
    }
    return std::string_view(start, static_cast<size_t>(p - start));
}

// The result is a suffix of the same zero-terminated string, so it can replace the original
// pointer in an attribute array without a copy.
const char* localStart(const char* name) {
    const char* start = name;
    for (const char* p = name; *p; ++p) {
        if (*p == ':') {
            start = p + 1;
        }
    }
    return start;
}

// One expat parser bound to a handler. Exceptions never cross expat's C frames: a failing handler stops the
// parser and its exception is rethrown once expat has returned.
class Session {
public:
    Session(std::string_view partName, XmlHandler& handler) : m_part(partName), m_handler(handler) {
        m_parser = XML_ParserCreate(nullptr); // the part's own declaration or byte-order mark decides
        if (!m_parser) {
            throw Error("Out of memory while reading " + m_part);
        }
        // Hands expat this object as user data, which the static callbacks cast back to reach the
        // handler. The session must therefore stay at one address, and it cannot be copied.
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Session::onStart, &Session::onEnd);
        XML_SetCharacterDataHandler(m_parser, &Session::onText);
        XML_SetStartDoctypeDeclHandler(m_parser, &Session::onDoctype);
        XML_SetEntityDeclHandler(m_parser, &Session::onEntity);
    }
    ~Session() { XML_ParserFree(m_parser); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // XML_Parse takes an int length, so the input goes in pieces of at most 1 MiB: 2.5 MiB becomes
    // 1, 1 and 0.5, with only the third marked final. When `last` is set with no data the loop
    // still runs once, because expat needs the final call to report an unfinished document.
    void feed(const char* data, size_t size, bool last) {
        while (size > 0 || last) {
            size_t piece = std::min<size_t>(size, 1 << 20);
            int isFinal = last && piece == size;
            if (XML_Parse(m_parser, data, static_cast<int>(piece), isFinal) != XML_STATUS_OK) {
                fail();
            }
            data += piece;
            size -= piece;
            if (isFinal) {
                return;
            }
        }
    }

private:
    // The order matters. Stopping the parser also makes XML_Parse fail, so the handler's exception
    // and then the refusal are looked at first; otherwise both would be reported as malformed XML.
    [[noreturn]] void fail() {
        if (m_pending) {
            std::rethrow_exception(m_pending);
        }
        if (!m_refusal.empty()) {
            throw Error("The workbook is refused: part " + m_part + " " + m_refusal);
        }
        throw Error("The workbook is damaged: part " + m_part + " is not well-formed XML (" +
                    XML_ErrorString(XML_GetErrorCode(m_parser)) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(m_parser)) + ")");
    }
    void stop() { XML_StopParser(m_parser, XML_FALSE); }
    // Runs a handler call and keeps its exception for fail(). Expat may still deliver a few
    // callbacks after being stopped, and the check on m_pending keeps them from reaching a handler
    // that has already failed.
    template <typename F> void guarded(F&& f) {
        if (m_pending) {
            return;
        }
        try {
            f();
        } catch (...) {
            m_pending = std::current_exception();
            stop();
        }
    }
    static void onStart(void* self, const XML_Char* name, const XML_Char** attrs) {
        auto* s = static_cast<Session*>(self);
        s->guarded([&] {
            // Names and values alternate up to a null pointer, so a step of two visits only the
            // names.
            for (const XML_Char** a = attrs; *a; a += 2) {
                *a = localStart(*a); // expat owns the array; pointing into the same name is safe
            }
            s->m_handler.startElement(localName(name), attrs);
        });
    }
    static void onEnd(void* self, const XML_Char* name) {
        auto* s = static_cast<Session*>(self);
        s->guarded([&] { s->m_handler.endElement(localName(name)); });
    }
    static void onText(void* self, const XML_Char* text, int len) {
        auto* s = static_cast<Session*>(self);
        s->guarded([&] { s->m_handler.characters(text, static_cast<size_t>(len)); });
    }
    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* s = static_cast<Session*>(self);
        // Set before stopping, so that fail() finds the reason once XML_Parse has returned.
        s->m_refusal = "has a document type declaration";
        s->stop();
    }
    static void onEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                         const XML_Char*, const XML_Char*) {
        auto* s = static_cast<Session*>(self);
        s->m_refusal = "declares entities";
        s->stop();
    }

    std::string m_part;
    XmlHandler& m_handler;
    XML_Parser m_parser = nullptr;
    std::exception_ptr m_pending;
    std::string m_refusal;
};


// A tokenizer for the UTF-8 XML that spreadsheet packages hold, several times faster than expat on large sheet
// parts. It checks what expat would refuse among the things a package can carry (nesting, names, quoting,
// entities, character references, UTF-8, control characters) and hands the handler the same events. A document
// type declaration is refused. Parts in another encoding go to expat (see parseWith).
class FastSession {
public:
    FastSession(std::string_view partName, XmlHandler& handler) : m_part(partName), m_handler(handler) {}

    // The buffer holds whatever earlier calls could not finish, such as half a tag, starting at
    // m_pos. The consumed front is dropped only when it makes up at least half of the buffer: at
    // 600 of 1000 bytes 400 are moved, at 100 of 1000 nothing is. This keeps the copying in
    // proportion to the input.
    void feed(const char* data, size_t size, bool last) {
        if (m_pos > 0 && m_pos * 2 >= m_buf.size()) {
            m_buf.erase(0, m_pos);
            m_pos = 0;
        }
        m_buf.append(data, size);
        parse(last);
        if (last) {
            // Runs after all input is parsed: the stack must be empty again, and a part without
            // any element is rejected as well.
            if (!m_stack.empty() || !m_rootSeen) {
                damaged(m_rootSeen ? "an element is not closed" : "no element");
            }
        }
    }

private:
    [[noreturn]] void damaged(const char* what) const {
        throw Error("The workbook is damaged: part " + m_part + " is not well-formed XML (" + what + ")");
    }
    [[noreturn]] void refused(const char* what) const {
        throw Error("The workbook is refused: part " + m_part + " " + what);
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Every byte of a multi-byte UTF-8 character is at least 0x80, so non-ASCII names pass through
    // byte by byte without being decoded.
    static bool isNameStart(unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    }
    static bool isNameChar(unsigned char c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // Checks UTF-8 and the characters XML allows; `text` holds no markup.
    void checkChars(std::string_view text) const {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* end = p + text.size();
        while (p < end) {
            unsigned char c = *p;
            if (c < 0x80) {
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    damaged("invalid character");
                }
                ++p;
                continue;
            }
            // n is the number of bytes that follow the lead byte. 0x80 to 0xC1 cannot start a
            // character in shortest form and give -1, and a character cut off by the end of the
            // text is caught by the length test.
            int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
            if (n < 0 || c > 0xF4 || end - p <= n) {
                damaged("invalid UTF-8");
            }
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for n of 1, 2
            // or 3. For E2 82 AC it leaves 2, and the loop makes that 0x82 and then 0x20AC, the
            // euro sign.
            uint32_t cp = c & (0x3F >> n);
            for (int i = 1; i <= n; ++i) {
                if ((p[i] & 0xC0) != 0x80) {
                    damaged("invalid UTF-8");
                }
                cp = (cp << 6) | (p[i] & 0x3F);
            }
            // Rejects values encoded in more bytes than they need, surrogates, numbers above
            // 0x10FFFF and the two noncharacters XML excludes. Two-byte forms need no length check
            // here, since a lead byte of at least 0xC2 gives 0x80 or more.
            if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) {
                damaged("invalid UTF-8");
            }
            p += n + 1;
        }
    }

    // Expects a code point that the caller has already checked. 0xE9, for example, becomes C3 A9:
    // 0xC0 | 3, then 0x80 | 0x29.
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Appends `raw` with its references resolved and line ends (or, in attributes, white space) normalised.
    void decode(std::string_view raw, bool attribute, std::string& out) const {
        // The raw bytes are checked once up front, so the loop can copy non-ASCII bytes as they
        // are. Code points from references are checked separately below.
        checkChars(raw);
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (c == '&') {
                size_t semi = raw.find(';', i + 1);
                // Allows up to 11 characters between '&' and ';', which covers "#x10FFFF" with its
                // 8. The limit also stops a stray '&' from pairing with a distant semicolon.
                if (semi == std::string_view::npos || semi - i > 12) {
                    damaged("bad reference");
                }
                std::string_view ref = raw.substr(i + 1, semi - i - 1);
                if (ref == "lt") {
                    out += '<';
                } else if (ref == "gt") {
                    out += '>';
                } else if (ref == "amp") {
                    out += '&';
                } else if (ref == "quot") {
                    out += '"';
                } else if (ref == "apos") {
                    out += '\'';
                } else if (ref.size() >= 2 && ref[0] == '#') {
                    uint32_t cp = 0;
                    bool hex = ref[1] == 'x';
                    std::string_view digits = ref.substr(hex ? 2 : 1);
                    if (digits.empty()) {
                        damaged("bad character reference");
                    }
                    for (char d : digits) {
                        int v = d >= '0' && d <= '9'   ? d - '0'
                                : !hex                 ? -1
                                : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                       : -1;
                        // The range is tested before each multiplication, so the largest step is
                        // 0x10FFFF * 16 + 15, which fits in 32 bits. A value that passes the limit
                        // on its last digit is caught by the test after the loop.
                        if (v < 0 || cp > 0x10FFFF) {
                            damaged("bad character reference");
                        }
                        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                    }
                    // The characters XML permits. Zero is not among them, which matters for
                    // attributes, whose decoded values are stored zero-terminated.
                    bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                                   (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
                    if (!allowed) {
                        damaged("bad character reference");
                    }
                    // Appended directly, without the white space handling below, so "&#10;" in an
                    // attribute stays a line feed while a literal line feed becomes a space.
                    appendUtf8(out, cp);
                } else {
                    damaged("undefined entity");
                }
                // Moves to the semicolon; the loop's own increment then steps past it.
                i = semi;
            } else if (c == '\r') {
                // A carriage return with a following line feed counts as one line end, so "a\r\nb"
                // gives "a\nb" in text and "a b" in an attribute.
                out += attribute ? ' ' : '\n';
                if (i + 1 < raw.size() && raw[i + 1] == '\n') {
                    ++i;
                }
            } else if (attribute && (c == '\n' || c == '\t')) {
                out += ' ';
            } else if (c == '<') {
                // Only attribute values get here, since parse() ends a text at the next '<'.
                damaged("'<' in an attribute value");
            } else {
                out += c;
            }
        }
    }

    void text(std::string_view raw) {
        // Before and after the root element only white space is allowed, and it is not passed to
        // the handler.
        if (m_stack.empty()) {
            for (char c : raw) {
                if (!isSpace(c)) {
                    damaged("text outside the root element");
                }
            }
            return;
        }
        // Only '&' and '\r' make the decoded text differ from the raw one. Without them the
        // handler reads straight from the input buffer and no copy is made.
        if (raw.find_first_of("&\r") == std::string_view::npos) {
            checkChars(raw);
            m_handler.characters(raw.data(), raw.size());
            return;
        }
        // The scratch string is reused for each decoded text, so its content lasts only until the
        // next one.
        m_scratch.clear();
        decode(raw, false, m_scratch);
        m_handler.characters(m_scratch.data(), m_scratch.size());
    }

    static std::string_view localOf(std::string_view name) {
        size_t colon = name.rfind(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }

    // One start or empty-element tag, `tag` holding what lies between "<" and ">".
    void startTag(std::string_view tag) {
        // The slash of an empty element such as <c r="A1"/> is the last character of the tag. A
        // slash inside a value cannot be mistaken for it, because a quote would follow.
        bool empty = !tag.empty() && tag.back() == '/';
        if (empty) {
            tag.remove_suffix(1);
        }
        size_t i = 0;
        if (i >= tag.size() || !isNameStart(static_cast<unsigned char>(tag[i]))) {
            damaged("bad element name");
        }
        while (i < tag.size() && isNameChar(static_cast<unsigned char>(tag[i]))) {
            ++i;
        }
        std::string_view name = tag.substr(0, i);
        // An empty stack with the root already seen means the root was closed, and a document has
        // just one.
        if (m_stack.empty() && m_rootSeen) {
            damaged("a second root element");
        }
        // Names and values are collected zero-terminated in one string, and their places are noted
        // as offsets, since the string may move while it grows. For r="A1" s="3" it holds r, A1, s
        // and 3 at offsets 0, 2, 5 and 7.
        m_attrText.clear();
        m_attrOffsets.clear();
        while (true) {
            size_t before = i;
            while (i < tag.size() && isSpace(tag[i])) {
                ++i;
            }
            if (i >= tag.size()) {
                break;
            }
            // Without white space since the previous item i equals `before`, so a="1"b="2" is
            // rejected.
            if (i == before || !isNameStart(static_cast<unsigned char>(tag[i]))) {
                damaged("bad attribute");
            }
            size_t n0 = i;
            while (i < tag.size() && isNameChar(static_cast<unsigned char>(tag[i]))) {
                ++i;
            }
            std::string_view attrName = tag.substr(n0, i - n0);
            while (i < tag.size() && isSpace(tag[i])) {
                ++i;
            }
            if (i >= tag.size() || tag[i] != '=') {
                damaged("attribute without a value");
            }
            ++i;
            while (i < tag.size() && isSpace(tag[i])) {
                ++i;
            }
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
                damaged("attribute value without quotes");
            }
            char quote = tag[i++];
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            size_t close = tag.find(quote, i);
            if (close == std::string_view::npos) {
                damaged("unterminated attribute value");
            }
            std::string_view local = localOf(attrName);
            m_attrOffsets.push_back(m_attrText.size());
            m_attrText.append(local);
            m_attrText += '\0';
            m_attrOffsets.push_back(m_attrText.size());
            decode(tag.substr(i, close - i), true, m_attrText);
            m_attrText += '\0';
            i = close + 1;
        }
        // Pointers are taken only now that m_attrText has its final size; any later append could
        // invalidate them.
        m_attrs.clear();
        for (size_t k = 0; k < m_attrOffsets.size(); ++k) {
            m_attrs.push_back(m_attrText.data() + m_attrOffsets[k]);
        }
        // Compares each attribute name with those after it. Prefixes are already stripped, so id
        // and r:id would look equal; a tag containing a colon is therefore not reported.
        for (size_t a = 0; a < m_attrs.size(); a += 2) {
            for (size_t b = a + 2; b < m_attrs.size(); b += 2) {
                if (std::strcmp(m_attrs[a], m_attrs[b]) == 0 && tag.find(':') == std::string_view::npos) {
                    damaged("duplicate attribute");
                }
            }
        }
        // The terminating null is what findAttr and handlers stop at, giving the same layout as
        // expat's array. An element without attributes gets just this entry.
        m_attrs.push_back(nullptr);
        m_rootSeen = true;
        // The stack keeps a copy of the full name with its prefix, because the end tag may arrive
        // after the input buffer has been moved or changed.
        m_stack.emplace_back(name);
        if (m_stack.size() > 10000) {
            damaged("elements nested too deeply");
        }
        m_handler.startElement(localOf(name), m_attrs.data());
        // An empty element produces the same start and end events as a written pair, so handlers
        // need no special case.
        if (empty) {
            m_stack.pop_back();
            m_handler.endElement(localOf(name));
        }
    }

    // White space before the '>' is allowed, as in "</row >". The comparison uses the full name,
    // so <x:row> closed by </row> is a mismatch even though both have the local name row.
    void endTag(std::string_view tag) {
        while (!tag.empty() && isSpace(tag.back())) {
            tag.remove_suffix(1);
        }
        if (m_stack.empty() || m_stack.back() != tag) {
            damaged("mismatched tag");
        }
        m_stack.pop_back();
        m_handler.endElement(localOf(tag));
    }

    // Finds the ">" that ends a tag starting at `from`, outside quoted attribute values.
    size_t tagEnd(size_t from) const {
        // Holds the quote character while inside a value and 0 outside. In <c f="a>b"> the first
        // '>' is skipped and the second is returned. When the tag is still incomplete the result
        // is npos.
        char quote = 0;
        for (size_t i = from; i < m_buf.size(); ++i) {
            char c = m_buf[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            }
        }
        return std::string::npos;
    }

    // Consumes complete tokens from m_pos on. When a piece of markup is cut off, the method
    // returns with m_pos still at its '<', and the next feed() tries it again with more bytes; on
    // the last call the same situation is an error.
    void parse(bool last) {
        const size_t size = m_buf.size();
        while (m_pos < size) {
            if (m_buf[m_pos] != '<') {
                size_t lt = m_buf.find('<', m_pos);
                if (lt == std::string::npos) {
                    if (!last) {
                        // a long text may arrive in pieces; keep a possible reference whole
                        if (size - m_pos > (1u << 20)) {
                            size_t cut = m_buf.rfind('&');
                            cut = (cut == std::string::npos || cut < m_pos) ? size : cut;
                            text(std::string_view(m_buf).substr(m_pos, cut - m_pos));
                            m_pos = cut;
                        }
                        return;
                    }
                    lt = size;
                }
                text(std::string_view(m_buf).substr(m_pos, lt - m_pos));
                m_pos = lt;
                continue;
            }
            std::string_view rest = std::string_view(m_buf).substr(m_pos);
            if (rest.size() < 2) {
                if (last) {
                    damaged("unexpected end");
                }
                return;
            }
            if (rest[1] == '!' || rest[1] == '?') {
                // "<![CDATA[" and "<!DOCTYPE" are both 9 characters long, so fewer bytes cannot
                // yet tell the kinds of markup apart.
                if (rest.size() < 9 && !last) {
                    return;
                }
                std::string_view close;
                size_t skip = 0;
                if (rest.substr(0, 4) == "<!--") {
                    close = "-->";
                    skip = 4;
                } else if (rest.substr(0, 9) == "<![CDATA[") {
                    close = "]]>";
                    skip = 9;
                } else if (rest[1] == '?') {
                    close = "?>";
                    skip = 2;
                } else if (rest.substr(0, 9) == "<!DOCTYPE") {
                    refused("has a document type declaration");
                } else {
                    damaged("unknown markup");
                }
                // The search starts behind the opening marker, so that the dashes of "<!-->" are
                // not taken for the end of the comment as well as its start.
                size_t end = rest.find(close, skip);
                if (end == std::string_view::npos) {
                    if (last) {
                        damaged("unexpected end");
                    }
                    return;
                }
                // A skip of 9 identifies CDATA. Its content is passed on without resolving
                // references, so "&lt;" stays four characters. Comments and processing
                // instructions, including the XML declaration, produce no event.
                if (skip == 9) {
                    if (m_stack.empty()) {
                        damaged("text outside the root element");
                    }
                    std::string_view data = rest.substr(skip, end - skip);
                    checkChars(data);
                    m_handler.characters(data.data(), data.size());
                }
                // `end` is relative to `rest`, which begins at m_pos, so adding it lands just
                // behind the closing marker.
                m_pos += end + close.size();
                continue;
            }
            size_t gt = tagEnd(m_pos + 1);
            if (gt == std::string::npos) {
                if (last) {
                    damaged("unexpected end");
                }
                return;
            }
            std::string_view tag = std::string_view(m_buf).substr(m_pos + 1, gt - m_pos - 1);
            if (!tag.empty() && tag[0] == '/') {
                endTag(tag.substr(1));
            } else {
                startTag(tag);
            }
            // Advanced only after the handlers have returned; `tag` and the names cut from it are
            // views of m_buf, which does not change during parsing.
            m_pos = gt + 1;
        }
    }

    std::string m_part;
    XmlHandler& m_handler;
    std::string m_buf;
    size_t m_pos = 0;
    // Full names of the open elements, outermost first. Empty means outside the root, and
    // m_rootSeen then tells before from after.
    std::vector<std::string> m_stack;
    bool m_rootSeen = false;
    std::string m_scratch;
    // Working storage for the attributes of the current start tag, kept as members so that their
    // capacity is reused from tag to tag. Each start tag overwrites what the previous one left.
    std::string m_attrText;
    std::vector<size_t> m_attrOffsets;
    std::vector<const char*> m_attrs;
};

// True when the part is UTF-8 (no byte-order mark of UTF-16, no declaration of another encoding).
bool declaresUtf8(std::string_view head) {
    // UTF-16 marks are tested first, as FF FE or FE FF at the start settles the question without
    // looking at any declaration.
    if (head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'))) {
        return false;
    }
    if (head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF") {
        head.remove_prefix(3);
    }
    if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0')) {
        return false; // UTF-16 without a byte-order mark
    }
    // XML without a declaration or a UTF-16 mark is UTF-8 by default.
    if (head.substr(0, 5) != "<?xml") {
        return true;
    }
    size_t end = head.find("?>");
    std::string_view decl = head.substr(0, end);
    size_t enc = decl.find("encoding");
    if (enc == std::string_view::npos) {
        return true;
    }
    size_t q = decl.find_first_of("\"'", enc);
    if (q == std::string_view::npos) {
        return false;
    }
    size_t q2 = decl.find(decl[q], q + 1);
    // An unterminated encoding name is treated as empty, which matches neither spelling below and
    // sends the part to expat.
    std::string_view name = decl.substr(q + 1, q2 == std::string_view::npos ? 0 : q2 - q - 1);
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    std::string n;
    for (char c : name) {
        n += lower(c);
    }
    // The name was lowered first, so "UTF-8" and "utf-8" are treated alike.
    return n == "utf-8" || n == "utf8";
}

// Feeds a part to the fast tokenizer, or to expat when the part is not UTF-8. The choice is made on the first
// bytes (the declaration).
class PartParser {
public:
    PartParser(std::string_view partName, XmlHandler& handler) : m_part(partName), m_handler(handler) {}

    void feed(const char* data, size_t size, bool last) {
        // Until a parser is chosen, input is collected in m_head. 512 bytes, or the end of a
        // shorter part, trigger the choice, which then holds for the rest of the part. Pieces of
        // 200 bytes lead to it on the third call, with 600 bytes gathered.
        if (!m_fast && !m_expat) {
            m_head.append(data, size);
            if (m_head.size() < 512 && !last) {
                return;
            }
            if (declaresUtf8(m_head)) {
                std::string_view body = m_head;
                // FastSession would take the byte-order mark for text before the root element.
                // Expat, in the other branch, gets its input with any mark intact because it uses
                // it to detect the encoding.
                if (body.substr(0, 3) == "\xEF\xBB\xBF") {
                    body.remove_prefix(3);
                }
                m_fast = std::make_unique<FastSession>(m_part, m_handler);
                m_fast->feed(body.data(), body.size(), last);
            } else {
                m_expat = std::make_unique<Session>(m_part, m_handler);
                m_expat->feed(m_head.data(), m_head.size(), last);
            }
            // `body` is a view of m_head, so the head can be released only after the session has
            // consumed it.
            m_head.clear();
            m_head.shrink_to_fit();
            return;
        }
        if (m_fast) {
            m_fast->feed(data, size, last);
        } else {
            m_expat->feed(data, size, last);
        }
    }

private:
    std::string m_part;
    XmlHandler& m_handler;
    std::string m_head;
    std::unique_ptr<FastSession> m_fast;
    std::unique_ptr<Session> m_expat;
};

} // namespace

// Finds an attribute by its name without prefix and returns its value, or null when it is absent.
// If id and r:id both occur, the first in document order wins.
const char* findAttr(const char** attrs, std::string_view name) {
    for (const char** a = attrs; *a; a += 2) {
        const char* n = a[0];
        size_t i = 0;
        while (i < name.size() && n[i] == name[i]) {
            ++i;
        }
        // Both names must end together: looking for "s" in "spans" stops at i = 1, where 'p'
        // follows, and is no match.
        if (i == name.size() && n[i] == 0) {
            return a[1];
        }
    }
    return nullptr;
}

// The fallback stands for a missing attribute only; one that is present but empty yields an empty
// view.
std::string_view attrOr(const char** attrs, std::string_view name, std::string_view fallback) {
    const char* v = findAttr(attrs, name);
    return v ? std::string_view(v) : fallback;
}

void parseXmlPart(ZipPackage& package, std::string_view partName, XmlHandler& handler) {
    PartParser session(partName, handler);
    package.stream(partName, [&](const char* data, size_t size) { session.feed(data, size, false); });
    // The closing call carries no data but is essential: a part under 512 bytes is parsed only
    // here, and unclosed elements are detected here.
    session.feed(nullptr, 0, true);
}

void parseXmlText(std::string_view xml, std::string_view partName, XmlHandler& handler) {
    PartParser session(partName, handler);
    session.feed(xml.data(), xml.size(), true);
}

void parseXmlTextInPieces(std::string_view xml, std::string_view partName, XmlHandler& handler, size_t pieceSize) {
    PartParser session(partName, handler);
    // At least 1, since a step of 0 would never advance. Ten bytes in pieces of 4 arrive as 4, 4
    // and 2, followed by the empty final call.
    pieceSize = std::max<size_t>(pieceSize, 1);
    for (size_t at = 0; at < xml.size(); at += pieceSize) {
        std::string_view piece = xml.substr(at, pieceSize);
        session.feed(piece.data(), piece.size(), false);
    }
    session.feed(nullptr, 0, true);
}

void parseXmlTextWithExpat(std::string_view xml, std::string_view partName, XmlHandler& handler) {
    // Uses expat whatever the encoding, bypassing the choice made in PartParser.
    Session session(partName, handler);
    session.feed(xml.data(), xml.size(), true);
}

} // namespace spreadsheet::xlsx
