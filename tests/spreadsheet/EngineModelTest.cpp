/*
 * Checks three in-memory tables of the engine, for interned strings, cell styles and column
 * properties, without touching a file. All three should hold equal content once, so the tests add
 * the same thing again and compare ids, or count the column runs left after an edit. Index 0 is
 * the default entry in both the string pool and the style table.
 */
#include "spreadsheet/Error.h"
#include "spreadsheet/StringPool.h"
#include "spreadsheet/Style.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

TEST(EngineModelTest, StringPoolKeepsOneIdPerText) {
    StringPool pool;
    EXPECT_EQ(pool.intern(""), 0u);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 5000; ++i) {
        ids.push_back(pool.intern("text " + std::to_string(i)));
    }
    // The second pass runs after all 5000 insertions, so growth of the pool may neither renumber
    // an entry nor lose its text.
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(pool.intern("text " + std::to_string(i)), ids[static_cast<size_t>(i)]);
        ASSERT_EQ(pool.get(ids[static_cast<size_t>(i)]), "text " + std::to_string(i));
    }
    EXPECT_EQ(pool.size(), 5001u);
    EXPECT_NE(pool.intern("Text 1"), pool.intern("text 1"));
}

TEST(EngineModelTest, StyleTableDeduplicatesAndImportsAcrossTables) {
    StyleTable a;
    EXPECT_EQ(a.addStyle(CellStyle{}), 0u);
    EXPECT_EQ(a.fill(1).pattern, "gray125");
    Font bold;
    bold.bold = true;
    CellStyle s;
    s.font = a.addFont(bold);
    s.numberFormat = "0.00";
    uint32_t si = a.addStyle(s);
    EXPECT_EQ(a.addStyle(s), si);
    EXPECT_TRUE(a.isFormatted(si));

    StyleTable b;
    Font other;
    other.name = "Arial";
    // A font of its own comes first, so font indexes need not agree between the tables and import
    // has to translate them.
    b.addFont(other);
    uint32_t imported = b.import(a, si);
    EXPECT_EQ(b.style(imported).numberFormat, "0.00");
    EXPECT_TRUE(b.font(b.style(imported).font).bold);
    EXPECT_EQ(b.import(a, si), imported);
    EXPECT_EQ(b.import(a, 999), 0u); // an index past the table falls back to the default

    // A copy owns its own indexes: adding to it leaves the original alone.
    StyleTable copy = a;
    CellStyle t;
    t.numberFormat = "@";
    uint32_t ti = copy.addStyle(t);
    EXPECT_EQ(copy.styleCount(), a.styleCount() + 1);
    EXPECT_EQ(a.addStyle(t), ti);
    EXPECT_EQ(a.style(ti).numberFormat, "@");
}

TEST(EngineModelTest, ColumnPropertiesAreKeptAsRuns) {
    auto book = testsupport::makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    ColumnInfo wide;
    wide.width = 20;
    wide.customWidth = true;
    s.setColumnInfo(1, kMaxColumns, wide); // a file may state every column
    s.setColumnWidth(5, 9);
    auto runs = s.columnRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].last, 4);
    EXPECT_EQ(runs[1].first, 5);
    EXPECT_EQ(runs[1].info.width, 9);
    EXPECT_EQ(runs[2].first, 6);
    EXPECT_EQ(runs[2].last, kMaxColumns);
    // Width 20 makes column 5 equal to its neighbours again, so 1-4, 5 and 6 onwards must fuse.
    s.setColumnWidth(5, 20);
    EXPECT_EQ(s.columnRuns().size(), 1u);
    EXPECT_EQ(s.columnWidth(kMaxColumns), 20);
    // Excel's widest column is 255 characters, so 300 is refused.
    EXPECT_THROW(s.setColumnWidth(1, 300), Error);
}

} // namespace
