/*
 * Checks how FileList orders, moves and ticks its rows through its public calls. The tests fill a
 * list with insertSorted, change it by row index and compare the paths in row order. A move can
 * leave the list out of sort order, and later inserts must still find a place among the rows as
 * they stand.
 */
#include "sources/FileList.h"

#include <gtest/gtest.h>

using sources::FileList;

namespace {
std::vector<std::string> paths(const FileList& list) {
    std::vector<std::string> out;
    for (const auto& r : list.rows())
        out.push_back(r.path);
    return out;
}
} // namespace

TEST(FileListTest, SortedInsertIgnoresCaseAndKeepsDuplicates) {
    FileList list;
    for (const char* p : {"/d/b.xls", "/d/A.xls", "/d/a.xls", "/d/C.csv", "/d/b.xls"})
        list.insertSorted(p);
    // A row that ties without regard to case goes after the equal rows already there: /d/A.xls
    // came in first, so /d/a.xls follows it.
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/d/A.xls", "/d/a.xls", "/d/b.xls", "/d/b.xls", "/d/C.csv"}));
}

TEST(FileListTest, InsertAfterMovesPlacesAmongRowsAsTheyStand) {
    FileList list;
    for (const char* p : {"/a", "/b", "/c"})
        list.insertSorted(p);
    ASSERT_EQ(list.moveDown(0), 1); // b a c
    list.insertSorted("/bb");
    EXPECT_EQ(list.row(list.size() - 1).path, "/c");
    EXPECT_EQ(list.size(), 4u);
}

// An unticked row that moves ends ticked; the row it passed keeps its own tick.
TEST(FileListTest, MovesTickTheMovedRowOnly) {
    FileList list;
    for (const char* p : {"/a", "/b", "/c"})
        list.insertSorted(p);
    list.setTicked(0, false);
    EXPECT_EQ(list.moveUp(2), 1);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/a", "/c", "/b"}));
    EXPECT_TRUE(list.row(1).ticked);
    // /b was not unticked by hand and a passed row keeps its tick, so this holds only because
    // inserted rows start unticked.
    EXPECT_FALSE(list.row(2).ticked);
    EXPECT_FALSE(list.row(0).ticked);
    EXPECT_EQ(list.moveDown(0), 1);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/c", "/a", "/b"}));
    EXPECT_TRUE(list.row(1).ticked);
    EXPECT_EQ(list.checkedCount(), 2u);
}

TEST(FileListTest, MovesAtTheEdgesOrWithoutRowChangeNothing) {
    FileList list;
    list.insertSorted("/a");
    list.insertSorted("/b");
    const auto before = list.rows();
    EXPECT_EQ(list.moveUp(0), -1);
    EXPECT_EQ(list.moveDown(1), -1);
    EXPECT_EQ(list.moveUp(-1), -1);
    EXPECT_EQ(list.moveDown(-1), -1);
    EXPECT_EQ(list.moveUp(5), -1);
    EXPECT_EQ(list.rows(), before);
}

TEST(FileListTest, HoldsMoreRowsThanSixteenBitsCount) {
    FileList list;
    // 40000 is above 32767, the largest signed 16-bit value. Starting at 100000 keeps six digits
    // in each name, so text order equals number order.
    for (int i = 0; i < 40000; ++i)
        list.insertSorted("/f/" + std::to_string(100000 + i) + ".xls");
    list.tickAll();
    EXPECT_EQ(list.size(), 40000u);
    EXPECT_EQ(list.checkedCount(), 40000u);
}

// The batch insert gives the rows that inserting one path after another gives, on sorted and on moved lists.
TEST(FileListTest, BatchInsertEqualsSingleInserts) {
    const std::vector<std::string> batch = {"/d/b.xls", "/d/A.xls", "/d/a.xls", "/d/c.csv", "/d/B.xls", "/d/0.xls"};
    for (bool moved : {false, true}) {
        FileList single;
        for (const char* p : {"/d/a.XLS", "/d/b.xls", "/d/z.csv"})
            single.insertSorted(p);
        // The move gives b.xls, a.XLS, z.csv, which is no longer sorted. The copy is taken after
        // it, so both lists start equal.
        if (moved)
            single.moveDown(0);
        FileList batched = single;
        for (const auto& p : batch)
            single.insertSorted(p);
        batched.insertAllSorted(batch);
        EXPECT_EQ(batched.rows(), single.rows()) << (moved ? "moved" : "sorted");
    }
}
