#include "spreadsheet/xlsx/XmlParser.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/xlsx/ZipPackage.h"

#include <expat.h>

#include <cstring>
#include <exception>
#include <limits>

namespace spreadsheet::xlsx {

namespace {

// The name after its prefix, found in the one pass that also measures it.
std::string_view localName(const char* name) {
    const char* start = name;
    const char* p = name;
    for (; *p; ++p) {
        if (*p == ':') {
            start = p + 1;
        }
    }
    return std::string_view(start, static_cast<size_t>(p - start));
}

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
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Session::onStart, &Session::onEnd);
        XML_SetCharacterDataHandler(m_parser, &Session::onText);
        XML_SetStartDoctypeDeclHandler(m_parser, &Session::onDoctype);
        XML_SetEntityDeclHandler(m_parser, &Session::onEntity);
    }
    ~Session() { XML_ParserFree(m_parser); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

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

} // namespace

const char* findAttr(const char** attrs, std::string_view name) {
    for (const char** a = attrs; *a; a += 2) {
        const char* n = a[0];
        size_t i = 0;
        while (i < name.size() && n[i] == name[i]) {
            ++i;
        }
        if (i == name.size() && n[i] == 0) {
            return a[1];
        }
    }
    return nullptr;
}

std::string_view attrOr(const char** attrs, std::string_view name, std::string_view fallback) {
    const char* v = findAttr(attrs, name);
    return v ? std::string_view(v) : fallback;
}

void parseXmlPart(ZipPackage& package, std::string_view partName, XmlHandler& handler) {
    Session session(partName, handler);
    package.stream(partName, [&](const char* data, size_t size) { session.feed(data, size, false); });
    session.feed(nullptr, 0, true);
}

void parseXmlText(std::string_view xml, std::string_view partName, XmlHandler& handler) {
    Session session(partName, handler);
    session.feed(xml.data(), xml.size(), true);
}

} // namespace spreadsheet::xlsx
