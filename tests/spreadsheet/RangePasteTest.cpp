/*
 * Checks what copying a range and pasting it does to values, formulas, formats, sizes and merges,
 * within a sheet and between workbooks. The tests build small workbooks, copy a block, paste it,
 * and compare cells as strings in which a formula reads as formula, bar, cached value, such as
 * =A1*2|3. The clipboard is one object for the whole process, so a test must make its own copy
 * before it pastes. The last test also switches the process's numeric locale for its duration.
 */
#include "spreadsheet/Application.h"
#include "spreadsheet/Clipboard.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/NumberFormat.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

using namespace spreadsheet;
using testsupport::describeCell;
using testsupport::Grid;
using testsupport::makeWorkbook;
using testsupport::numberFormatOf;
using testsupport::sheetGrid;

namespace {

// Registers the font and fill in the workbook's own style tables and returns the index for
// setStyle, so the result is meant for that workbook alone. The colour is eight hex digits with
// alpha first: FFFFFF00 is opaque yellow. std::stoul throws on text that doesn't start as a
// number.
uint32_t styled(Workbook& book, const std::string& numberFormat, bool bold, const std::string& fillRgb) {
    CellStyle s;
    s.numberFormat = numberFormat;
    if (bold) {
        Font f;
        f.bold = true;
        s.font = book.styles().addFont(f);
    }
    if (!fillRgb.empty()) {
        Fill fill;
        fill.pattern = "solid";
        fill.foreground.kind = Color::Kind::Rgb;
        fill.foreground.argb = static_cast<uint32_t>(std::stoul(fillRgb, nullptr, 16));
        s.fill = book.styles().addFill(fill);
    }
    return book.styles().addStyle(s);
}

// A position without a stored cell reads as style 0.
const CellStyle& styleOf(const Worksheet& s, int row, int col) {
    const Cell* c = s.cell(row, col);
    return s.parent().styles().style(c ? c->style : 0);
}

// Source A1:C1 is bold 0.00 and holds a number, a formula and a text; destination A1:D1 holds four
// yellow General 9s. D1 lies outside a paste at A1 and serves as the control. src and dst are
// declared before s and t because members are initialised in that order and the references reach
// through them.
struct Fixture {
    std::unique_ptr<Workbook> src = makeWorkbook({{"S", {{"1.5", "=A1*2|3", "text"}}}}, "src.xlsx");
    std::unique_ptr<Workbook> dst = makeWorkbook({{"T", {{"9", "9", "9", "9"}}}}, "dst.xlsx");
    Worksheet& s = src->worksheets().item(1);
    Worksheet& t = dst->worksheets().item(1);
    Fixture() {
        uint32_t boldMoney = styled(*src, "0.00", true, "");
        for (int c = 1; c <= 3; ++c) {
            s.setStyle(1, c, boldMoney);
        }
        uint32_t yellow = styled(*dst, "General", false, "FFFFFF00");
        for (int c = 1; c <= 4; ++c) {
            t.setStyle(1, c, yellow);
        }
        s.setColumnWidth(2, 20);
        s.setRowHeight(1, 30);
        s.range("A1:C1").copy();
    }
};

TEST(RangePasteTest, ValuesAndNumberFormatsKeepsOtherDestinationFormats) {
    Fixture f;
    f.t.cells(1, 1).pasteSpecial(XlPasteType::ValuesAndNumberFormats);
    EXPECT_EQ(sheetGrid(f.t), (Grid{{"1.5", "3", "text", "9"}}));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(numberFormatOf(f.t, 1, c), "0.00");
        EXPECT_EQ(f.dst->styles().fill(styleOf(f.t, 1, c).fill).pattern, "solid"); // the destination's fill stays
        EXPECT_FALSE(f.dst->styles().font(styleOf(f.t, 1, c).font).bold);
    }
    EXPECT_EQ(numberFormatOf(f.t, 1, 4), "General");
    EXPECT_EQ(f.t.columnWidth(2), kDefaultColumnWidth);
    EXPECT_EQ(f.t.rowHeight(1), kDefaultRowHeight);
}

TEST(RangePasteTest, ValuesPasteLeavesFormatsAlone) {
    Fixture f;
    f.t.cells(1, 2).pasteSpecial(XlPasteType::Values);
    EXPECT_EQ(sheetGrid(f.t), (Grid{{"9", "1.5", "3", "text"}}));
    EXPECT_EQ(numberFormatOf(f.t, 1, 2), "General");
    EXPECT_EQ(f.dst->styles().fill(styleOf(f.t, 1, 2).fill).pattern, "solid");
}

TEST(RangePasteTest, FormatsPasteLeavesValuesAlone) {
    Fixture f;
    f.t.cells(1, 1).pasteSpecial(XlPasteType::Formats);
    EXPECT_EQ(sheetGrid(f.t), (Grid{{"9", "9", "9", "9"}}));
    EXPECT_EQ(numberFormatOf(f.t, 1, 1), "0.00");
    EXPECT_TRUE(f.dst->styles().font(styleOf(f.t, 1, 1).font).bold);
    // The source has no fill, and that replaces the yellow too; D1 lies outside the paste and
    // keeps it.
    EXPECT_EQ(f.dst->styles().fill(styleOf(f.t, 1, 1).fill).pattern, "none");
    EXPECT_EQ(f.dst->styles().fill(styleOf(f.t, 1, 4).fill).pattern, "solid");
}

TEST(RangePasteTest, ColumnWidthsPasteOnlyWidths) {
    Fixture f;
    // The block starts at C, so the width 20 of its second column lands on D. The cell count of 4
    // shows that no cells were made in row 5.
    f.t.cells(5, 3).pasteSpecial(XlPasteType::ColumnWidths);
    EXPECT_EQ(f.t.columnWidth(3), kDefaultColumnWidth);
    EXPECT_EQ(f.t.columnWidth(4), 20);
    EXPECT_EQ(sheetGrid(f.t), (Grid{{"9", "9", "9", "9"}}));
    EXPECT_EQ(f.t.cellCount(), 4u);
}

TEST(RangePasteTest, PasteAllBringsValuesFormulasAndFormatsAcrossWorkbooks) {
    Fixture f;
    f.t.cells(2, 2).pasteSpecial(XlPasteType::All);
    // With the source workbook gone, the checks below can pass only on what the destination holds
    // itself. The formula moved from B1 to C2, one row and one column, so A1 became B2.
    f.src.reset();
    EXPECT_EQ(sheetGrid(f.t, {2, 2, 2, 4}), (Grid{{"1.5", "=B2*2|3", "text"}}));
    EXPECT_EQ(numberFormatOf(f.t, 2, 3), "0.00");
    EXPECT_TRUE(f.dst->styles().font(styleOf(f.t, 2, 3).font).bold);
    EXPECT_EQ(f.t.rowHeight(2), kDefaultRowHeight); // heights are not pasted
}

struct AddCase {
    const char* dest;
    const char* source;
    const char* expected;
};

// Paste type 12 with the Add operation, cell by cell; the destination sits in row 9 of column B.
TEST(RangePasteTest, AddOperationCombinesCellByCell) {
    // Numbers and booleans add, with TRUE as 1. A blank or text source leaves an occupied
    // destination alone, and a text in the destination stays unless the source is an error. Of two
    // errors the destination's wins. A formula is put in parentheses before the number is
    // appended, and its cached value grows with it: A9*2 with 4, plus 5, gives (A9*2)+5 with 9.
    const std::vector<AddCase> cases = {
        {"", "5", "5"},
        {"3", "5", "8"},
        {"3", "", "3"},
        {"", "", ""},
        {"x", "5", "x"},
        {"", "t", "t"},
        {"3", "t", "3"},
        {"x", "t", "x"},
        {"#N/A", "5", "#N/A"},
        {"3", "#DIV/0!", "#DIV/0!"},
        {"#N/A", "#DIV/0!", "#N/A"},
        {"TRUE", "2", "3"},
        {"2", "TRUE", "3"},
        {"TRUE", "TRUE", "2"},  // two booleans add as numbers
        {"", "FALSE", "FALSE"}, // onto a blank a boolean is pasted as it is
        {"x", "#N/A", "#N/A"},
        {"1.25", "-0.25", "1"},
        {"=A9*2|4", "5", "=(A9*2)+5|9"},
        {"=A9*2|4", "", "=A9*2|4"},
        {"=A9*2|4", "t", "=A9*2|4"},
        {"=A9*2|4", "2.5", "=(A9*2)+2.5|6.5"},
        {"=A9*2|#N/A", "1", "=(A9*2)+1|#N/A"},
    };
    for (const auto& c : cases) {
        auto src = makeWorkbook({{"S", {{c.source}}}});
        auto dst = makeWorkbook({{"T", {{}, {}, {}, {}, {}, {}, {}, {}, {"", c.dest}}}});
        Worksheet& s = src->worksheets().item(1);
        Worksheet& t = dst->worksheets().item(1);
        s.setStyle(1, 1, styled(*src, "#,##0.00", false, ""));
        s.cells(1, 1).copy();
        t.cells(9, 2).pasteSpecial(XlPasteType::ValuesAndNumberFormats, XlPasteSpecialOperation::Add);
        EXPECT_EQ(describeCell(t, 9, 2), c.expected) << c.dest << " + " << c.source;
        // Blank onto blank may leave no cell to ask. Where there is one, it takes the source's
        // number format even if its value didn't change.
        if (t.cell(9, 2)) {
            EXPECT_EQ(numberFormatOf(t, 9, 2), "#,##0.00") << c.dest << " + " << c.source;
        }
    }
}

TEST(RangePasteTest, AddOperationOverABlock) {
    auto src = makeWorkbook({{"S", {{"1", "2"}, {"", "x"}, {"4", "5"}}}});
    auto dst = makeWorkbook({{"T", {{"10", ""}, {"20", "30"}, {"y", "=1+1|2"}}}});
    src->worksheets().item(1).range("A1:B3").copy();
    Worksheet& t = dst->worksheets().item(1);
    t.cells(1, 1).pasteSpecial(XlPasteType::ValuesAndNumberFormats, XlPasteSpecialOperation::Add);
    // B3 goes from 2 to 2 + 5 = 7, while the blank and text sources leave 20 and 30 as they were.
    EXPECT_EQ(sheetGrid(t), (Grid{{"11", "2"}, {"20", "30"}, {"y", "=(1+1)+5|7"}}));
}

struct ShiftCase {
    int row, col;
    const char* expected;
};

TEST(RangePasteTest, PastedFormulasShiftTheirRelativeReferences) {
    auto book = makeWorkbook({{"S", {{}, {}, {"", "", "=A1+$A$1+B$1+$A2+SUM(A1:B2)+Other!A1|0"}}}});
    Worksheet& s = book->worksheets().item(1);
    s.cells(3, 3).copy();
    // D5 is two rows down and one column right of C3, so A1 becomes B3, B$1 becomes C$1 and $A2
    // becomes $A4. C2 is one row up, where A1 would need row 0; a range with one end off the sheet
    // turns to #REF! as a whole.
    const std::vector<ShiftCase> cases = {
        {5, 4, "=B3+$A$1+C$1+$A4+SUM(B3:C4)+Other!B3|0"},
        {3, 3, "=A1+$A$1+B$1+$A2+SUM(A1:B2)+Other!A1|0"},
        {2, 3, "=#REF!+$A$1+B$1+$A1+SUM(#REF!)+Other!#REF!|0"},
        {3, 2, "=#REF!+$A$1+A$1+$A2+SUM(#REF!)+Other!#REF!|0"},
    };
    for (const auto& c : cases) {
        s.cells(c.row, c.col).select();
        s.paste();
        EXPECT_EQ(describeCell(s, c.row, c.col), c.expected) << c.row << "," << c.col;
    }
    // A reference that fell off the sheet stays #REF! when the cell moves on.
    s.cells(2, 3).copy();
    // From C2 to I9 is seven rows and six columns, so B$1 becomes H$1 and $A1 becomes $A8.
    s.cells(9, 9).pasteSpecial(XlPasteType::All);
    EXPECT_EQ(describeCell(s, 9, 9), "=#REF!+$A$1+H$1+$A8+SUM(#REF!)+Other!#REF!|0");
}

TEST(RangePasteTest, PasteThatDoesNotFitThrows) {
    auto book = makeWorkbook({{"S", {{"1", "2"}, {"3", "4"}}}});
    Worksheet& s = book->worksheets().item(1);
    s.range("A1:B2").copy();
    // Two rows starting at the last row need one that doesn't exist, and likewise for columns. The
    // count afterwards shows that the failed pastes added no cells.
    EXPECT_THROW(s.cells(kMaxRows, 1).pasteSpecial(XlPasteType::Values), Error);
    EXPECT_THROW(s.cells(1, kMaxColumns).pasteSpecial(XlPasteType::All), Error);
    EXPECT_EQ(s.cellCount(), 4u);
}

TEST(RangePasteTest, CutCopyModeFalseEmptiesTheClipboard) {
    auto book = makeWorkbook({{"S", {{"1"}}}});
    book->worksheets().item(1).cells(1, 1).copy();
    auto app = Application::create();
    app->setCutCopyMode(true);
    EXPECT_FALSE(Clipboard::instance().empty());
    app->setCutCopyMode(false);
    EXPECT_TRUE(Clipboard::instance().empty());
}

} // namespace

namespace {

TEST(RangePasteTest, PasteBringsTheBlocksMergedRanges) {
    auto book = makeWorkbook({{"S", {{"Title"}, {"a", "b"}}}, {"T", {}}});
    Worksheet& s = book->worksheets().item(1);
    Worksheet& t = book->worksheets().item(2);
    s.addMergedRange({1, 1, 1, 2});
    s.addMergedRange({5, 5, 6, 6}); // outside the copied block
    t.addMergedRange({4, 1, 4, 3}); // in the paste area: goes
    t.addMergedRange({9, 1, 9, 3}); // elsewhere: stays
    s.range("A1:B2").copy();
    t.cells(4, 2).pasteSpecial(XlPasteType::Values);
    EXPECT_EQ(t.mergedRanges().size(), 2u); // values bring no merges
    t.cells(4, 2).select();
    t.paste();
    // Pasting at B4 covers B4:C5. A4:C4 overlaps that area and goes although it starts outside,
    // and A1:B1 moves three rows down and one column right to B4:C4. Vectors compare in order, so
    // the new range must come last.
    EXPECT_EQ(t.mergedRanges(), (std::vector<CellRect>{{9, 1, 9, 3}, {4, 2, 4, 3}}));
}

} // namespace

namespace {

// Random sparse blocks pasted over random sparse sheets, checked cell by cell against what a paste means.
TEST(RangePasteTest, RandomPastesAgreeWithCellByCellCopies) {
    // The fixed seed makes failures repeatable. The multiplication wraps modulo 2^32, and the
    // shift drops the low bits, whose cycle is short in such a generator.
    uint32_t seed = 11;
    auto rnd = [&](int m) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(m));
    };
    for (int round = 0; round < 60; ++round) {
        auto src = makeWorkbook({{"S", {}}});
        auto dst = makeWorkbook({{"T", {}}});
        Worksheet& s = src->worksheets().item(1);
        Worksheet& t = dst->worksheets().item(1);
        for (int k = 0; k < 60; ++k) {
            s.setValue(1 + rnd(12), 1 + rnd(12), Value::fromText("s" + std::to_string(rnd(5))));
            t.setValue(1 + rnd(30), 1 + rnd(20), Value::fromNumber(rnd(100)));
        }
        // The block reaches at most row 21 and column 13, so it can pass the 12 by 12 filled area
        // and take in blanks. The paste ends by row 26 and column 17, inside the 40 by 30 grid
        // that is compared.
        CellRect block{1 + rnd(10), 1 + rnd(6), 0, 0};
        block.bottom = block.top + rnd(12);
        block.right = block.left + rnd(8);
        int row = 1 + rnd(15);
        int col = 1 + rnd(10);
        CellRect area{row, col, row + block.rows() - 1, col + block.columns() - 1};
        Grid before = sheetGrid(t, {1, 1, 40, 30});
        Range(s, block).copy();
        t.cells(row, col).pasteSpecial(round % 2 ? XlPasteType::All : XlPasteType::Values);
        for (int r = 1; r <= 40; ++r) {
            for (int c = 1; c <= 30; ++c) {
                // Blank source cells must blank the destination too. With block.top 3 and row 5, r
                // = 6 looks at source row 4. Outside the area a cell must match the snapshot taken
                // before the paste.
                std::string expected = area.contains(r, c)
                                           ? describeCell(s, block.top + r - row, block.left + c - col)
                                           : before[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
                ASSERT_EQ(describeCell(t, r, c), expected) << "round " << round << " at " << r << "," << c;
            }
        }
    }
}

} // namespace

namespace {

// Sets LC_NUMERIC to a locale whose decimal mark is a comma for the life of the object (as a desktop session in
// such a locale gives the program); the locale is compiled into a temporary folder. `active` is false when the
// machine cannot make one.
struct CommaDecimalLocale {
    bool active = false;
    CommaDecimalLocale() {
        auto dir = std::filesystem::temp_directory_path() / ("sheetwright-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            return;
        }
        ::setenv("LOCPATH", dir.c_str(), 1);
        // LOCPATH has to be set before this call, since glibc looks there for the compiled locale.
        // Checking the decimal mark confirms that the switch took effect.
        active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && std::localeconv()->decimal_point[0] == ',';
        m_dir = dir;
    }
    // Goes back to C, the locale a program starts in, so later tests in the process read and print
    // decimal points again.
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};

TEST(RangePasteTest, NumbersInFormulasAndTextsKeepTheirDecimalPointInAnyLocale) {
    auto src = makeWorkbook({{"S", {{"2.5"}}}});
    auto dst = makeWorkbook({{"T", {{"=B1*2|4"}}}});
    CommaDecimalLocale locale; // after the workbooks: the test builder reads its numbers with strtod
    if (!locale.active) {
        GTEST_SKIP() << "no comma-decimal locale can be made on this machine";
    }
    src->worksheets().item(1).cells(1, 1).copy();
    Worksheet& t = dst->worksheets().item(1);
    t.cells(1, 1).pasteSpecial(XlPasteType::ValuesAndNumberFormats, XlPasteSpecialOperation::Add);
    // The Add paste writes 2.5 into formula text, where a comma would separate arguments instead.
    // The cached value is 4 + 2.5.
    EXPECT_EQ(t.cells(1, 1).formula(), "=(B1*2)+2.5");
    EXPECT_EQ(t.cells(1, 1).value(), Value::fromNumber(6.5));
    t.cells(2, 1).setFormula("1.25");
    EXPECT_EQ(t.cells(2, 1).value(), Value::fromNumber(1.25));
    EXPECT_EQ(t.cells(2, 1).formula(), "1.25");
    EXPECT_EQ(Value::fromNumber(1.5e20).toText(), "1.5E+20");
    // What a cell shows under its number format.
    EXPECT_EQ(formatValue(Value::fromNumber(0), "0.00"), "0.00");
    EXPECT_EQ(formatValue(Value::fromNumber(2.5), "0.00E+00"), "2.50E+00");
    EXPECT_EQ(formatValue(Value::fromNumber(-0.001), "0.000"), "-0.001");
    // Three places before the point make the exponent a multiple of three, so 12345 reads as
    // 12.3E+3. The next value is half a second past serial 1, as a day has 86400 seconds.
    EXPECT_EQ(formatValue(Value::fromNumber(12345), "##0.0E+0"), "12.3E+3");
    EXPECT_EQ(formatValue(Value::fromNumber(0.5 / 86400 + 1), "ss.00"), "00.50");
}

} // namespace
