/*
 * Turns a workbook's colour descriptions into QColor values for painting. themePaletteFrom starts
 * from the default palette and overwrites the colours it can read from the theme XML; toQColor
 * then picks a base colour by kind and passes it through withTint. An invalid QColor means that no
 * colour applies, so callers test isValid().
 */
#include "spreadsheet/window/CellColors.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace window {

namespace {

// The legacy 64-colour palette of indexed colours.
constexpr std::array<unsigned, 64> kIndexed = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
    0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
    0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
    0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
    0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
    0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

QColor rgb(unsigned value) {
    return QColor(static_cast<QRgb>(value | 0xFF000000u));
}

QColor withTint(QColor color, double tint) {
    // Lightness moves towards black for a negative tint and towards white for a positive one: 0.4
    // becomes 0.2 at -0.5 and 0.7 at 0.5. A zero tint skips the trip through floating-point HSL.
    if (tint == 0)
        return color;
    float h = 0, s = 0, l = 0, a = 1;
    color.getHslF(&h, &s, &l, &a);
    tint = std::clamp(tint, -1.0, 1.0);
    l = tint < 0 ? static_cast<float>(l * (1.0 + tint)) : static_cast<float>(l * (1.0 - tint) + tint);
    // Qt reports hue -1 for greys; 0 replaces it, and with zero saturation the hue has no effect.
    return QColor::fromHslF(h < 0 ? 0 : h, s, std::clamp(l, 0.0f, 1.0f), a);
}

} // namespace

ThemePalette defaultThemePalette() {
    return {rgb(0xFFFFFF), rgb(0x000000), rgb(0xE7E6E6), rgb(0x44546A), rgb(0x4472C4), rgb(0xED7D31),
            rgb(0xA5A5A5), rgb(0xFFC000), rgb(0x5B9BD5), rgb(0x70AD47), rgb(0x0563C1), rgb(0x954F72)};
}

ThemePalette themePaletteFrom(const std::string& themeXml) {
    ThemePalette palette = defaultThemePalette();
    if (themeXml.empty())
        return palette;
    const QString xml = QString::fromStdString(themeXml);
    // <a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>, <a:accent1><a:srgbClr val="4472C4"/>...
    static const char* const kNames[12] = {"lt1",     "dk1",     "lt2",     "dk2",     "accent1", "accent2",
                                           "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
    // Colours are found by element name, so their order in the XML does not matter; the position
    // in kNames is the palette index. The namespace prefix is optional. Group 1 tells the kind of
    // colour and group 2 holds its attributes.
    for (size_t i = 0; i < palette.size(); ++i) {
        const QRegularExpression element(
            QStringLiteral("<(?:\\w+:)?%1>\\s*<(?:\\w+:)?(srgbClr|sysClr)\\s([^>]*)>").arg(QLatin1String(kNames[i])));
        const auto match = element.match(xml);
        if (!match.hasMatch())
            continue;
        static const QRegularExpression lastClr(QStringLiteral("lastClr=\"([0-9A-Fa-f]{6})\""));
        static const QRegularExpression val(QStringLiteral("val=\"([0-9A-Fa-f]{6})\""));
        const QString attributes = match.captured(2);
        // For sysClr, val holds a name such as windowText, so the hex digits come from lastClr.
        // Without six hex digits the default colour stays.
        const auto hex = (match.captured(1) == QLatin1String("sysClr") ? lastClr : val).match(attributes);
        if (hex.hasMatch())
            palette[i] = rgb(hex.captured(1).toUInt(nullptr, 16));
    }
    return palette;
}

QColor toQColor(const spreadsheet::Color& color, const ThemePalette& palette) {
    using Kind = spreadsheet::Color::Kind;
    switch (color.kind) {
    case Kind::Rgb:
        // The alpha byte is masked off, so the colour is opaque whatever the file states.
        return withTint(rgb(color.argb & 0xFFFFFF), color.tint);
    case Kind::Theme:
        if (color.theme < 0 || color.theme >= static_cast<int>(palette.size()))
            return {};
        return withTint(palette[static_cast<size_t>(color.theme)], color.tint);
    case Kind::Indexed:
        if (color.indexed >= 0 && color.indexed < static_cast<int>(kIndexed.size()))
            return withTint(rgb(kIndexed[static_cast<size_t>(color.indexed)]), color.tint);
        return {}; // 64, 65: the system's foreground and background
    case Kind::None:
    case Kind::Auto:
        break;
    }
    return {};
}

} // namespace window
