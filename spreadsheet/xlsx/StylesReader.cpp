/*
 * Turns the parser events of a styles part into entries of a StyleTable, and holds the number,
 * flag and colour parsing that goes with it. The handler collects one font, fill, border or cell
 * format at a time and adds it to the table at its end tag. The index the table returns is stored
 * under the entry's position in the file, and cell formats use those lists to translate their
 * references. This takes a single pass because the file format places number formats, fonts, fills
 * and borders ahead of the cell formats.
 */
#include "spreadsheet/xlsx/StylesReader.h"

#include "spreadsheet/NumberFormat.h"
#include "spreadsheet/xlsx/XmlParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace spreadsheet::xlsx {

namespace {
std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) {
        t.remove_prefix(1);
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) {
        t.remove_suffix(1);
    }
    return t;
}

int intAttr(const char** attrs, std::string_view name, int fallback) {
    long long v = 0;
    const char* text = findAttr(attrs, name);
    // A missing, malformed or out-of-range value gives the fallback; parsing as long long first
    // lets the int limits be checked before the cast.
    if (!text || !parseInt(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(v);
}

// A boolean element such as <b/> or <b val="0"/>.
bool flagElement(const char** attrs) {
    // Presence alone means true, so only a val that does not parse as true turns the flag off.
    const char* v = findAttr(attrs, "val");
    return !v || parseBool(v);
}
} // namespace

bool parseDouble(std::string_view text, double& out) {
    text = trimmed(text);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check rejects trailing text such as "12pt", and isfinite rejects "inf" and "nan",
    // which from_chars accepts. out may already have been written when this returns false, so use
    // it only on success.
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

bool parseInt(std::string_view text, long long& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

bool parseBool(std::string_view text) {
    text = trimmed(text);
    return text == "1" || text == "true" || text == "on";
}

// The first attribute present in the order rgb, theme, indexed, auto decides the kind. A result of
// kind None means no usable colour was given.
Color readColor(const char** attrs) {
    Color c;
    if (const char* rgb = findAttr(attrs, "rgb")) {
        std::string_view t = trimmed(rgb);
        uint32_t v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
        if (ec == std::errc() && p == t.data() + t.size() && (t.size() == 8 || t.size() == 6)) {
            c.kind = Color::Kind::Rgb;
            // Six digits carry no alpha and are made opaque: "4472C4" becomes 0xFF4472C4. Eight
            // digits are taken as ARGB.
            c.argb = t.size() == 6 ? (0xFF000000u | v) : v;
        }
    } else if (findAttr(attrs, "theme")) {
        c.kind = Color::Kind::Theme;
        c.theme = intAttr(attrs, "theme", 0);
    } else if (findAttr(attrs, "indexed")) {
        c.kind = Color::Kind::Indexed;
        c.indexed = intAttr(attrs, "indexed", 0);
    } else if (const char* a = findAttr(attrs, "auto"); a && parseBool(a)) {
        c.kind = Color::Kind::Auto;
    }
    if (const char* tint = findAttr(attrs, "tint"); tint && c.kind != Color::Kind::None) {
        double t = 0;
        // A tint outside -1 to 1 is ignored and the colour itself is kept.
        if (parseDouble(tint, t) && t >= -1 && t <= 1) {
            c.tint = t;
        }
    }
    return c;
}

// Parser state for one styles part. The font, fill, border and xf members are scratch objects,
// reset at each start tag and handed to the table at the end tag.
struct StylesReader::Handler : XmlHandler {
    enum class Section { None, NumFmts, Fonts, Fills, Borders, CellXfs, Other };

    StylesReader& owner;
    Section section = Section::None;
    std::unordered_map<int, std::string> customFormats;
    // Table index by file position. The two can differ, since the table chooses the index it
    // returns.
    std::vector<uint32_t> fonts, fills, borders;
    Font font;
    Fill fill;
    Border border;
    // The side of border that a color child belongs to, or null outside a known side.
    BorderLine* line = nullptr;
    bool inXf = false;
    CellStyle xf;
    int depth = 0;

    explicit Handler(StylesReader& o) : owner(o) {}

    // A negative index or one past the end gives 0, so a bad reference falls back to the table's
    // first entry.
    static uint32_t mapped(const std::vector<uint32_t>& map, int index) {
        return index >= 0 && static_cast<size_t>(index) < map.size() ? map[static_cast<size_t>(index)] : 0;
    }

    void startElement(std::string_view name, const char** attrs) override {
        ++depth;
        // Depth 1 is the root and depth 2 its direct children, which select the section. This
        // matters because names recur: cellStyleXfs also holds xf elements and dxfs holds fonts
        // and fills, and as Other they are ignored.
        if (depth == 2) {
            section = name == "numFmts"   ? Section::NumFmts
                      : name == "fonts"   ? Section::Fonts
                      : name == "fills"   ? Section::Fills
                      : name == "borders" ? Section::Borders
                      : name == "cellXfs" ? Section::CellXfs
                                          : Section::Other;
            return;
        }
        switch (section) {
        case Section::NumFmts:
            if (name == "numFmt") {
                customFormats[intAttr(attrs, "numFmtId", -1)] = attrOr(attrs, "formatCode");
            }
            break;
        case Section::Fonts:
            fontElement(name, attrs);
            break;
        case Section::Fills:
            fillElement(name, attrs);
            break;
        case Section::Borders:
            borderElement(name, attrs);
            break;
        case Section::CellXfs:
            xfElement(name, attrs);
            break;
        default:
            break;
        }
    }

    void fontElement(std::string_view name, const char** attrs) {
        if (name == "font") {
            font = Font{};
            // Cleared so that an empty name at the end tag means the file gave none.
            font.name.clear();
        } else if (name == "b") {
            font.bold = flagElement(attrs);
        } else if (name == "i") {
            font.italic = flagElement(attrs);
        } else if (name == "strike") {
            font.strike = flagElement(attrs);
        } else if (name == "u") {
            std::string_view v = attrOr(attrs, "val", "single");
            font.underline = v == "none" ? "" : std::string(v);
        } else if (name == "vertAlign") {
            std::string_view v = attrOr(attrs, "val");
            font.vertAlign = v == "baseline" ? "" : std::string(v);
        } else if (name == "sz") {
            double v = 0;
            // A size that is not above 0 and below 1000 is ignored, which leaves the default of
            // Font.
            if (parseDouble(attrOr(attrs, "val"), v) && v > 0 && v < 1000) {
                font.size = v;
            }
        } else if (name == "color") {
            font.color = readColor(attrs);
        } else if (name == "name" || name == "rFont") {
            font.name = attrOr(attrs, "val");
        } else if (name == "family") {
            font.family = intAttr(attrs, "val", 0);
        } else if (name == "charset") {
            font.charset = intAttr(attrs, "val", -1);
        } else if (name == "scheme") {
            std::string_view v = attrOr(attrs, "val");
            font.scheme = v == "none" ? "" : std::string(v);
        }
    }

    void fillElement(std::string_view name, const char** attrs) {
        if (name == "fill") {
            fill = Fill{};
        } else if (name == "patternFill") {
            fill.pattern = attrOr(attrs, "patternType", "none");
        } else if (name == "fgColor") {
            fill.foreground = readColor(attrs);
        } else if (name == "bgColor") {
            fill.background = readColor(attrs);
        }
    }

    void borderElement(std::string_view name, const char** attrs) {
        if (name == "border") {
            border = Border{};
            border.diagonalUp = parseBool(attrOr(attrs, "diagonalUp"));
            border.diagonalDown = parseBool(attrOr(attrs, "diagonalDown"));
            line = nullptr;
            return;
        }
        // Handled before the side lookup, which would treat "color" as an unknown side and reset
        // line.
        if (name == "color") {
            if (line) {
                line->color = readColor(attrs);
            }
            return;
        }
        // Unknown names set null, so a colour inside them does not land on the previous side.
        line = name == "left" || name == "start"  ? &border.left
               : name == "right" || name == "end" ? &border.right
               : name == "top"                    ? &border.top
               : name == "bottom"                 ? &border.bottom
               : name == "diagonal"               ? &border.diagonal
                                                  : nullptr;
        if (line) {
            std::string_view style = attrOr(attrs, "style");
            line->style = style == "none" ? "" : std::string(style);
        }
    }

    void xfElement(std::string_view name, const char** attrs) {
        if (name == "xf") {
            inXf = true;
            xf = CellStyle{};
            xf.font = mapped(fonts, intAttr(attrs, "fontId", 0));
            xf.fill = mapped(fills, intAttr(attrs, "fillId", 0));
            xf.border = mapped(borders, intAttr(attrs, "borderId", 0));
            int id = intAttr(attrs, "numFmtId", 0);
            auto custom = customFormats.find(id);
            // A code from the file wins over the built-in one with the same id; an id that neither
            // knows becomes General.
            if (custom != customFormats.end() && !custom->second.empty()) {
                xf.numberFormat = custom->second;
            } else {
                std::string_view builtin = builtinNumberFormat(id);
                xf.numberFormat = builtin.empty() ? "General" : std::string(builtin);
            }
        } else if (name == "alignment" && inXf) {
            Alignment& a = xf.alignment;
            std::string_view h = attrOr(attrs, "horizontal");
            // The defaults, general here and bottom below, are stored as empty, so a style that
            // spells them out equals one that omits them.
            a.horizontal = h == "general" ? "" : std::string(h);
            std::string_view v = attrOr(attrs, "vertical");
            a.vertical = v == "bottom" ? "" : std::string(v);
            a.wrapText = parseBool(attrOr(attrs, "wrapText"));
            a.shrinkToFit = parseBool(attrOr(attrs, "shrinkToFit"));
            a.indent = std::clamp(intAttr(attrs, "indent", 0), 0, 250);
            int rotation = intAttr(attrs, "textRotation", 0);
            // Keeps 0 to 180 and 255; a value such as 200 becomes 0.
            a.textRotation = (rotation >= 0 && rotation <= 180) || rotation == 255 ? rotation : 0;
        } else if (name == "protection" && inXf) {
            // A missing attribute means locked, unlike the other flags, where missing means false.
            xf.locked = !findAttr(attrs, "locked") || parseBool(attrOr(attrs, "locked"));
            xf.hidden = parseBool(attrOr(attrs, "hidden"));
        }
    }

    void endElement(std::string_view name) override {
        --depth;
        // Back at the level of the root's children, so the section just closed.
        if (depth == 1) {
            section = Section::None;
            return;
        }
        if (section == Section::Fonts && name == "font") {
            if (font.name.empty()) {
                font.name = "Calibri";
            }
            // Pushed for every font, even if the table returns an index seen before, because
            // fontId counts positions in the file.
            fonts.push_back(owner.m_table.addFont(font));
        } else if (section == Section::Fills && name == "fill") {
            fills.push_back(owner.m_table.addFill(fill));
        } else if (section == Section::Borders && name == "border") {
            borders.push_back(owner.m_table.addBorder(border));
            line = nullptr;
        } else if (section == Section::Borders && line && name != "color") {
            line = nullptr;
        } else if (section == Section::CellXfs && name == "xf") {
            inXf = false;
            // Gives xfMap() one entry per xf in file order.
            owner.m_xfMap.push_back(owner.m_table.addStyle(xf));
        }
    }
};

// Creates the handler on first use and returns the same one afterwards, along with its state. It
// refers back to this reader, which must therefore outlive the parsing.
XmlHandler& StylesReader::handler() {
    if (!m_handler) {
        // shared_ptr fixes its deleter here, where Handler is complete, so users of the header can
        // destroy a reader without seeing that type.
        m_handler = std::make_shared<Handler>(*this);
    }
    return *m_handler;
}

} // namespace spreadsheet::xlsx
