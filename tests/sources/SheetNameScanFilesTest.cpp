#include "sources/SheetNameScan.h"

#include "tests/sources/MinimalXlsx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The scan over real files, read by the engine and the data-access stand-in.
class ScanFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("sw_scanfiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const char* old = std::getenv("HOME");
        m_oldHome = old ? old : "";
        setenv("HOME", m_dir.c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", m_oldHome.c_str(), 1);
        fs::remove_all(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
    std::string m_oldHome;
};

TEST_F(ScanFilesTest, FirstFileInWorkbookOrderThenTrueNamesOfLaterFiles) {
    testxlsx::writeXlsx(path("a.xlsx"), {"Sheet3", "Sheet1", "Sheet2"});
    testxlsx::writeXlsx(path("b.xlsx"), {"Q1 Sales", "A_B", "Bob's", "Sheet1"},
                        {{"_xlnm.Print_Titles", 0, "'Q1 Sales'!$1:$1"}, {"Rates", -1, "'Q1 Sales'!$A$1"}});
    std::ofstream(path("c.csv")) << "x,y\n1,2\n";
    sources::FileList list;
    for (const char* name : {"b.xlsx", "c.csv", "a.xlsx", "notes.txt"})
        list.insertSorted(path(name));

    const auto result = sources::mmmfile(list, sources::engineReaders());
    EXPECT_EQ(result.sheetNames, (std::vector<std::string>{"Sheet3", "Sheet1", "Sheet2", "Bob's", "Q1 Sales", "A_B"}));
    EXPECT_EQ(list.size(), 3u); // the csv row stays, the txt row goes
    EXPECT_EQ(result.fileCountText, "共选择-3-文件");
}

// A csv file in row 0 gives its one sheet through the spreadsheet pass; the data-access pass cannot read it.
TEST_F(ScanFilesTest, CsvFirstGivesItsSheetName) {
    std::ofstream(path("Monthly.csv")) << "x,y\n1,2\n";
    sources::FileList list;
    list.insertSorted(path("Monthly.csv"));
    const auto result = sources::mmmfile(list, sources::engineReaders());
    EXPECT_EQ(result.sheetNames, std::vector<std::string>{"Monthly"});
}
