/*
 * Checks the conversions behind the look of the grid: stored colours to QColor, theme XML to a
 * palette, column numbers to letters, and points or character widths to pixels. The functions are
 * called directly with plain values, so no application object or window is set up. Expected
 * colours are compared with a small tolerance, sizes and letters exactly.
 */
#include "spreadsheet/window/CellColors.h"
#include "spreadsheet/window/SheetModel.h"
#include "spreadsheet/window/WorkbookWindow.h"

#include <gtest/gtest.h>

using spreadsheet::Color;

namespace {
Color make(Color::Kind kind, uint32_t argb, int theme, int indexed, double tint) {
    Color c;
    c.kind = kind;
    c.argb = argb;
    c.theme = theme;
    c.indexed = indexed;
    c.tint = tint;
    return c;
}
} // namespace

TEST(CellColorsTest, ColoursMapByKindAndTint) {
    const auto palette = window::defaultThemePalette();
    struct Case {
        Color color;
        QColor expected; // invalid: no colour of its own
    };
    // The top byte of an Rgb value is ignored: 0x00123456 still gives an opaque colour. A positive
    // tint moves towards white and a negative one towards black, so 0.5 on black and -0.5 on white
    // both land at 127.5, about 128. Indexes without a palette entry, such as theme 99 or indexed
    // -3, give an invalid colour.
    const std::vector<Case> cases = {
        {make(Color::Kind::Rgb, 0xFFFFFF00, 0, 0, 0), QColor(255, 255, 0)},
        {make(Color::Kind::Rgb, 0x00123456, 0, 0, 0), QColor(0x12, 0x34, 0x56)},
        {make(Color::Kind::Theme, 0, 0, 0, 0), QColor(255, 255, 255)},
        {make(Color::Kind::Theme, 0, 1, 0, 0), QColor(0, 0, 0)},
        {make(Color::Kind::Theme, 0, 4, 0, 0), QColor(0x44, 0x72, 0xC4)},
        {make(Color::Kind::Theme, 0, 1, 0, 0.5), QColor(128, 128, 128)},
        {make(Color::Kind::Theme, 0, 0, 0, -0.5), QColor(128, 128, 128)},
        {make(Color::Kind::Theme, 0, 99, 0, 0), QColor()},
        {make(Color::Kind::Indexed, 0, 0, 10, 0), QColor(255, 0, 0)},
        {make(Color::Kind::Indexed, 0, 0, 64, 0), QColor()},
        {make(Color::Kind::Indexed, 0, 0, -3, 0), QColor()},
        {make(Color::Kind::Auto, 0, 0, 0, 0), QColor()},
        {make(Color::Kind::None, 0, 0, 0, 0), QColor()},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const QColor got = window::toQColor(cases[i].color, palette);
        ASSERT_EQ(got.isValid(), cases[i].expected.isValid()) << i;
        // An invalid colour has no components worth comparing, so validity is settled first.
        if (got.isValid()) {
            EXPECT_NEAR(got.red(), cases[i].expected.red(), 1) << i;
            EXPECT_NEAR(got.green(), cases[i].expected.green(), 1) << i;
            EXPECT_NEAR(got.blue(), cases[i].expected.blue(), 1) << i;
        }
    }
}

TEST(CellColorsTest, ThemePartColoursReplaceTheDefaults) {
    const std::string xml = R"(<a:theme><a:themeElements><a:clrScheme name="x">
        <a:dk1><a:sysClr val="windowText" lastClr="111111"/></a:dk1>
        <a:lt1><a:sysClr val="window" lastClr="FEFEFE"/></a:lt1>
        <a:accent1><a:srgbClr val="C00000"/></a:accent1>
        </a:clrScheme></a:themeElements></a:theme>)";
    const auto palette = window::themePaletteFrom(xml);
    // Slot 0 is lt1 and slot 1 is dk1, the reverse of their order in the XML. For system colours
    // lastClr supplies the value.
    EXPECT_EQ(palette[0], QColor(0xFE, 0xFE, 0xFE));
    EXPECT_EQ(palette[1], QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(palette[4], QColor(0xC0, 0x00, 0x00));
    // The XML has no entry for slot 5, so the default stays; text that does not parse leaves the
    // defaults too.
    EXPECT_EQ(palette[5], window::defaultThemePalette()[5]);
    EXPECT_EQ(window::themePaletteFrom("<not xml").at(4), window::defaultThemePalette()[4]);
}

TEST(CellColorsTest, SizesAndColumnLetters) {
    EXPECT_EQ(window::columnLetters(1), QStringLiteral("A"));
    EXPECT_EQ(window::columnLetters(26), QStringLiteral("Z"));
    EXPECT_EQ(window::columnLetters(27), QStringLiteral("AA"));
    // 24 * 676 + 6 * 26 + 4 = 16384, which spells X, F, D.
    EXPECT_EQ(window::columnLetters(16384), QStringLiteral("XFD"));
    // Points become pixels by dpi / 72: 15 * 96 / 72 = 20, and the capped 409 points give 545.
    EXPECT_EQ(window::rowHeightPixels(15, 96), 20);
    EXPECT_EQ(window::rowHeightPixels(40, 72), 40);
    EXPECT_EQ(window::rowHeightPixels(1e9, 96), 545); // capped at the spreadsheet's 409 points
    // The width is characters times digit width plus 5 pixels of padding: 8.43 * 7 + 5 is about
    // 64, and 255 * 7 + 5 = 1790. Width 0 gets no padding, so it stays 0.
    EXPECT_EQ(window::columnWidthPixels(8.43, 7), 64);
    EXPECT_EQ(window::columnWidthPixels(0, 7), 0);
    EXPECT_EQ(window::columnWidthPixels(1e12, 7), 1790); // capped at 255 characters
}
