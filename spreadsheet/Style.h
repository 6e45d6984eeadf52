#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace spreadsheet {

// A colour as xlsx files state it; kept as stated so that a load and a save write it back unchanged.
struct Color {
    enum class Kind : uint8_t { None, Rgb, Theme, Indexed, Auto };
    Kind kind = Kind::None;
    uint32_t argb = 0; // Rgb: 0xAARRGGBB
    int theme = 0;     // Theme: index into the theme's colour scheme
    int indexed = 0;   // Indexed: legacy palette index (64 = system foreground)
    double tint = 0;   // Rgb, Theme, Indexed: -1..1
    friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
    std::string name = "Calibri";
    double size = 11;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    std::string underline; // "", "single", "double", "singleAccounting", "doubleAccounting"
    std::string vertAlign; // "", "superscript", "subscript"
    Color color;
    int family = 0;     // 0 = not stated
    int charset = -1;   // -1 = not stated
    std::string scheme; // "", "minor", "major"
    friend bool operator==(const Font&, const Font&) = default;
};

struct Fill {
    std::string pattern = "none"; // xlsx patternType: "none", "solid", "gray125", ...
    Color foreground;
    Color background;
    friend bool operator==(const Fill&, const Fill&) = default;
};

struct BorderLine {
    std::string style; // "" = none, "thin", "medium", "dashed", ...
    Color color;
    friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

struct Border {
    BorderLine left, right, top, bottom, diagonal;
    bool diagonalUp = false;
    bool diagonalDown = false;
    friend bool operator==(const Border&, const Border&) = default;
};

struct Alignment {
    std::string horizontal; // "" = general
    std::string vertical;   // "" = bottom
    bool wrapText = false;
    bool shrinkToFit = false;
    int indent = 0;
    int textRotation = 0;
    friend bool operator==(const Alignment&, const Alignment&) = default;
};

// One cell format (an xlsx cellXfs entry): indexes into the workbook's tables plus the inline parts.
struct CellStyle {
    uint32_t font = 0;
    uint32_t fill = 0;
    uint32_t border = 0;
    std::string numberFormat = "General"; // the format code itself, never a number
    Alignment alignment;
    bool locked = true;
    bool hidden = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The workbook's style tables. Index 0 of each table is the default (Calibri 11, no fill, gray125 at fill 1 as
// xlsx requires, no border, General). Entries are deduplicated on insert, so equal styles share an index and a
// style index can be compared for equality.
class StyleTable {
public:
    StyleTable();

    uint32_t addFont(const Font& font);
    uint32_t addFill(const Fill& fill);
    uint32_t addBorder(const Border& border);
    uint32_t addStyle(const CellStyle& style);

    const Font& font(uint32_t index) const { return m_fonts.at(index); }
    const Fill& fill(uint32_t index) const { return m_fills.at(index); }
    const Border& border(uint32_t index) const { return m_borders.at(index); }
    const CellStyle& style(uint32_t index) const { return m_styles.at(index); }

    size_t fontCount() const { return m_fonts.size(); }
    size_t fillCount() const { return m_fills.size(); }
    size_t borderCount() const { return m_borders.size(); }
    size_t styleCount() const { return m_styles.size(); }

    // True when the style differs from the default in anything a cell shows (it makes the cell count as used).
    bool isFormatted(uint32_t styleIndex) const { return styleIndex != 0; }

    // Copies style `index` of `other` into this table (fonts, fills, borders remapped) and returns its index here.
    uint32_t import(const StyleTable& other, uint32_t index);

private:
    std::vector<Font> m_fonts;
    std::vector<Fill> m_fills;
    std::vector<Border> m_borders;
    std::vector<CellStyle> m_styles;
    // Deduplication indexes keyed by a serialised form of each entry; plain members, so a copy of the table
    // owns its own indexes.
    std::unordered_map<std::string, uint32_t> m_fontIndex;
    std::unordered_map<std::string, uint32_t> m_fillIndex;
    std::unordered_map<std::string, uint32_t> m_borderIndex;
    std::unordered_map<std::string, uint32_t> m_styleIndex;
};

} // namespace spreadsheet
