#include "platform/DataAccess.h"

#include "spreadsheet/Error.h"
#include "tests/sources/MinimalXlsx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace platform::dataaccess;

namespace {
const std::string kAce = "provider=Microsoft.ACE.Oledb.12.0;Data Source=";
const std::string kAceTail = ";Extended Properties=\"Excel 12.0;HDR=YES\";";
const std::string kJet = "Provider=Microsoft.Jet.Oledb.4.0;Extended Properties='Excel 8.0;HDR=YES';Data Source=";
} // namespace

TEST(DataAccessTest, SheetTableNamesQuoteAsTheProvidersDo) {
    struct Case {
        const char* sheet;
        const char* table;
    };
    for (const auto& c : std::vector<Case>{{"Sheet1", "Sheet1$"},
                                           {"A_B", "A_B$"},
                                           {"Q1 Sales", "'Q1 Sales$'"},
                                           {"Bob's", "'Bob''s$'"},
                                           {"2024", "'2024$'"},
                                           {"1st", "'1st$'"},
                                           {"A-B", "'A-B$'"},
                                           {"A$B", "'A$B$'"},
                                           {"工作表1", "工作表1$"}})
        EXPECT_EQ(sheetTableName(c.sheet), c.table) << c.sheet;
}

// Sheet-scoped names follow their sheet (built-in prefix removed, quoted with it), workbook names stand alone, and
// the whole catalogue is ordered by name without regard to case.
TEST(DataAccessTest, TablesOfAnOutlineInTheProvidersOrder) {
    spreadsheet::WorkbookOutline outline;
    outline.format = spreadsheet::FileFormat::Xlsx;
    outline.sheets = {"Zeta", "alpha", "Q1 Sales", "Beta"};
    outline.names = {{"_xlnm.Print_Titles", 0}, {"_xlnm._FilterDatabase", 2}, {"rates", -1}, {"Local", 3}};
    EXPECT_EQ(tableNames(outline),
              (std::vector<std::string>{"'Q1 Sales$'", "'Q1 Sales$_FilterDatabase'", "alpha$", "Beta$", "Beta$Local",
                                        "rates", "Zeta$", "Zeta$Print_Titles"}));
}

TEST(DataAccessTest, ParsesBothConnectionTexts) {
    const auto ace = parseConnectionText(kAce + "/d/a;b.xlsx" + kAceTail);
    EXPECT_EQ(ace.provider, "Microsoft.ACE.Oledb.12.0");
    EXPECT_EQ(ace.dataSource, "/d/a;b.xlsx");
    EXPECT_EQ(ace.extendedProperties, "Excel 12.0;HDR=YES");
    const auto jet = parseConnectionText(kJet + "/d/x;y.xls");
    EXPECT_EQ(jet.provider, "Microsoft.Jet.Oledb.4.0");
    EXPECT_EQ(jet.dataSource, "/d/x;y.xls");
    EXPECT_EQ(jet.extendedProperties, "Excel 8.0;HDR=YES");
}

class DataAccessFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("sw_dataaccess_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string openFailure(const std::string& text) {
        Connection connection;
        try {
            connection.open(text);
        } catch (const spreadsheet::Error& e) {
            EXPECT_FALSE(connection.isOpen());
            return e.what();
        }
        return "opened";
    }
    fs::path m_dir;
};

// Jet reads only xls content: a zip package or a text file is not in its format, whatever the name says; ACE
// does not read text either.
TEST_F(DataAccessFileTest, ProvidersRefuseContentTheyCannotRead) {
    const std::string zip = write("a.xls", std::string("PK\x03\x04", 4) + std::string(40, '\0'));
    const std::string csv = write("b.csv", "a,b\n1,2\n");
    const std::string empty = write("c.xlsx", "");
    EXPECT_EQ(openFailure(kJet + zip), kNotExpectedFormat);
    EXPECT_EQ(openFailure(kJet + csv), kNotExpectedFormat);
    EXPECT_EQ(openFailure(kAce + csv + kAceTail), kNotExpectedFormat);
    EXPECT_EQ(openFailure(kAce + empty + kAceTail), kNotExpectedFormat);
    EXPECT_NE(openFailure(kJet + (m_dir / "missing.xls").string()), "opened");
    EXPECT_NE(openFailure("Provider=Other.1;Data Source=" + csv), "opened");
    EXPECT_NE(openFailure("Provider=Microsoft.Jet.Oledb.4.0;Extended Properties='Excel 12.0';Data Source=" + zip),
              "opened");
}

// A name that matches the search but is no regular file (a pipe, a folder) fails at once: opening a pipe must not
// wait for a writer.
TEST_F(DataAccessFileTest, NoRegularFileFailsWithoutWaiting) {
    const std::string pipe = (m_dir / "pipe.xls").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = (m_dir / "old.xls").string();
    fs::create_directories(folder);
    for (const std::string& path : {pipe, folder}) {
        EXPECT_NE(openFailure(kJet + path), "opened") << path;
        EXPECT_NE(openFailure(kAce + path + kAceTail), "opened") << path;
    }
}

TEST(DataAccessTest, CatalogWithoutAnOpenConnectionFails) {
    Catalog catalog;
    EXPECT_THROW(catalog.tables(), spreadsheet::Error);
    Connection closed;
    catalog.setActiveConnection(closed);
    EXPECT_THROW(catalog.tables(), spreadsheet::Error);
}

// The ACE text reads an xlsx package's outline; the catalogue lists sheets and names in the providers' order.
TEST_F(DataAccessFileTest, AceReadsTheTablesOfAnXlsxPackage) {
    const std::string book = (m_dir / "b.xlsx").string();
    testxlsx::writeXlsx(book, {"Sheet1", "Q1 Sales", "2024"},
                        {{"_xlnm.Print_Titles", 0, "Sheet1!$1:$1"}, {"Rates", -1, "Sheet1!$A$1"}});
    Connection connection;
    connection.open(kAce + book + kAceTail);
    Catalog catalog;
    catalog.setActiveConnection(connection);
    std::vector<std::string> names;
    for (const auto& table : catalog.tables())
        names.push_back(table.name);
    EXPECT_EQ(names, (std::vector<std::string>{"'2024$'", "'Q1 Sales$'", "Rates", "Sheet1$", "Sheet1$Print_Titles"}));
    // The same package named .xls still fails with the Jet text.
    const std::string renamed = (m_dir / "b.xls").string();
    fs::copy_file(book, renamed);
    EXPECT_EQ(openFailure(kJet + renamed), kNotExpectedFormat);
}
