#include "sources/FileIntake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace sources;

TEST(FileIntakeTest, SplitsTheOpenDialogText) {
    struct Case {
        std::string text;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"/in/a.xls", {"/in/a.xls"}},
        {"/a.xls", {"/a.xls"}},
        {std::string("/in\0a.xls\0b.xlsx", 16), {"/in/a.xls", "/in/b.xlsx"}},
        {std::string("/\0a.xls\0b.xls", 13), {"/a.xls", "/b.xls"}},
        {std::string("/in/\0a.xls\0b.xls", 16), {"/in/a.xls", "/in/b.xls"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitOpenDialogText(c.text), c.paths) << c.text;
}

TEST(FileIntakeTest, StripNullsCutsAtTheFirstNul) {
    struct Case {
        std::string in, out;
    };
    for (const auto& c : std::vector<Case>{{std::string("ab\0cd\0", 6), "ab"}, {"abc", "abc"}, {"", ""}}) {
        std::string text = c.in;
        EXPECT_EQ(stripNulls(text), c.out);
        EXPECT_EQ(text, c.out);
    }
}

TEST(FileIntakeTest, FolderTestLooksAtThePathText) {
    struct Case {
        const char* path;
        bool folder;
    };
    for (const auto& c : std::vector<Case>{{"/d/a.xls", false},
                                           {"/d/b.csv", false},
                                           {"/d/c.xlsx", true},
                                           {"/d/data.bak", false},
                                           {"/d/in", true},
                                           {"/", true},
                                           {"/ab", true}})
        EXPECT_EQ(looksLikeFolder(c.path), c.folder) << c.path;
}

class FolderSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("sw_search_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "sub" / "deep");
        fs::create_directories(m_root / "old.xls");
        for (const char* f : {"a.xls", "b.XLSX", "c.csv", "notes.txt", "sub/d.xls", "sub/deep/e.CSV"})
            std::ofstream(m_root / f) << "x";
    }
    void TearDown() override { fs::remove_all(m_root); }
    std::string root() const { return m_root.string(); }
    fs::path m_root;
};

std::vector<std::string> rowPaths(const FileList& list) {
    std::vector<std::string> out;
    for (const auto& r : list.rows())
        out.push_back(r.path);
    return out;
}

// "*.xls" also finds .xlsx files; a subfolder named like a match is added as a row; the trailing separator is added.
TEST_F(FolderSearchTest, FindsMatchesInTheWholeTree) {
    FileList list;
    std::string folder = root();
    int files = 0, folders = 0;
    findFilesApi(list, folder, "*.xls", files, folders);
    EXPECT_EQ(folder, root() + "/");
    const std::string r = root() + "/";
    EXPECT_EQ(rowPaths(list), (std::vector<std::string>{r + "a.xls", r + "b.XLSX", r + "old.xls", r + "sub/d.xls"}));
    EXPECT_EQ(files, 4);
    EXPECT_EQ(folders, 3);

    FileList again;
    std::string withSeparator = root() + "/";
    findFilesApi(again, withSeparator, "*.xls", files, folders);
    EXPECT_EQ(rowPaths(again), rowPaths(list));
}

TEST_F(FolderSearchTest, SameFolderTwiceListsEveryFileTwice) {
    FileList list;
    searchSpreadsheetFiles(list, root());
    const size_t once = list.size();
    EXPECT_EQ(once, 6u); // a.xls b.XLSX c.csv old.xls sub/d.xls sub/deep/e.CSV
    searchSpreadsheetFiles(list, root());
    EXPECT_EQ(list.size(), 2 * once);
}

TEST_F(FolderSearchTest, ALinkLoopEnds) {
    fs::create_directory_symlink(m_root, m_root / "sub" / "loop");
    FileList list;
    searchSpreadsheetFiles(list, root());
    EXPECT_EQ(list.size(), 6u);
}

TEST_F(FolderSearchTest, MissingFolderAddsNothing) {
    FileList list;
    searchSpreadsheetFiles(list, root() + "/none");
    EXPECT_TRUE(list.empty());
}

// A dropped folder keeps its own row and gains its files; a dropped .xlsx file counts as a folder and finds nothing.
TEST_F(FolderSearchTest, DroppedFolderAndFile) {
    FileList list;
    const std::string xlsx = root() + "/b.XLSX";
    addDroppedPaths(list, {root() + "/sub", xlsx});
    const std::string s = root() + "/sub";
    EXPECT_EQ(rowPaths(list), (std::vector<std::string>{xlsx, s, s + "/d.xls", s + "/deep/e.CSV"}));
}
