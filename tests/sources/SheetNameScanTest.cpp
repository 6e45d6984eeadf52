/*
 * Tests how the scan picks a connection text, how it turns catalogue table names into sheet names,
 * and how mmmfile joins both for a list of files. The scan tests fill m_sheets and m_tables, pass
 * readers over them to mmmfile, and check the names, the reads made and the rows left in the list.
 * No real workbook is opened. HOME points to a temporary folder because the scan creates its QLX
 * folders there.
 */
#include "sources/SheetNameScan.h"

#include "spreadsheet/Error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace sources;

TEST(SheetNameScanTest, ConnectionTextsToTheLetter) {
    EXPECT_EQ(connectionTextFor("/d/a.XLSX"),
              "provider=Microsoft.ACE.Oledb.12.0;Data Source=/d/a.XLSX;Extended Properties=\"Excel 12.0;HDR=YES\";");
    EXPECT_EQ(connectionTextFor("/d/a.xlsx"), aceConnectionText("/d/a.xlsx"));
    // The ending decides, and only in the two spellings .xlsx and .XLSX. /d/a.Xlsx therefore gets
    // the Jet text, and so does /d/x.xlsx/b.xlsm, where .xlsx is only part of a folder name.
    for (const char* path : {"/d/a.xls", "/d/a.csv", "/d/a.Xlsx", "/d/x.xlsx/b.xlsm"})
        EXPECT_EQ(connectionTextFor(path),
                  std::string("Provider=Microsoft.Jet.Oledb.4.0;Extended Properties='Excel 8.0;HDR=YES';Data Source=") +
                      path)
            << path;
}

TEST(SheetNameScanTest, SheetNameOfTable) {
    struct Case {
        const char* table;
        std::optional<std::string> sheet;
    };
    // A table is a sheet when its name, without outer quotes, ends in "$" and has something before
    // it. Only that last "$" is cut, so 'A$B$' gives A$B, and a doubled quote becomes a single
    // one. Text after the "$", as in Sheet1$Print_Titles, marks a defined name and gives nullopt.
    const std::vector<Case> cases = {
        {"Sheet1$", "Sheet1"},
        {"A_B$", "A_B"},
        {"'Q1 Sales$'", "Q1 Sales"},
        {"'Bob''s$'", "Bob's"},
        {"'2024$'", "2024"},
        {"'A$B$'", "A$B"},
        {"norvikzhan$", "norvikzhan"},
        {"Sheet1$Print_Titles", std::nullopt},
        {"'Q1 Sales$Print_Titles'", std::nullopt},
        {"Total", std::nullopt},
        {"$", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheetNameOfTable(c.table), c.sheet) << c.table;
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::temp_directory_path() /
                 ("sw_scan_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_home);
        fs::create_directories(m_home);
        const char* old = std::getenv("HOME");
        // getenv gives null when HOME is unset, which std::string cannot take. The value is copied
        // before setenv, which may change the storage that old points to.
        m_oldHome = old ? old : "";
        setenv("HOME", m_home.c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", m_oldHome.c_str(), 1);
        fs::remove_all(m_home);
    }

    // Readers over fixed tables; a path missing from a table fails as an unreadable file does.
    SheetNameReaders readers() {
        SheetNameReaders r;
        // The lambdas hold this and look at the maps only when called, so the readers must not
        // outlive the fixture.
        r.worksheetNames = [this](const std::string& path) {
            m_excelReads.push_back(path);
            auto it = m_sheets.find(path);
            if (it == m_sheets.end())
                throw spreadsheet::Error("cannot open " + path);
            return it->second;
        };
        r.tableNames = [this](const std::string& text) {
            m_connections.push_back(text);
            for (const auto& [path, tables] : m_tables) {
                // Finds the file by building the text for each known path and comparing whole
                // texts, so nothing has to be parsed. A wrong text from the scan matches no path
                // and fails like an unreadable file.
                if (text == connectionTextFor(path))
                    return tables;
            }
            throw spreadsheet::Error(std::string("External table is not in the expected format."));
        };
        return r;
    }

    FileList listOf(std::initializer_list<const char*> paths) {
        FileList list;
        for (const char* p : paths)
            list.insertSorted(p);
        return list;
    }

    fs::path m_home;
    std::string m_oldHome;
    // Sheet names by path in workbook order, as the spreadsheet reader gives them.
    std::map<std::string, std::vector<std::string>> m_sheets;
    // Raw table names by path in catalogue order, with their "$" and quotes.
    std::map<std::string, std::vector<std::string>> m_tables;
    // Paths asked for, in call order; a read that then fails is recorded too.
    std::vector<std::string> m_excelReads;
    std::vector<std::string> m_connections;
};

TEST_F(ScanTest, OneFileGivesItsSheetsInWorkbookOrder) {
    m_sheets["/d/a.xlsx"] = {"Sheet3", "Sheet1", "Sheet2"};
    m_tables["/d/a.xlsx"] = {"Sheet1$", "Sheet2$", "Sheet3$"};
    FileList list = listOf({"/d/a.xlsx"});
    const auto result = mmmfile(list, readers());
    // The workbook order wins over the catalogue order, and the table names add nothing that is
    // already there.
    EXPECT_EQ(result.sheetNames, (std::vector<std::string>{"Sheet3", "Sheet1", "Sheet2"}));
    EXPECT_EQ(result.fileCountText, "共选择-1-文件");
    EXPECT_TRUE(fs::is_directory(m_home / "QLX" / "TEMP"));
    EXPECT_TRUE(fs::is_directory(m_home / "QLX" / "OUT"));
}

// Names of later files come in file and catalogue order; defined names are skipped; whole-name tests keep Sheet1
// after Sheet10, true names with "_" and the name norvikzhan.
TEST_F(ScanTest, LaterFilesAddTheirTrueSheetNames) {
    m_sheets["/d/a.xls"] = {"Sheet10", "Data"};
    m_tables["/d/a.xls"] = {"Data$", "Sheet10$", "Sheet10$Print_Titles"};
    m_tables["/d/b.xls"] = {"'Q1 Sales$'", "A_B$", "data$", "Rates", "Sheet1$", "Sheet1$_FilterDatabase"};
    m_tables["/d/c.csv"] = {"'Bob''s$'", "A_B$", "norvikzhan$"};
    // The list sorts these, so /d/a.xls is row 0 and the only file read for its workbook order.
    FileList list = listOf({"/d/c.csv", "/d/b.xls", "/d/a.xls"});
    const auto result = mmmfile(list, readers());
    // From b.xls, "data" is added because it differs in case from "Data", while Rates has no "$"
    // and is skipped. From c.csv, A_B is already known, so only Bob's and norvikzhan follow.
    EXPECT_EQ(result.sheetNames, (std::vector<std::string>{"Sheet10", "Data", "Q1 Sales", "A_B", "data", "Sheet1",
                                                           "Bob's", "norvikzhan"}));
    EXPECT_EQ(m_excelReads, (std::vector<std::string>{"/d/a.xls"}));
    EXPECT_EQ(result.fileCountText, "共选择-3-文件");
}

// Rows without an exact-case extension text go (.Xls, a folder); .CSV and a folder holding ".xls" stay; all ticked.
TEST_F(ScanTest, FilterKeepsRowsWithAnExtensionText) {
    FileList list = listOf({"/d/a.Xls", "/d/b.CSV", "/d/folder", "/d/old.xls/inner", "/d/c.txt", "/d/e.XLS"});
    // Rows are unticked first, so the ticks found below must come from the scan.
    for (size_t i = 0; i < list.size(); ++i)
        list.setTicked(i, false);
    const auto result = mmmfile(list, readers());
    std::vector<std::string> kept;
    for (const auto& r : list.rows()) {
        kept.push_back(r.path);
        EXPECT_TRUE(r.ticked) << r.path;
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"/d/b.CSV", "/d/e.XLS", "/d/old.xls/inner"}));
    EXPECT_EQ(result.fileCountText, "共选择-3-文件");
}

// The first file cannot be opened: the scan goes on and the data-access names of every file still come.
TEST_F(ScanTest, UnreadableFilesCostOnlyTheirOwnNames) {
    m_tables["/d/a.xlsx"] = {"First$"};
    m_tables["/d/c.xls"] = {"Third$"};
    FileList list = listOf({"/d/a.xlsx", "/d/b.xls", "/d/c.xls"});
    const auto result = mmmfile(list, readers());
    EXPECT_EQ(result.sheetNames, (std::vector<std::string>{"First", "Third"}));
    // The three files are each tried through data access, also /d/b.xls, which has no tables here
    // and throws.
    EXPECT_EQ(m_connections.size(), 3u);
}

TEST_F(ScanTest, EmptyListGivesNoNamesAndCountZero) {
    FileList list;
    const auto result = mmmfile(list, readers());
    EXPECT_TRUE(result.sheetNames.empty());
    // Without a row 0 there is no first file to open.
    EXPECT_TRUE(m_excelReads.empty());
    EXPECT_EQ(result.fileCountText, "共选择-0-文件");
}
