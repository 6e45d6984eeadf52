/*
 * Drives ranges and worksheets through small in-memory workbooks: End jumps, clearing, the used
 * range, CountA, address text, and copy and paste. Results are compared as cell positions, address
 * strings or whole grids. In grid text a formula is followed by a bar and its cached result, and a
 * leading apostrophe marks text, so =""|' is a formula that shows empty text. The clipboard is a
 * single shared instance, so each paste test first puts it in a known state.
 */
#include "spreadsheet/Application.h"
#include "spreadsheet/Clipboard.h"
#include "spreadsheet/Error.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using testsupport::makeWorkbook;
using testsupport::sheetGrid;

namespace {

// One start row in column B and the row that End must reach from it. The name becomes part of the
// gtest case name, so it has to be unique and made of letters, digits and underscores.
struct EndCase {
    const char* name;
    std::vector<int> filledRows; // rows of column B that hold a value
    int start;
    int expected;
};

class EndUpTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndUpTest, FollowsTheRules) {
    const EndCase& c = GetParam();
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    for (int r : c.filledRows) {
        s.setValue(r, 2, Value::fromNumber(r));
    }
    EXPECT_EQ(s.cells(c.start, 2).end(XlDirection::Up).row(), c.expected);
}

// The move depends on the start cell and the cell above it. If both are filled it stops at the top
// of the run: from 6 with rows 2 to 6 filled it gives 2. Otherwise it jumps to the next filled
// cell: from 6 with only rows 2 and 6 filled it also gives 2, and from 100 with rows 3 to 5 filled
// it gives 5. With nothing filled above, the answer is row 1.
INSTANTIATE_TEST_SUITE_P(Cases, EndUpTest,
                         ::testing::Values(EndCase{"EmptyColumnGivesRowOne", {}, 500, 1},
                                           EndCase{"RowOneStays", {1, 2}, 1, 1},
                                           EndCase{"EmptyStartJumpsToLastFilled", {3, 4, 5}, 100, 5},
                                           EndCase{"FilledStartWithFilledAboveStopsAtTopOfRun", {2, 3, 4, 5, 6}, 6, 2},
                                           EndCase{"RunReachingRowOne", {1, 2, 3}, 3, 1},
                                           EndCase{"FilledStartWithEmptyAboveJumps", {2, 6}, 6, 2},
                                           EndCase{"FilledStartNothingAboveGivesOne", {6}, 6, 1},
                                           EndCase{"EmptyStartRightBelowRun", {4, 5}, 6, 5},
                                           EndCase{"EmptyStartFromLastRow", {7}, kMaxRows, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// A formula that shows the empty text is a non-empty cell; formatting alone leaves a cell empty.
TEST(EngineRangeTest, EndUpSeesEmptyTextFormulasAndLooksThroughFormatOnlyCells) {
    auto book = makeWorkbook({{"S", {{"1"}, {"=\"\"|'"}, {""}, {""}, {"5"}}}});
    Worksheet& s = book->worksheets().item(1);
    for (int r : {3, 4, 7}) {
        s.setStyle(r, 1, testsupport::numberFormatStyle(*book, "0.00"));
    }
    struct Case {
        int start, expected;
    };
    // Rows 1, 2 and 5 count as filled. From 5 the jump passes the format-only rows 4 and 3 and
    // lands on 2; from 2 the filled row above makes a run that ends at 1. Row 7 has just a format,
    // so it behaves as an empty start and gives 5, as row 8 does.
    for (const Case& c : std::vector<Case>{{5, 2}, {4, 2}, {3, 2}, {2, 1}, {8, 5}, {7, 5}}) {
        EXPECT_EQ(s.cells(c.start, 1).end(XlDirection::Up).row(), c.expected) << c.start;
    }
}

// End(xlDown), End(xlToLeft) and End(xlToRight) mirror End(xlUp).
TEST(EngineRangeTest, EndInTheOtherDirections) {
    // Row 1 is filled in B to D and in G; the loop below fills column A in rows 3 to 5 and 9. Both
    // axes thus have an empty start, a run, a gap and a lone cell.
    auto book = makeWorkbook({{"S", {{"", "x", "x", "x", "", "", "x"}}}});
    Worksheet& s = book->worksheets().item(1);
    for (int r : {3, 4, 5, 9}) {
        s.setValue(r, 1, Value::fromNumber(r));
    }
    struct Case {
        int row, col;
        XlDirection direction;
        int expectedRow, expectedCol;
    };
    // With nothing filled ahead the move ends at the edge of the sheet: down from row 9 gives
    // kMaxRows, right from column 7 gives kMaxColumns. A start already on that edge stays put.
    const std::vector<Case> cases = {
        {1, 1, XlDirection::Down, 3, 1},
        {3, 1, XlDirection::Down, 5, 1},
        {5, 1, XlDirection::Down, 9, 1},
        {9, 1, XlDirection::Down, kMaxRows, 1},
        {1, 1, XlDirection::ToRight, 1, 2},
        {1, 2, XlDirection::ToRight, 1, 4},
        {1, 4, XlDirection::ToRight, 1, 7},
        {1, 7, XlDirection::ToRight, 1, kMaxColumns},
        {1, 7, XlDirection::ToLeft, 1, 4},
        {1, 4, XlDirection::ToLeft, 1, 2},
        {1, 2, XlDirection::ToLeft, 1, 1},
        {1, 20, XlDirection::ToLeft, 1, 7},
        {kMaxRows, 1, XlDirection::Down, kMaxRows, 1},
        {2, 1, XlDirection::ToLeft, 2, 1},
    };
    for (const auto& c : cases) {
        Range e = s.cells(c.row, c.col).end(c.direction);
        EXPECT_EQ(e.row(), c.expectedRow) << c.row << "," << c.col << " " << static_cast<int>(c.direction);
        EXPECT_EQ(e.column(), c.expectedCol) << c.row << "," << c.col << " " << static_cast<int>(c.direction);
    }
}

TEST(EngineRangeTest, ClearRemovesContentsFormatsAndMergesInside) {
    auto book = makeWorkbook({{"S", {{"1", "2", "3"}, {"4", "5", "6"}}}});
    Worksheet& s = book->worksheets().item(1);
    CellStyle st;
    st.numberFormat = "0.0";
    uint32_t style = book->styles().addStyle(st);
    s.setStyle(1, 1, style);
    s.setStyle(2, 2, style);
    // A CellRect is first row, first column, last row, last column. A1:B1 lies wholly inside the
    // block cleared below, while B2:C2 sticks out into column C.
    s.addMergedRange({1, 1, 1, 2});
    s.addMergedRange({2, 2, 2, 3});
    s.range("A1:B2").clearContents();
    EXPECT_EQ(sheetGrid(s), (testsupport::Grid{{"", "", "3"}, {"", "", "6"}}));
    // The four are A1 and B2, kept for their style, and C1 and C2, kept for their value. A2 and B1
    // had neither left.
    EXPECT_EQ(s.cellCount(), 4u); // formats stay
    s.range("A1:B2").clear();
    EXPECT_EQ(s.cellCount(), 2u);
    // Clearing drops a merge only if it lies fully inside the range, so B2:C2 survives. It does
    // not pull the used range back to column B, though.
    EXPECT_EQ(s.mergedRanges(), (std::vector<CellRect>{{2, 2, 2, 3}}));
    EXPECT_EQ(s.usedRange().address(), "$C$1:$C$2");
    s.cells().clear();
    EXPECT_EQ(s.cellCount(), 0u);
}

TEST(EngineRangeTest, UsedRangeIsTheBoundingBoxNotAnchoredAtA1) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    // An empty sheet also answers with A1, so a row count of 1 does not prove that there is data.
    EXPECT_EQ(s.usedRange().address(), "$A$1");
    EXPECT_EQ(s.usedRange().rowsCount(), 1);
    s.setValue(10, 1, Value::fromNumber(1));
    EXPECT_EQ(s.usedRange().address(), "$A$10");
    s.setValue(12, 4, Value::fromText("x"));
    s.setValue(11, 3, Value::fromText("y"));
    Range used = s.usedRange();
    EXPECT_EQ(used.address(), "$A$10:$D$12");
    EXPECT_EQ(used.rowsCount(), 3);
    EXPECT_EQ(used.columnsCount(), 4);
}

TEST(EngineRangeTest, UsedRangeStartsBelowAndRightOfA1AndCountsFormatOnlyCells) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    CellStyle bold;
    Font f;
    f.bold = true;
    bold.font = book->styles().addFont(f);
    s.setValue(5, 3, Value::fromNumber(1));
    // F8 holds no value, yet its format makes it the far corner of the box. End and CountA treat
    // such a cell as empty.
    s.setStyle(8, 6, book->styles().addStyle(bold));
    s.setRowHeight(20, 30);   // a height alone does not count
    s.setColumnWidth(12, 30); // nor does a width
    s.setRowHeight(1, 0);     // nor a hidden row
    EXPECT_EQ(s.usedRange().address(), "$C$5:$F$8");
}

TEST(EngineRangeTest, CountACountsEveryNonEmptyCellIncludingEmptyTextFormulas) {
    auto book = makeWorkbook({{"S", {{"1", "x", "TRUE", "#N/A", "=\"\"|'", "", "'"}}}});
    Worksheet& s = book->worksheets().item(1);
    CellStyle st;
    st.numberFormat = "0.00";
    s.setStyle(1, 8, book->styles().addStyle(st)); // formatting alone is empty
    auto app = Application::create();
    // Six of the seven cells count: the number, text, boolean, error, the formula that shows empty
    // text, and the lone apostrophe, which is an empty text constant. The blank sixth cell and the
    // format-only eighth do not.
    EXPECT_EQ(app->worksheetFunction().countA(s.rows(1)), 6);
    EXPECT_EQ(app->worksheetFunction().countA(s.range("B1:C1")), 2);
}

TEST(EngineRangeTest, AddressIsAbsolute) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    struct Case {
        Range range;
        const char* expected;
    };
    // Input may be in lower case and with or without dollar signs. Whole columns and rows leave
    // out the other axis, so columns A to Z give $A:$Z rather than a block with row numbers.
    std::vector<Case> cases = {{s.cells(37, 6), "$F$37"}, {s.range("a1:c5"), "$A$1:$C$5"},
                               {s.range("$B$2"), "$B$2"}, {s.columns("A:Z"), "$A:$Z"},
                               {s.rows(3), "$3:$3"},      {s.cells(kMaxRows, kMaxColumns), "$XFD$1048576"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.address(), c.expected);
    }
}

TEST(EngineRangeTest, BadAddressesThrow) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    // A0 and A1048577 miss the rows on either side, and XFE is one column past the last, XFD. The
    // others break the syntax, for instance by mixing a column with a cell.
    for (const char* bad : {"", "A0", "XFE1", "A1048577", "1A", "A1:", "$$A1", "A:1"}) {
        EXPECT_THROW(s.range(bad), Error) << bad;
    }
    // A block built by hand that does not lie on the sheet fails instead of reaching past it.
    for (CellRect r : {CellRect{5, 5, 2, 2}, CellRect{0, 1, 1, 1}, CellRect{1, 1, 1, kMaxColumns + 1}}) {
        // Construction itself must not throw; the rectangle is checked when a method uses it. The
        // three have reversed corners, row 0, and a last column one past the sheet.
        Range bad(s, r);
        EXPECT_THROW(bad.copy(), Error);
        EXPECT_THROW(bad.autoFitColumns(), Error);
        EXPECT_THROW(bad.end(XlDirection::Up), Error);
    }
}

TEST(EngineRangeTest, PasteWithEmptyClipboardThrows) {
    // A copy left behind by another test in this process would let both pastes succeed.
    Clipboard::instance().clear();
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    EXPECT_THROW(s.paste(), Error);
    EXPECT_THROW(s.cells(1, 1).pasteSpecial(XlPasteType::Values), Error);
}

TEST(EngineRangeTest, PasteCopiesEverythingAtTheSelection) {
    auto src = makeWorkbook({{"S", {{"1", "a", "=A1*2|2"}, {"", "=$A$1+B1|#VALUE!", "x"}}}});
    auto dst = makeWorkbook({{"T", {{"keep"}}}});
    Worksheet& s = src->worksheets().item(1);
    Worksheet& t = dst->worksheets().item(1);
    s.range("A1:C2").copy();
    // The selected cell becomes the top left corner of the paste, so A1 lands on B3: two rows down
    // and one column right.
    t.cells(3, 2).select();
    t.paste();
    src.reset(); // the snapshot outlives its workbook
    // Relative references shift by the same step, A1 to B3 and B1 to C3, while $A$1 stays. The
    // cached results are expected next to the new formulas, and the cell outside the pasted block
    // keeps its text.
    EXPECT_EQ(
        sheetGrid(t, {1, 1, 4, 4}),
        (testsupport::Grid{
            {"keep", "", "", ""}, {"", "", "", ""}, {"", "1", "a", "=B3*2|2"}, {"", "", "=$A$1+C3|#VALUE!", "x"}}));
}

} // namespace
