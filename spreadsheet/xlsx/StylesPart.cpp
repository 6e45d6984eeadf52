// xl/styles.xml.
#include "spreadsheet/xlsx/XlsxParts.h"

#include "spreadsheet/NumberFormat.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <map>

namespace spreadsheet::xlsx {

namespace {

// The first id left to custom codes; the file format reserves the lower ones for built-in formats.
constexpr int kFirstCustomFormat = 164;

// Built-in ids whose code is the same in every locale. The others (5-8, 23-36, 41-44, 50 and up) show a
// locale's own currency or date forms, so a code of ours is written out in full rather than by such an id.
bool universalBuiltin(int id) {
    return id <= 4 || (id >= 9 && id <= 22) || (id >= 37 && id <= 40) || (id >= 45 && id <= 49);
}

void appendHex8(std::string& out, uint32_t v) {
    static const char digits[] = "0123456789ABCDEF";
    // Starts at the highest four bits and always emits eight digits, so leading zeros survive:
    // 0x00FF8000 becomes "00FF8000".
    for (int shift = 28; shift >= 0; shift -= 4) {
        out += digits[(v >> shift) & 15];
    }
}

void appendColor(std::string& out, const char* element, const Color& c) {
    // An unset colour produces no element at all, so callers can pass any colour without testing
    // its kind first.
    if (c.kind == Color::Kind::None) {
        return;
    }
    out += '<';
    out += element;
    switch (c.kind) {
    case Color::Kind::Rgb:
        out += " rgb=\"";
        appendHex8(out, c.argb);
        out += '"';
        break;
    case Color::Kind::Theme:
        out += " theme=\"" + std::to_string(c.theme) + "\"";
        break;
    case Color::Kind::Indexed:
        out += " indexed=\"" + std::to_string(c.indexed) + "\"";
        break;
    case Color::Kind::Auto:
        out += " auto=\"1\"";
        break;
    case Color::Kind::None:
        break;
    }
    // Zero tint means the colour is unchanged and needs no attribute; an automatic colour is
    // written without a tint whatever the field holds.
    if (c.tint != 0 && c.kind != Color::Kind::Auto) {
        out += " tint=\"";
        appendNumber(out, c.tint);
        out += '"';
    }
    out += "/>";
}

void appendValElement(std::string& out, const char* element, std::string_view value) {
    out += '<';
    out += element;
    out += " val=\"";
    appendXmlAttr(out, value);
    out += "\"/>";
}

// Flags and optional strings are written only when set, while size and name always appear.
// StylesReader reverses these choices, so a change to a default here needs the matching change
// there.
void appendFont(std::string& out, const Font& f) {
    out += "<font>";
    if (f.bold) {
        out += "<b/>";
    }
    if (f.italic) {
        out += "<i/>";
    }
    if (f.strike) {
        out += "<strike/>";
    }
    // A u element without val means a single underline, which is also what StylesReader assumes;
    // other kinds need the explicit value.
    if (f.underline == "single") {
        out += "<u/>";
    } else if (!f.underline.empty()) {
        appendValElement(out, "u", f.underline);
    }
    if (!f.vertAlign.empty()) {
        appendValElement(out, "vertAlign", f.vertAlign);
    }
    out += "<sz val=\"";
    appendNumber(out, f.size);
    out += "\"/>";
    appendColor(out, "color", f.color);
    appendValElement(out, "name", f.name);
    if (f.family != 0) {
        out += "<family val=\"" + std::to_string(f.family) + "\"/>";
    }
    // Zero is a valid character set, so "not given" is a negative number here, unlike family,
    // where zero means that.
    if (f.charset >= 0) {
        out += "<charset val=\"" + std::to_string(f.charset) + "\"/>";
    }
    if (!f.scheme.empty()) {
        appendValElement(out, "scheme", f.scheme);
    }
    out += "</font>";
}

void appendFill(std::string& out, const Fill& f) {
    out += "<fill><patternFill patternType=\"";
    appendXmlAttr(out, f.pattern.empty() ? "none" : f.pattern);
    // The patternType quote is still open at this point, so each branch has to close it: this one
    // ends the element at once, the other goes on to the colours.
    if (f.foreground.kind == Color::Kind::None && f.background.kind == Color::Kind::None) {
        out += "\"/></fill>";
        return;
    }
    out += "\">";
    // The schema wants fgColor before bgColor.
    appendColor(out, "fgColor", f.foreground);
    appendColor(out, "bgColor", f.background);
    out += "</patternFill></fill>";
}

void appendBorderLine(std::string& out, const char* element, const BorderLine& line) {
    out += '<';
    out += element;
    // A side without a style is still written, as an empty element such as <left/>, and its colour
    // is dropped.
    if (line.style.empty()) {
        out += "/>";
        return;
    }
    out += " style=\"";
    appendXmlAttr(out, line.style);
    out += "\"";
    if (line.color.kind == Color::Kind::None) {
        out += "/>";
        return;
    }
    out += '>';
    appendColor(out, "color", line.color);
    out += "</";
    out += element;
    out += '>';
}

void appendBorder(std::string& out, const Border& b) {
    out += "<border";
    if (b.diagonalUp) {
        out += " diagonalUp=\"1\"";
    }
    if (b.diagonalDown) {
        out += " diagonalDown=\"1\"";
    }
    out += '>';
    // The schema fixes this order of the sides.
    appendBorderLine(out, "left", b.left);
    appendBorderLine(out, "right", b.right);
    appendBorderLine(out, "top", b.top);
    appendBorderLine(out, "bottom", b.bottom);
    appendBorderLine(out, "diagonal", b.diagonal);
    out += "</border>";
}

bool hasAlignment(const Alignment& a) {
    // Compares with a default-constructed Alignment, so the defaults of that type decide what
    // counts as no alignment.
    return !(a == Alignment{});
}

// Writes only attributes that differ from their defaults. The caller checks hasAlignment first,
// which avoids an element with nothing in it.
void appendAlignment(std::string& out, const Alignment& a) {
    out += "<alignment";
    if (!a.horizontal.empty()) {
        out += " horizontal=\"";
        appendXmlAttr(out, a.horizontal);
        out += '"';
    }
    if (!a.vertical.empty()) {
        out += " vertical=\"";
        appendXmlAttr(out, a.vertical);
        out += '"';
    }
    if (a.textRotation != 0) {
        out += " textRotation=\"" + std::to_string(a.textRotation) + "\"";
    }
    if (a.wrapText) {
        out += " wrapText=\"1\"";
    }
    if (a.indent != 0) {
        out += " indent=\"" + std::to_string(a.indent) + "\"";
    }
    if (a.shrinkToFit) {
        out += " shrinkToFit=\"1\"";
    }
    out += "/>";
}

// Number format ids: a code that is a built-in format keeps its built-in id, every other code gets an id from
// 164 in order of first use.
class FormatIds {
public:
    FormatIds() {
        for (int id = 49; id >= 0; --id) {
            std::string_view code = builtinNumberFormat(id);
            if (universalBuiltin(id) && !code.empty()) {
                m_ids[std::string(code)] = id; // descending, so the lowest id of a code wins
            }
        }
        // Set after the loop so that General is 0 whatever the built-in table returned;
        // writeStylesPart treats id 0 as "no number format applied".
        m_ids["General"] = 0;
    }
    int idOf(const std::string& code) {
        auto it = m_ids.find(code);
        if (it != m_ids.end()) {
            return it->second;
        }
        // Taken before the append, so ids are consecutive: the first custom code gets 164, the
        // second 165.
        int id = kFirstCustomFormat + static_cast<int>(m_custom.size());
        m_custom.emplace_back(id, code);
        // Later styles with the same code now find this id, so a code is listed only once in
        // numFmts.
        m_ids[code] = id;
        return id;
    }
    const std::vector<std::pair<int, std::string>>& custom() const { return m_custom; }

private:
    // Looks up built-in and custom codes alike; m_custom repeats only the custom ones, in id
    // order, for writing.
    std::map<std::string, int> m_ids;
    std::vector<std::pair<int, std::string>> m_custom;
};

} // namespace

// Writes the whole stylesheet. Fonts, fills, borders and styles go out in table order, so the
// indexes held in each CellStyle are valid in the file without remapping. Reordering or skipping
// an entry would make the xf elements point at the wrong one.
void writeStylesPart(std::string& out, const StyleTable& styles) {
    FormatIds formats;
    // Ids are assigned in a pass of their own because numFmts precedes cellXfs in the file, yet
    // its count and content are known only once every style's code has been looked up.
    std::vector<int> formatOf(styles.styleCount());
    for (size_t i = 0; i < styles.styleCount(); ++i) {
        formatOf[i] = formats.idOf(styles.style(static_cast<uint32_t>(i)).numberFormat);
    }

    out += kXmlHead;
    out += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!formats.custom().empty()) {
        out += "<numFmts count=\"" + std::to_string(formats.custom().size()) + "\">";
        for (const auto& [id, code] : formats.custom()) {
            out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"";
            appendXmlAttr(out, code);
            out += "\"/>";
        }
        out += "</numFmts>";
    }
    out += "<fonts count=\"" + std::to_string(styles.fontCount()) + "\">";
    for (size_t i = 0; i < styles.fontCount(); ++i) {
        appendFont(out, styles.font(static_cast<uint32_t>(i)));
    }
    out += "</fonts><fills count=\"" + std::to_string(styles.fillCount()) + "\">";
    for (size_t i = 0; i < styles.fillCount(); ++i) {
        appendFill(out, styles.fill(static_cast<uint32_t>(i)));
    }
    out += "</fills><borders count=\"" + std::to_string(styles.borderCount()) + "\">";
    for (size_t i = 0; i < styles.borderCount(); ++i) {
        appendBorder(out, styles.border(static_cast<uint32_t>(i)));
    }
    // The single base format. Each xf below names it through xfId="0", as does the Normal cell
    // style at the end.
    out += "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
           "</cellStyleXfs><cellXfs count=\"" +
           std::to_string(styles.styleCount()) + "\">";
    for (size_t i = 0; i < styles.styleCount(); ++i) {
        const CellStyle& s = styles.style(static_cast<uint32_t>(i));
        out += "<xf numFmtId=\"" + std::to_string(formatOf[i]) + "\" fontId=\"" + std::to_string(s.font) +
               "\" fillId=\"" + std::to_string(s.fill) + "\" borderId=\"" + std::to_string(s.border) + "\" xfId=\"0\"";
        // The base format uses entry 0 of every list, so an apply flag is needed only where a
        // style departs from 0.
        if (formatOf[i] != 0) {
            out += " applyNumberFormat=\"1\"";
        }
        if (s.font != 0) {
            out += " applyFont=\"1\"";
        }
        if (s.fill != 0) {
            out += " applyFill=\"1\"";
        }
        if (s.border != 0) {
            out += " applyBorder=\"1\"";
        }
        bool alignment = hasAlignment(s.alignment);
        // Cells are locked and not hidden by default in this format, so only a departure from that
        // needs a protection element.
        bool protection = !s.locked || s.hidden;
        if (alignment) {
            out += " applyAlignment=\"1\"";
        }
        if (protection) {
            out += " applyProtection=\"1\"";
        }
        if (!alignment && !protection) {
            out += "/>";
            continue;
        }
        out += '>';
        // The schema wants alignment before protection.
        if (alignment) {
            appendAlignment(out, s.alignment);
        }
        if (protection) {
            out += "<protection";
            if (!s.locked) {
                out += " locked=\"0\"";
            }
            if (s.hidden) {
                out += " hidden=\"1\"";
            }
            out += "/>";
        }
        out += "</xf>";
    }
    out += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
}

} // namespace spreadsheet::xlsx
