#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spreadsheet::xlsx {

class ZipPackage;

// Receives the events of one XML part. Element and attribute names arrive without their namespace prefix
// ("x:c" arrives as "c"), so parts written with prefixes read the same. Handlers may throw Error.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // `attrs` is expat's NULL-terminated list of name, value pairs (names without prefix).
    virtual void startElement(std::string_view name, const char** attrs) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual void characters(const char* /*text*/, size_t /*size*/) {}
};

// The value of attribute `name` (local name) or nullptr.
const char* findAttr(const char** attrs, std::string_view name);
std::string_view attrOr(const char** attrs, std::string_view name, std::string_view fallback = {});

// Parses part `partName` of the package, streamed in chunks, with a tokenizer of our own for UTF-8 parts and
// expat for parts in other encodings. Documents with a document type declaration or
// entity declarations are refused. Throws Error naming the part on malformed XML.
void parseXmlPart(ZipPackage& package, std::string_view partName, XmlHandler& handler);
// Same for XML held in memory (tests, small parts).
void parseXmlText(std::string_view xml, std::string_view partName, XmlHandler& handler);
// The same text handed over in pieces of `pieceSize` bytes, as a streamed part arrives.
void parseXmlTextInPieces(std::string_view xml, std::string_view partName, XmlHandler& handler, size_t pieceSize);
// The same through expat, which reads the parts that are not UTF-8; tests hold the two readers to the same events.
void parseXmlTextWithExpat(std::string_view xml, std::string_view partName, XmlHandler& handler);

} // namespace spreadsheet::xlsx
