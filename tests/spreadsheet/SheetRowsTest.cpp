/*
 * Checks row deletion, row heights, column widths and sparse cell storage against expected grids,
 * sizes and formulas. Cells are written and read back as short texts, where a formula is followed
 * by a bar and its cached value. The small tests spell out their results by hand, while the larger
 * ones fill thousands of rows and compare with a rule or a separately updated model. Rows and
 * columns count from 1, and a deletion shifts everything below it, so row numbers in later steps
 * refer to the sheet as it then stands.
 */
#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/detail/SheetData.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using testsupport::describeCell;
using testsupport::Grid;
using testsupport::makeWorkbook;
using testsupport::sheetGrid;

namespace {

TEST(SheetRowsTest, DeleteMovesRowsAndHeightsUp) {
    auto book = makeWorkbook({{"S", {{"1"}, {"2"}, {"3"}, {"4"}}}});
    Worksheet& s = book->worksheets().item(1);
    s.setRowHeight(2, 40);
    s.setRowHeight(3, 25);
    s.setRowHeight(4, 33);
    // The height 40 goes away with row 2; 25 and 33 move from rows 3 and 4 to rows 2 and 3, and
    // row 4 falls back to the default.
    s.rows(2).deleteRows();
    EXPECT_EQ(sheetGrid(s), (Grid{{"1"}, {"3"}, {"4"}}));
    EXPECT_EQ(s.rowHeight(1), kDefaultRowHeight);
    EXPECT_EQ(s.rowHeight(2), 25);
    EXPECT_EQ(s.rowHeight(3), 33);
    EXPECT_EQ(s.rowHeight(4), kDefaultRowHeight);
    EXPECT_EQ(s.rows(3).height(), 33);
    EXPECT_EQ(s.range("A1:A3").height(), kDefaultRowHeight + 25 + 33);
    RowInfo hidden;
    hidden.hidden = true;
    s.setRowInfo(1, hidden);
    EXPECT_EQ(s.rows(1).height(), 0); // hidden rows have no height
    EXPECT_EQ(s.range("A1:A3").height(), 25 + 33);
    // A height of zero hides the rows, and a later positive height shows them again.
    s.range("A1:A2").setRowHeight(0);
    EXPECT_TRUE(s.rowInfo(2)->hidden);
    s.rows(2).setRowHeight(20);
    EXPECT_FALSE(s.rowInfo(2)->hidden);
    EXPECT_EQ(s.rows(2).height(), 20);
}

TEST(SheetRowsTest, DeleteMovesMergedRanges) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    // The rectangles read as first row, first column, last row, last column, so {4, 1, 6, 3}
    // covers rows 4 to 6 and loses one of them.
    s.addMergedRange({1, 1, 2, 2}); // above: stays
    s.addMergedRange({4, 1, 6, 3}); // contains row 5: shrinks
    s.addMergedRange({5, 5, 5, 7}); // only row 5: goes
    s.addMergedRange({8, 1, 9, 1}); // below: moves up
    s.addMergedRange({5, 9, 6, 9}); // two rows, one deleted: a single cell is no merge
    s.deleteRow(5);
    EXPECT_EQ(s.mergedRanges(), (std::vector<CellRect>{{1, 1, 2, 2}, {4, 1, 5, 3}, {7, 1, 8, 1}}));
}

TEST(SheetRowsTest, DeleteUpdatesFormulasHereAndOnOtherSheets) {
    auto book = makeWorkbook(
        {{"S", {{"1", "=A3|3"}, {"2", "=SUM(A1:A4)|10"}, {"3", "=A2*2|4"}, {"4", "=$A$4+B4|4"}, {"", "=A5+A4|4"}}},
         {"Other", {{"=S!A4+S!A2|6"}}}});
    book->names().add({"Block", "S!$A$3:$B$5", nullptr, false});
    Worksheet& s = book->worksheets().item(1);
    s.deleteRow(2);
    // References below the deleted row move up whether or not they carry dollar signs: $A$4+B4
    // becomes $A$3+B3. A single reference to the deleted row turns into #REF!. The cached values
    // after the bar stay, since deleting does not recalculate.
    EXPECT_EQ(sheetGrid(s), (Grid{{"1", "=A2|3"}, {"3", "=#REF!*2|4"}, {"4", "=$A$3+B3|4"}, {"", "=A4+A3|4"}}));
    EXPECT_EQ(describeCell(book->worksheets().item(2), 1, 1), "=S!A3+S!#REF!|6");
    EXPECT_EQ(book->names().item(1).refersTo, "S!$A$2:$B$4");
}

TEST(SheetRowsTest, DeleteOfManyRowsAtOnce) {
    auto book = makeWorkbook({{"S", {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"=A5+A1|6"}}}});
    Worksheet& s = book->worksheets().item(1);
    // Rows 5 and 6 move up by three, so the formula ends in row 3 and its A5 becomes A2, while A1
    // lies above the deletion and stays.
    s.range("A2:A4").deleteRows();
    EXPECT_EQ(sheetGrid(s), (Grid{{"1"}, {"5"}, {"=A2+A1|6"}}));
}

TEST(SheetRowsTest, ScatteredDeletesKeepEveryOtherRowInPlace) {
    // Enough rows for several storage chunks; delete every third row bottom up and check what is left.
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    const int n = 3000;
    for (int r = 1; r <= n; ++r) {
        s.setValue(r, 1, Value::fromNumber(r));
        s.setValue(r, 3, Value::fromNumber(-r));
    }
    // Going from the bottom up keeps the numbers of the rows still to be visited unchanged; going
    // down, each deletion would shift the rows that r % 3 is meant to pick.
    for (int r = n; r >= 1; --r) {
        if (r % 3 == 0) {
            s.deleteRow(r);
        }
    }
    // 1000 of the 3000 rows are gone, which leaves 2000 rows with two cells each.
    ASSERT_EQ(s.cellCount(), static_cast<size_t>(2 * (n - n / 3)));
    int expected = 1;
    // The expected value walks through the original row numbers that survive, 1, 2, 4, 5, 7 and so
    // on, while r is the row they now occupy. Column 3 holds the negative, so a row whose cells
    // moved apart would show up.
    for (int r = 1; r <= n - n / 3; ++r) {
        if (expected % 3 == 0) {
            ++expected;
        }
        ASSERT_EQ(s.value(r, 1).number, expected) << r;
        ASSERT_EQ(s.value(r, 3).number, -expected) << r;
        ++expected;
    }
    EXPECT_EQ(s.usedRange().address(), "$A$1:$C$2000");
}

TEST(SheetRowsTest, SparseSheetCostsOnlyItsCells) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    // The two cells sit in opposite corners of the largest possible sheet, so the used range spans
    // all of it while the cell count stays at two.
    s.setValue(kMaxRows, kMaxColumns, Value::fromNumber(1));
    s.setValue(1, 1, Value::fromNumber(1));
    EXPECT_EQ(s.cellCount(), 2u);
    EXPECT_EQ(s.usedRange().address(), "$1:$1048576"); // the whole sheet reads as its rows
    s.cells().clear();
    EXPECT_EQ(s.cellCount(), 0u);
    // An empty sheet still reports a used range, namely its first cell.
    EXPECT_EQ(s.usedRange().address(), "$A$1");
}

TEST(SheetRowsTest, AutoFitTakesTheWidestShownText) {
    auto book = makeWorkbook({{"S", {{"abc", "", "1234.5", "合并表"}, {"abcdefghij", "", "1"}}}});
    Worksheet& s = book->worksheets().item(1);
    s.setColumnWidth(2, 30);
    CellStyle money;
    money.numberFormat = "#,##0.00";
    // The format makes the shown text eight characters long where the raw number has six, so the
    // width of column 3 tells which of the two was measured.
    s.setStyle(1, 3, book->styles().addStyle(money));
    s.setValue(3, 5, Value::fromText(std::string(400, 'w')));
    s.setValue(4, 6, Value::fromText("a very long merged title"));
    s.addMergedRange({4, 6, 4, 8});
    s.columns("A:Z").autoFitColumns();
    // The expected widths are the character count plus about 0.71: ten characters give 10.71 and
    // eight give 8.71.
    EXPECT_NEAR(s.columnWidth(1), 10.71, 0.01);
    EXPECT_EQ(s.columnWidth(2), 30);           // no content: width kept
    EXPECT_NEAR(s.columnWidth(3), 8.71, 0.01); // "1,234.50"
    EXPECT_NEAR(s.columnWidth(4), 6.71, 0.01); // three CJK characters count two each
    // 400 characters would need more than a column can have, so the width stops at 255.
    EXPECT_EQ(s.columnWidth(5), 255);
    EXPECT_EQ(s.columnWidth(6), kDefaultColumnWidth); // merged cells are ignored
}

} // namespace

namespace {

// Deletions visit only the formulas that can change; check against applying the deletion to every formula.
TEST(SheetRowsTest, RowDeletionsAgreeWithUpdatingEveryFormula) {
    auto book = makeWorkbook({{"S", {}}, {"Other", {}}});
    Worksheet& s = book->worksheets().item(1);
    Worksheet& o = book->worksheets().item(2);
    const int n = 1500;
    // A fixed seed makes each run produce the same formulas and deletions, so a failure can be
    // repeated.
    uint32_t seed = 7;
    // Gives a number from 0 to m - 1. The unsigned arithmetic wraps by design, and the lowest
    // eight bits are dropped because they repeat quickly in this kind of generator.
    auto rnd = [&](int m) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(m));
    };
    // A formula as it should be, with the row and sheet where it should currently stand.
    struct Model {
        int row;
        std::string sheet;
        FormulaPtr formula;
    };
    std::vector<Model> model;
    for (int r = 1; r <= n; ++r) {
        std::string text;
        // The mix covers references a little above the formula, ranges whose ends may come in
        // either order, absolute rows, the formula's own row, and rows up to 600 below.
        switch (rnd(5)) {
        case 0:
            text = "A" + std::to_string(std::max(1, r - 1 - rnd(40)));
            break;
        case 1:
            text = "SUM(A" + std::to_string(1 + rnd(n)) + ":A" + std::to_string(1 + rnd(n)) + ")";
            break;
        case 2:
            text = "$A$" + std::to_string(1 + rnd(n));
            break;
        case 3:
            text = "A" + std::to_string(r) + "*2"; // same row: never changes
            break;
        default:
            text = "A" + std::to_string(std::min(n, r + 1 + rnd(600)));
            break;
        }
        auto f = Formula::parse(text, r, 2);
        s.setFormula(r, 2, f, Value::fromNumber(0));
        model.push_back({r, "S", f});
        s.setValue(r, 1, Value::fromNumber(r));
        // Every tenth row is also referenced from the other sheet, whose own rows never move, so
        // only the text of those formulas can change.
        if (r % 10 == 0) {
            auto g = Formula::parse("S!A" + std::to_string(r), r / 10, 1);
            o.setFormula(r / 10, 1, g, Value::fromNumber(0));
            model.push_back({r / 10, "Other", g});
        }
    }
    for (int k = 0; k < 300; ++k) {
        // After k deletions n - k rows are left, so d always hits a row that still exists.
        int d = 1 + rnd(n - k);
        s.deleteRow(d);
        std::vector<Model> next;
        for (auto& m : model) {
            if (m.sheet == "S" && m.row == d) {
                continue;
            }
            // The formula has to be updated with its row before the deletion, so the row number is
            // lowered only afterwards. A null result leaves the formula as it was.
            if (auto moved = m.formula->afterRowDeleted(m.sheet, m.row, "S", d)) {
                m.formula = moved;
            }
            if (m.sheet == "S" && m.row > d) {
                --m.row;
            }
            next.push_back(m);
        }
        model = std::move(next);
    }
    for (const auto& m : model) {
        Worksheet& sheet = m.sheet == "S" ? s : o;
        int col = m.sheet == "S" ? 2 : 1;
        ASSERT_NE(sheet.cell(m.row, col), nullptr);
        // Compares the written form at the current row, so both sides must agree on relative and
        // absolute parts alike.
        ASSERT_EQ(sheet.cell(m.row, col)->formula->toA1(m.row, col), m.formula->toA1(m.row, col))
            << m.sheet << " row " << m.row;
    }
}

} // namespace

namespace {

// One formula far from what it refers to, in a sheet of several storage chunks; deletions at the edges.
TEST(SheetRowsTest, DeletionsAtTheEdgesOfWhatAFormulaSpans) {
    struct Case {
        int host;
        const char* text;
        int deleted;
        const char* expected; // read at the host's new place
    };
    const std::vector<Case> cases = {
        {2000, "A700", 700, "#REF!"},
        {2000, "A700", 699, "A699"},
        {2000, "A700", 701, "A700"},
        {2000, "A700", 2001, "A700"},
        {700, "A2000", 2000, "#REF!"},
        {700, "A2000", 1999, "A1999"},
        {700, "A2000", 699, "A1999"},
        {10, "$A$700", 700, "#REF!"},
        {10, "$A$700", 699, "$A$699"},
        {10, "$A$700", 701, "$A$700"},
        {2500, "SUM($A$1:A2500)", 1, "SUM($A$1:A2499)"},
        {2500, "SUM($A$1:A2500)", 2, "SUM($A$1:A2499)"},
    };
    // A new workbook for each case keeps one deletion from shifting the rows of the next.
    for (const auto& c : cases) {
        auto book = makeWorkbook({{"S", {}}});
        Worksheet& s = book->worksheets().item(1);
        for (int r = 1; r <= 3000; ++r) {
            s.setValue(r, 1, Value::fromNumber(r));
        }
        s.setFormula(c.host, 2, Formula::parse(c.text, c.host, 2), Value::fromNumber(0));
        s.deleteRow(c.deleted);
        // The formula itself moves up when the deleted row is above it: host 2000 with row 700
        // deleted is read at 1999, with row 2001 deleted still at 2000.
        int host = c.host > c.deleted ? c.host - 1 : c.host;
        EXPECT_EQ(describeCell(s, host, 2), std::string("=") + c.expected + "|0") << c.text << " del " << c.deleted;
    }
}

} // namespace

namespace {

// A loader may hand a row's cells in any order, twice for one column, or outside the span it names.
TEST(SheetRowsTest, StoredRowsStaySortedWhateverTheyAreGiven) {
    auto book = makeWorkbook({{"S", {{"old", "old", "old", "old", "old"}}}});
    Worksheet& s = book->worksheets().item(1);
    auto cell = [](int col, double v) {
        Cell c;
        c.col = static_cast<uint16_t>(col);
        c.kind = CellKind::Number;
        c.number = v;
        return c;
    };
    // Replaces columns 2 to 4 of row 1. Column 3 gets no cell and is emptied, the second cell for
    // column 4 wins, the one for column 5 replaces the old value outside the span, and column 0 is
    // dropped.
    s.data().replaceSpan(1, 2, 4, {cell(4, 4), cell(2, 2), cell(4, 44), cell(5, 5), cell(0, 9)});
    EXPECT_EQ(sheetGrid(s), (Grid{{"old", "2", "", "44", "5"}}));
    // Column 3 is empty, so the jump from column 1 stops at 2, which needs the cells in column
    // order.
    EXPECT_EQ(s.cells(1, 1).end(XlDirection::ToRight).column(), 2);
}

} // namespace
