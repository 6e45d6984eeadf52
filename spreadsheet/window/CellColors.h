#pragma once

#include "spreadsheet/Style.h"

#include <QColor>

#include <array>
#include <string>

namespace window {

// The twelve colours of a theme's colour scheme in the order a theme index counts them: lt1, dk1, lt2, dk2,
// accent1..accent6, hlink, folHlink.
using ThemePalette = std::array<QColor, 12>;

// The palette of the default office theme.
ThemePalette defaultThemePalette();
// The palette of a workbook's theme part; colours the part does not state keep the default ones.
ThemePalette themePaletteFrom(const std::string& themeXml);

// The colour as a cell shows it: rgb as stated, theme colours from `palette`, indexed colours from the legacy
// palette, each with its tint. An invalid QColor for None and Auto (the caller's default applies).
QColor toQColor(const spreadsheet::Color& color, const ThemePalette& palette);

} // namespace window
