/*
 * Finds the relationships part that belongs to a package part, parses it and returns its entries,
 * with internal targets already turned into part names. The .rels name is derived from the source
 * part's name, and a handler appends one entry per Relationship element to the vector that is
 * returned. Path resolution is pure string work and needs no package.
 */
#include "spreadsheet/xlsx/RelationshipsReader.h"

#include "spreadsheet/xlsx/XmlParser.h"
#include "spreadsheet/xlsx/ZipPackage.h"

namespace spreadsheet::xlsx {

namespace {

class RelationshipsHandler : public XmlHandler {
public:
    RelationshipsHandler(std::string_view source, std::vector<Relationship>& out) : m_source(source), m_out(out) {}
    void startElement(std::string_view name, const char** attrs) override {
        if (name != "Relationship") {
            return;
        }
        Relationship r;
        r.id = attrOr(attrs, "Id");
        r.type = attrOr(attrs, "Type");
        r.external = attrOr(attrs, "TargetMode") == "External";
        std::string_view target = attrOr(attrs, "Target");
        // External targets stay verbatim: resolving them as part names would drop empty segments
        // and so collapse the double slash after a URL scheme.
        r.target = r.external ? std::string(target) : resolvePartName(m_source, target);
        m_out.push_back(std::move(r));
    }
    void endElement(std::string_view) override {}

private:
    // Only a view, so the source name must outlive the handler; readRelationships keeps both
    // within one call.
    std::string_view m_source;
    std::vector<Relationship>& m_out;
};

} // namespace

bool Relationship::is(std::string_view kind) const {
    // The strict size test keeps the index of the slash from underflowing. The slash itself makes
    // the match whole: "sheet" does not match a type ending in "/worksheet".
    return type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/';
}

std::vector<Relationship> readRelationships(ZipPackage& package, std::string_view sourcePart) {
    std::string relsName;
    auto slash = sourcePart.rfind('/');
    if (slash == std::string_view::npos) {
        // An empty source name gives "_rels/.rels", the relationships of the package itself.
        relsName = "_rels/" + std::string(sourcePart) + ".rels";
    } else {
        // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
        relsName = std::string(sourcePart.substr(0, slash + 1)) + "_rels/" + std::string(sourcePart.substr(slash + 1)) +
                   ".rels";
    }
    std::vector<Relationship> out;
    if (!package.has(relsName)) {
        return out;
    }
    RelationshipsHandler handler(sourcePart, out);
    parseXmlPart(package, relsName, handler);
    return out;
}

std::string resolvePartName(std::string_view sourcePart, std::string_view target) {
    std::string path;
    if (!target.empty() && target.front() == '/') {
        target.remove_prefix(1);
    } else {
        auto slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) {
            path = std::string(sourcePart.substr(0, slash + 1));
        }
    }
    std::vector<std::string> segments;
    std::string joined = path + std::string(target);
    size_t start = 0;
    // The bound is inclusive because a trailing slash leaves one empty segment at the very end; it
    // is dropped below, and start then passes size.
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        std::string seg = joined.substr(start, end - start);
        if (seg == "..") {
            // A ".." at the root is ignored. "../theme/theme1.xml" seen from
            // "xl/worksheets/sheet1.xml" pops "worksheets" and gives "xl/theme/theme1.xml".
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(std::move(seg));
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) {
            out += '/';
        }
        out += s;
    }
    return out;
}

} // namespace spreadsheet::xlsx
