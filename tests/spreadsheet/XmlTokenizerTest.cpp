// The package XML tokenizer against expat: the same events for what expat reads, a refusal where expat refuses.
#include "spreadsheet/Error.h"
#include "spreadsheet/xlsx/XmlParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using spreadsheet::xlsx::XmlHandler;

// Writes every event as one line; adjacent text events are joined, since a reader may split text anywhere.
class Recorder : public XmlHandler {
public:
    // attrs is a flat list of name, value, name, value, ended by a null name, hence the step of
    // two. Pending text is flushed first so that it is recorded ahead of the tag it precedes.
    void startElement(std::string_view name, const char** attrs) override {
        flush();
        std::string line = "<" + std::string(name);
        for (const char** a = attrs; *a; a += 2)
            line += " " + std::string(a[0]) + "=[" + a[1] + "]";
        events.push_back(line);
    }
    void endElement(std::string_view name) override {
        flush();
        events.push_back("</" + std::string(name));
    }
    // Text is only collected here; "ab" followed by "c" becomes the single event text[abc] at the
    // next tag or at finish().
    void characters(const char* text, size_t size) override { m_text.append(text, size); }
    // Has to be called after parsing, as text still pending is not yet in the list.
    std::vector<std::string> finish() {
        flush();
        return events;
    }

private:
    // Empty text gives no event, so a reader that reports empty pieces still matches one that
    // doesn't.
    void flush() {
        if (!m_text.empty())
            events.push_back("text[" + m_text + "]");
        m_text.clear();
    }
    std::vector<std::string> events;
    std::string m_text;
};

enum class Reader { Fast, FastInPieces, Expat };

// A parse error passes straight through to the caller and the events recorded so far are lost; the
// refusal test relies on that exception.
std::vector<std::string> eventsOf(const std::string& xml, Reader reader) {
    Recorder r;
    if (reader == Reader::Fast)
        spreadsheet::xlsx::parseXmlText(xml, "part.xml", r);
    else if (reader == Reader::FastInPieces)
        spreadsheet::xlsx::parseXmlTextInPieces(xml, "part.xml", r, 3);
    else
        spreadsheet::xlsx::parseXmlTextWithExpat(xml, "part.xml", r);
    return r.finish();
}

TEST(XmlTokenizer, GivesTheEventsExpatGives) {
    // The documents cover entities, character references, prefixes, CDATA, line ends and a byte
    // order mark. XML turns \r\n and a lone \r into \n, and raw tabs and line breaks in an
    // attribute into spaces, while &#10; stays a line break. So the `v` value ends in "newline",
    // two spaces and "end".
    const std::vector<std::string> documents = {
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n<worksheet xmlns=\"http://x\" xmlns:r=\"http://r\"><sheetData><row r=\"1\" spans=\"1:2\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><f>SUM(A1:A3)&gt;1</f><v>3.5</v></c></row></sheetData>"
        "</worksheet>",
        "<a x='1' y=\"two &amp; &lt;three&gt; &quot;q&quot; &apos;\">&#65;&#x42;&#x4E2D;&#x1F600;</a>",
        "<x:root xmlns:x=\"u\"><x:c x:r=\"A1\"/><!-- a comment --><?pi data?><![CDATA[<raw> & text]]></x:root>",
        "<t xml:space=\"preserve\">  line one\r\nline two\rline three  </t>",
        "<a v=\"tab\there&#10;newline\n\r\nend\"/>",
        "\xEF\xBB\xBF<root><e>中文 text</e><e/></root>",
        "<root>\n  <e a=\"1\" />\n</root>\n<!-- trailing -->\n",
    };
    for (const std::string& xml : documents) {
        // Expat's events are the reference, so no expected list is kept by hand, and a document
        // added here must be one that expat accepts.
        const auto expected = eventsOf(xml, Reader::Expat);
        EXPECT_EQ(eventsOf(xml, Reader::Fast), expected) << xml;
        EXPECT_EQ(eventsOf(xml, Reader::FastInPieces), expected) << xml;
    }
}

TEST(XmlTokenizer, RefusesWhatExpatRefuses) {
    // Most of these break XML's own rules, such as a repeated attribute, a second root, or \xC3
    // without its continuation byte. The DOCTYPE document is well-formed, yet must also be
    // refused, so entities declared in a part are never expanded.
    const std::vector<std::string> documents = {
        "",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a>&unknown;</a>",
        "<a>& loose</a>",
        "<a x=\"<\"/>",
        "<a x=1/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a>\x01</a>",
        "<a>\xC3\x28</a>",
        "<a>&#0;</a>",
        "<a/><b/>",
        "text<a/>",
        "<1a/>",
        "<a x=\"unterminated/>",
        "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>",
        "<a><!-- open comment</a>",
    };
    for (const std::string& xml : documents) {
        // Expat is checked too, which keeps the list honest, and all three readers must fail with
        // the same Error type.
        EXPECT_THROW(eventsOf(xml, Reader::Expat), spreadsheet::Error) << xml;
        EXPECT_THROW(eventsOf(xml, Reader::Fast), spreadsheet::Error) << xml;
        EXPECT_THROW(eventsOf(xml, Reader::FastInPieces), spreadsheet::Error) << xml;
    }
}

// Parts in another encoding are read by expat, so they read as their UTF-8 twins.
TEST(XmlTokenizer, PartsInOtherEncodingsReadAlike) {
    // The byte E9 is é in ISO-8859-1 and C3 A9 is the same letter in UTF-8, so equal events show
    // that handlers receive UTF-8 either way.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"caf\xE9\">na\xEFve</a>";
    const std::string utf8 = "<a v=\"caf\xC3\xA9\">na\xC3\xAFve</a>";
    EXPECT_EQ(eventsOf(latin1, Reader::Fast), eventsOf(utf8, Reader::Fast));
    // FF FE marks little-endian UTF-16, where each ASCII character is followed by a zero byte. The
    // text has no declaration, so the mark alone tells the encoding.
    std::string utf16 = "\xFF\xFE";
    // Wrapping the literal in std::string keeps its terminating null out of the loop.
    for (char c : std::string("<a>x</a>")) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(eventsOf(utf16, Reader::Fast), eventsOf("<a>x</a>", Reader::Fast));
}

} // namespace
