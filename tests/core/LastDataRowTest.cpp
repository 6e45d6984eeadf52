/*
 * Checks how a row limit is picked from a path and how three measures find the last data row of a
 * sheet. fillColumn builds the sheets, and a table runs all three measures on each, since they
 * agree on plain data and part on a few odd shapes. The limit is handed in separately, so a sheet
 * can be probed from either row limit. A last test looks at the column ends that the chaining
 * measure returns beside its row.
 */
#include "core/LastDataRow.h"

#include "spreadsheet/Formula.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using spreadsheet::Value;
using spreadsheet::Worksheet;

// Both ends are included, and each cell holds its own row number; a from greater than to writes
// nothing.
void fillColumn(Worksheet& sheet, int col, int from, int to) {
    for (int r = from; r <= to; ++r)
        sheet.setValue(r, col, Value::fromNumber(r));
}

// The larger limit needs ".xlsx" or ".XLSX" somewhere in the path, in just those two spellings.
// The last case has it only in a folder name and still gets 1048576, though the file itself is an
// .xls.
TEST(RowLimit, ChosenByTheTextOfThePath) {
    const struct {
        const char* path;
        int64_t limit;
    } cases[] = {
        {"/d/book.xlsx", 1048576}, {"/d/book.XLSX", 1048576}, {"/d/book.Xlsx", 65536},
        {"/d/book.xlsm", 65536},   {"/d/book.csv", 65536},    {"/d/a.xlsx.old/b.xls", 1048576},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::rowLimit(c.path), c.limit) << c.path;
        EXPECT_EQ(std::string(core::rowLimitText(c.path)), std::to_string(c.limit)) << c.path;
    }
}

struct RuleCase {
    const char* name;
    std::function<void(Worksheet&)> fill;
    int64_t limit;
    int64_t plain;
    int64_t chaining;
    int64_t scan;
};

// The three rules side by side on the sheets that tell them apart.
TEST(LastDataRowRules, TableOfSheets) {
    // Column K is the eleventh column, outside the ten whose ends are measured. With K alone
    // filled down to row 3 the chaining rule still gives 3, but down to row 4 it gives 1. Rows 5
    // to 7 also give 1, so it is the last used row that counts there and not the number of used
    // rows.
    const std::vector<RuleCase> cases = {
        {"empty sheet", [](Worksheet&) {}, 1048576, 1, 1, 1},
        {"only column K, 3 rows", [](Worksheet& s) { fillColumn(s, 11, 1, 3); }, 1048576, 1, 3, 1},
        {"only column K, 4 rows", [](Worksheet& s) { fillColumn(s, 11, 1, 4); }, 1048576, 1, 1, 1},
        // The used range's last row counts, so a used range that begins below row 1 loses no rows at the bottom.
        {"used range rows 3 to 20", [](Worksheet& s) { fillColumn(s, 1, 3, 20); }, 1048576, 20, 20, 20},
        {"only column K, rows 5 to 7", [](Worksheet& s) { fillColumn(s, 11, 5, 7); }, 1048576, 1, 1, 1},
        {"used range rows 4 to 20", [](Worksheet& s) { fillColumn(s, 2, 4, 20); }, 1048576, 20, 20, 20},
        {"A ends at 50, B at 40",
         [](Worksheet& s) {
             fillColumn(s, 1, 1, 50);
             fillColumn(s, 2, 1, 40);
         },
         1048576, 50, 50, 50},
        // Excel's upward move from a filled probe cell stops at the top of the unbroken run.
        {"unbroken run down to the probe row", [](Worksheet& s) { fillColumn(s, 1, 65530, 65536); }, 65536, 65530,
         65530, 65530},
        {"formulas showing the empty text below the data",
         [](Worksheet& s) {
             // The formulas in rows 11 to 15 show nothing yet fill their cells, so the two
             // column-end rules answer 15 while the scan stops at the last visible value, row 10.
             fillColumn(s, 1, 1, 10);
             for (int r = 11; r <= 15; ++r)
                 s.setFormula(r, 1, spreadsheet::Formula::parse("IF(1,\"\",1)", r, 1), Value::fromText(""));
         },
         1048576, 15, 15, 10},
        {"scan takes the greatest of columns A to E only",
         [](Worksheet& s) {
             fillColumn(s, 1, 1, 5);
             fillColumn(s, 5, 1, 30);
             fillColumn(s, 6, 1, 90);
         },
         1048576, 90, 90, 30},
        // A book.Xlsx or csv path probes from row 65536; rows below the probe row are still measured, not lost.
        {"data running on below the probe row", [](Worksheet& s) { fillColumn(s, 1, 1, 70000); }, 65536, 70000, 70000,
         70000},
        // End rows beyond the 16-bit range are kept whole.
        {"rows beyond 32767", [](Worksheet& s) { fillColumn(s, 3, 40000, 40010); }, 1048576, 40010, 40010, 40010},
    };
    for (const RuleCase& c : cases) {
        // A new workbook for each case keeps the used range of one sheet out of the next.
        auto book = spreadsheet::Workbook::createNew("t.xlsx", 1);
        Worksheet& sheet = book->worksheets().item(1);
        c.fill(sheet);
        EXPECT_EQ(core::lastRowFromColumnEnds(sheet, c.limit), c.plain) << c.name;
        const core::ChainRowMeasure m = core::lastRowFromColumnEndsChaining(sheet, c.limit);
        EXPECT_EQ(m.rows, c.chaining) << c.name;
        EXPECT_EQ(m.columnEnds.size(), 10u) << c.name;
        EXPECT_EQ(core::lastRowFromColumnScan(sheet, c.limit), c.scan) << c.name;
    }
}

TEST(LastDataRowRules, ChainingFormKeepsTheColumnEnds) {
    auto book = spreadsheet::Workbook::createNew("t.xlsx", 1);
    Worksheet& sheet = book->worksheets().item(1);
    fillColumn(sheet, 1, 1, 7);
    fillColumn(sheet, 10, 1, 70000);
    const core::ChainRowMeasure m = core::lastRowFromColumnEndsChaining(sheet, 1048576);
    // An empty column counts as ending at row 1, not 0, so the eight columns between A and J give
    // 1 each.
    EXPECT_EQ(m.columnEnds, (std::vector<int64_t>{7, 1, 1, 1, 1, 1, 1, 1, 1, 70000}));
    EXPECT_EQ(m.columnMaximum, 70000);
    EXPECT_EQ(m.rows, 70000);
}

} // namespace
