#include "platform/FileSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::findEntries;
using platform::findInTree;
using platform::matchesPattern;

TEST(FileSearchTest, WildcardsFollowTheSystemRules) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const std::vector<Case> cases = {
        // "*.xls": the three-letter extension also takes longer extensions that begin with it (short names).
        {"a.xls", "*.xls", true},
        {"b.XLS", "*.xls", true},
        {"c.xlsx", "*.xls", true},
        {"d.xlsm", "*.xls", true},
        {"e.xl", "*.xls", false},
        {"f.xls.bak", "*.xls", false},
        {"xls", "*.xls", false},
        {".xls", "*.xls", true},
        {"a.csv", "*.csv", true},
        {"B.CSV", "*.csv", true},
        {"c.csvx", "*.csv", true},
        {"d.txt", "*.csv", false},
        {"d.csv.txt", "*.csv", false},
        {"a1.xls", "a?.xls", true},
        // '?' takes one character, or none before a dot or at the end of the name.
        {"a.xls", "a?.xls", true},
        {"a12.xls", "a??.xls", true},
        {"a123.xls", "a??.xls", false},
        {"a", "a?", true},
        {"a.b", "a?b", false},
        {"ab1.xls", "a?.xls", false},
        {"a.b.xls", "*.xls", true},
        {"noext", "*.", true},
        {"a.txt", "*.", false},
        {"a.txt", "a.*", true},
        {"a1.xlsx", "a?.xls", true},
        {"a.xlw", "*.xl?", true},
        {"a.xlsx", "*.xl?", true},
        {"a.x", "*.xl?", false},
        {"表一.xls", "??.xls", true},
        {"表一.xls", "?.xls", false},
        {"noext", "*.*", true},
        {"a.xlsx", "*.xlsx", true},
        {"a.xlsxy", "*.xlsx", false},
        {"anything", "*", true},
        {"", "*", true},
        {"abc", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileSearchTest, PathologicalPatternsEndQuickly) {
    const std::string name(2000, 'a');
    EXPECT_FALSE(matchesPattern(name, std::string(50, '*') + "b"));
    EXPECT_TRUE(matchesPattern(std::string("\xff\xfe.xls", 6), "*.XLS"));
}

class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("sw_platform_search_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(m_root, ec);
    }
    void touch(const fs::path& relative) {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative) << "x";
    }
    std::string path(const std::string& relative) const { return (m_root / relative).string(); }

    fs::path m_root;
};

TEST_F(FolderTreeTest, EntriesAreListedByNameWithoutRegardToCase) {
    touch("b.xls");
    touch("A.xls");
    touch("c.XLSX");
    touch("d.txt");
    fs::create_directories(m_root / "Old.xls");
    const auto entries = findEntries(m_root.string(), "*.xls");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "A.xls");
    EXPECT_EQ(entries[1].name, "b.xls");
    EXPECT_EQ(entries[2].name, "c.XLSX");
    EXPECT_EQ(entries[3].name, "Old.xls");
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_TRUE(entries[3].isDirectory);
    EXPECT_TRUE(findEntries(path("missing"), "*").empty());
    EXPECT_TRUE(findEntries("", "*").empty());
}

// All matches of a folder come before its subfolders', and each subfolder is searched to its end before the next.
TEST_F(FolderTreeTest, TreeSearchIsDepthFirstAfterEachFoldersOwnMatches) {
    touch("z.xls");
    touch("b/2.xls");
    touch("b/deep/3.xlsx");
    touch("b/x.csv");
    touch("A/1.xls");
    touch("c/none.txt");
    touch("a.xls");
    fs::create_directories(m_root / "old.xls");
    touch("old.xls/inner.xls");
    const std::string r = m_root.string() + "/";
    const std::vector<std::string> expected = {
        r + "a.xls",         r + "old.xls",           r + "z.xls", r + "A/1.xls", r + "b/2.xls",
        r + "b/deep/3.xlsx", r + "old.xls/inner.xls",
    };
    EXPECT_EQ(findInTree(m_root.string(), "*.xls"), expected);
    EXPECT_EQ(findInTree(m_root.string() + "/", "*.xls"), expected);
    EXPECT_EQ(findInTree(m_root.string(), "*.csv"), std::vector<std::string>{r + "b/x.csv"});
}

TEST_F(FolderTreeTest, LoopsAndLockedFoldersEndTheSearch) {
    touch("a.xls");
    touch("sub/b.xls");
    fs::create_directory_symlink(m_root, m_root / "sub" / "back");
    touch("locked/hidden.xls");
    fs::permissions(m_root / "locked", fs::perms::none);
    const auto found = findInTree(m_root.string(), "*.xls");
    const std::string r = m_root.string() + "/";
    // Root can read every folder; another user finds nothing in the locked one.
    std::vector<std::string> expected = {r + "a.xls"};
    if (::geteuid() == 0)
        expected.push_back(r + "locked/hidden.xls");
    expected.push_back(r + "sub/b.xls");
    EXPECT_EQ(found, expected);
}
