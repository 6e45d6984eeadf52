/*
 * Stores fonts, fills, borders and cell styles once each and hands out their table indexes.
 * Entries are turned into byte keys by keyOf, and addTo uses the key to find an equal entry or
 * append a new one. A cell style refers to the other tables by index, so import brings in its
 * parts before the style itself.
 */
#include "spreadsheet/Style.h"

#include <cstring>

namespace spreadsheet {

namespace {

// Serialises entries into exact keys: every field in a fixed order, texts length-prefixed.
struct KeyWriter {
    std::string key;
    // The length keeps neighbouring texts apart: "ab", "c" and "a", "bc" would otherwise give the
    // same key.
    void text(const std::string& s) {
        num(static_cast<uint64_t>(s.size()));
        key += s;
    }
    void num(uint64_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); }
    // Uses the bit pattern, so no precision is lost; 0.0 and -0.0 count as different.
    void real(double d) {
        uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        num(v);
    }
    void color(const Color& c) {
        num(static_cast<uint64_t>(c.kind));
        num(c.argb);
        num(static_cast<uint64_t>(static_cast<int64_t>(c.theme)));
        num(static_cast<uint64_t>(static_cast<int64_t>(c.indexed)));
        real(c.tint);
    }
    void line(const BorderLine& l) {
        text(l.style);
        color(l.color);
    }
};

// A field left out of a keyOf would make entries differing only there share one index.
std::string keyOf(const Font& f) {
    KeyWriter w;
    w.text(f.name);
    w.real(f.size);
    // One bit per flag: bold with strike gives 1 + 4 = 5.
    w.num(f.bold | (f.italic << 1) | (f.strike << 2));
    w.text(f.underline);
    w.text(f.vertAlign);
    w.color(f.color);
    w.num(static_cast<uint64_t>(static_cast<int64_t>(f.family)));
    w.num(static_cast<uint64_t>(static_cast<int64_t>(f.charset)));
    w.text(f.scheme);
    return std::move(w.key);
}

std::string keyOf(const Fill& f) {
    KeyWriter w;
    w.text(f.pattern);
    w.color(f.foreground);
    w.color(f.background);
    return std::move(w.key);
}

std::string keyOf(const Border& b) {
    KeyWriter w;
    w.line(b.left);
    w.line(b.right);
    w.line(b.top);
    w.line(b.bottom);
    w.line(b.diagonal);
    w.num(b.diagonalUp | (b.diagonalDown << 1));
    return std::move(w.key);
}

std::string keyOf(const CellStyle& s) {
    KeyWriter w;
    w.num(s.font);
    w.num(s.fill);
    w.num(s.border);
    w.text(s.numberFormat);
    w.text(s.alignment.horizontal);
    w.text(s.alignment.vertical);
    w.num(s.alignment.wrapText | (s.alignment.shrinkToFit << 1) | (s.locked << 2) | (s.hidden << 3));
    w.num(static_cast<uint64_t>(static_cast<int64_t>(s.alignment.indent)));
    w.num(static_cast<uint64_t>(static_cast<int64_t>(s.alignment.textRotation)));
    return std::move(w.key);
}

template <typename T>
uint32_t addTo(std::vector<T>& table, std::unordered_map<std::string, uint32_t>& index, const T& entry) {
    // The index offered is the next free position. If the key exists, emplace keeps the old index
    // and the table does not grow.
    auto [it, inserted] = index.emplace(keyOf(entry), static_cast<uint32_t>(table.size()));
    if (inserted) {
        table.push_back(entry);
    }
    return it->second;
}

} // namespace

// The defaults go in first and so take index 0, the fallback used by addStyle and import.
StyleTable::StyleTable() {
    addFont(Font{});
    addFill(Fill{});
    Fill gray;
    gray.pattern = "gray125";
    addFill(gray);
    addBorder(Border{});
    addStyle(CellStyle{});
}

uint32_t StyleTable::addFont(const Font& font) {
    return addTo(m_fonts, m_fontIndex, font);
}
uint32_t StyleTable::addFill(const Fill& fill) {
    return addTo(m_fills, m_fillIndex, fill);
}
uint32_t StyleTable::addBorder(const Border& border) {
    return addTo(m_borders, m_borderIndex, border);
}

uint32_t StyleTable::addStyle(const CellStyle& style) {
    CellStyle s = style;
    // Indexes that point nowhere fall back to the defaults, so a stored style never refers past its tables.
    if (s.font >= m_fonts.size()) {
        s.font = 0;
    }
    if (s.fill >= m_fills.size()) {
        s.fill = 0;
    }
    if (s.border >= m_borders.size()) {
        s.border = 0;
    }
    return addTo(m_styles, m_styleIndex, s);
}

// Returns this table's index for a style of another table, or 0 if the index is unknown there.
// Font 3 over there may equal font 1 here, so the three part indexes must be replaced before the
// style is added.
uint32_t StyleTable::import(const StyleTable& other, uint32_t index) {
    if (index >= other.m_styles.size()) {
        return 0;
    }
    if (&other == this) {
        return index;
    }
    CellStyle s = other.m_styles[index];
    s.font = addFont(other.m_fonts.at(s.font));
    s.fill = addFill(other.m_fills.at(s.fill));
    s.border = addBorder(other.m_borders.at(s.border));
    return addStyle(s);
}

} // namespace spreadsheet
