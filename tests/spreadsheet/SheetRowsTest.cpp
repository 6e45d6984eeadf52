#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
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
    s.rows(2).deleteRows();
    EXPECT_EQ(sheetGrid(s), (Grid{{"1"}, {"3"}, {"4"}}));
    EXPECT_EQ(s.rowHeight(1), kDefaultRowHeight);
    EXPECT_EQ(s.rowHeight(2), 25);
    EXPECT_EQ(s.rowHeight(3), 33);
    EXPECT_EQ(s.rowHeight(4), kDefaultRowHeight);
    EXPECT_EQ(s.rows(3).height(), 33);
    EXPECT_EQ(s.range("A1:A3").height(), kDefaultRowHeight + 25 + 33);
}

TEST(SheetRowsTest, DeleteMovesMergedRanges) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    s.addMergedRange({1, 1, 2, 2}); // above: stays
    s.addMergedRange({4, 1, 6, 3}); // contains row 5: shrinks
    s.addMergedRange({5, 5, 5, 7}); // only row 5: goes
    s.addMergedRange({8, 1, 9, 1}); // below: moves up
    s.addMergedRange({5, 9, 6, 9}); // two rows, one deleted: a single cell is no merge
    s.deleteRow(5);
    EXPECT_EQ(s.mergedRanges(), (std::vector<CellRect>{{1, 1, 2, 2}, {4, 1, 5, 3}, {7, 1, 8, 1}}));
}

TEST(SheetRowsTest, DeleteUpdatesFormulasHereAndOnOtherSheets) {
    auto book = makeWorkbook({{"S",
                               {{"1", "=A3|3"},
                                {"2", "=SUM(A1:A4)|10"},
                                {"3", "=A2*2|4"},
                                {"4", "=$A$4+B4|4"},
                                {"", "=A5+A4|4"}}},
                              {"Other", {{"=S!A4+S!A2|6"}}}});
    book->names().add({"Block", "S!$A$3:$B$5", nullptr, false});
    Worksheet& s = book->worksheets().item(1);
    s.deleteRow(2);
    EXPECT_EQ(sheetGrid(s), (Grid{{"1", "=A2|3"},
                                  {"3", "=#REF!*2|4"},
                                  {"4", "=$A$3+B3|4"},
                                  {"", "=A4+A3|4"}}));
    EXPECT_EQ(describeCell(book->worksheets().item(2), 1, 1), "=S!A3+S!#REF!|6");
    EXPECT_EQ(book->names().item(1).refersTo, "S!$A$2:$B$4");
}

TEST(SheetRowsTest, DeleteOfManyRowsAtOnce) {
    auto book = makeWorkbook({{"S", {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"=A5+A1|6"}}}});
    Worksheet& s = book->worksheets().item(1);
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
    for (int r = n; r >= 1; --r) {
        if (r % 3 == 0) {
            s.deleteRow(r);
        }
    }
    ASSERT_EQ(s.cellCount(), static_cast<size_t>(2 * (n - n / 3)));
    int expected = 1;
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
    s.setValue(kMaxRows, kMaxColumns, Value::fromNumber(1));
    s.setValue(1, 1, Value::fromNumber(1));
    EXPECT_EQ(s.cellCount(), 2u);
    EXPECT_EQ(s.usedRange().address(), "$1:$1048576"); // the whole sheet reads as its rows
    s.cells().clear();
    EXPECT_EQ(s.cellCount(), 0u);
    EXPECT_EQ(s.usedRange().address(), "$A$1");
}

TEST(SheetRowsTest, AutoFitTakesTheWidestShownText) {
    auto book = makeWorkbook({{"S", {{"abc", "", "1234.5", "合并表"}, {"abcdefghij", "", "1"}}}});
    Worksheet& s = book->worksheets().item(1);
    s.setColumnWidth(2, 30);
    CellStyle money;
    money.numberFormat = "#,##0.00";
    s.setStyle(1, 3, book->styles().addStyle(money));
    s.setValue(3, 5, Value::fromText(std::string(400, 'w')));
    s.setValue(4, 6, Value::fromText("a very long merged title"));
    s.addMergedRange({4, 6, 4, 8});
    s.columns("A:Z").autoFitColumns();
    EXPECT_NEAR(s.columnWidth(1), 10.71, 0.01);
    EXPECT_EQ(s.columnWidth(2), 30); // no content: width kept
    EXPECT_NEAR(s.columnWidth(3), 8.71, 0.01); // "1,234.50"
    EXPECT_NEAR(s.columnWidth(4), 6.71, 0.01); // three CJK characters count two each
    EXPECT_EQ(s.columnWidth(5), 255);
    EXPECT_EQ(s.columnWidth(6), kDefaultColumnWidth); // merged cells are ignored
}

} // namespace
