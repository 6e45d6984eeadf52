/*
 * Writes small xls files from fixtures into a temporary folder, reads them back and compares
 * sheets, values, formulas and number formats with what went in. Fixture cells are addressed from
 * zero, while the worksheets that come back count rows and columns from one. Other tests damage
 * the bytes of a good file and expect an Error that names it, or call the helpers below the reader
 * directly: date text conversion, stream lookup and the directory walk of the compound file. Each
 * test that reads a fixture from disk has its own TempFolder, so none depends on another.
 */
#include "spreadsheet/xls/XlsReader.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/xls/CompoundFile.h"
#include "tests/spreadsheet/FileFormatsTestSupport.h"
#include "tests/spreadsheet/XlsFixtures.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using formatstest::TempFolder;
using formatstest::writeFile;
using testsupport::Grid;
using testsupport::numberFormatOf;
using testsupport::sheetGrid;
using xlsfixtures::XlsCell;
using K = xlsfixtures::XlsCell::Kind;

namespace {

std::vector<xlsfixtures::XlsSheet> sampleSheets() {
    // The second sheet lists its cells out of row order and the third has none, so neither sorted
    // input nor a filled sheet is taken for granted.
    return {{"First",
             {XlsCell::num(0, 0, 3.25), XlsCell::num(0, 1, 42, K::Rk), XlsCell::str(1, 0, "hello"),
              XlsCell::str(1, 1, "中文", K::Label), XlsCell::num(2, 0, 45000, K::Date),
              XlsCell::num(2, 1, 45000.5, K::DateTime), XlsCell::num(3, 0, 0.25, K::Time)}},
            {"第二", {XlsCell::str(4, 2, "x"), XlsCell::num(0, 0, -7, K::Rk)}},
            {"Empty", {}}};
}

TEST(XlsReaderTest, ReadsEverySheetWithItsValues) {
    TempFolder dir;
    writeFile(dir / "book.xls", xlsfixtures::xlsFile(sampleSheets()));
    auto book = xls::readXls(dir / "book.xls", "book.xls");
    EXPECT_EQ(book->name(), "book.xls");
    ASSERT_EQ(book->worksheets().count(), 3);
    EXPECT_EQ(book->worksheets().item(1).name(), "First");
    EXPECT_EQ(book->worksheets().item(2).name(), "第二");
    EXPECT_EQ(book->worksheets().item(3).name(), "Empty");
    // Compares addresses: the active sheet must be the very object in the collection, not an equal
    // one.
    EXPECT_EQ(&book->activeSheet(), &book->worksheets().item(1));

    const Worksheet& first = book->worksheets().item(1);
    // Dates and times arrive as plain serial numbers here; only the number formats checked below
    // tell 45000 as a date from 45000 as a number. The missing cell B4 shows as an empty string
    // because the grid is padded to a rectangle.
    EXPECT_EQ(sheetGrid(first), (Grid{{"3.25", "42"}, {"hello", "中文"}, {"45000", "45000.5"}, {"0.25", ""}}));
    EXPECT_EQ(numberFormatOf(first, 1, 1), "General");
    EXPECT_EQ(numberFormatOf(first, 3, 1), "yyyy-mm-dd");
    EXPECT_EQ(numberFormatOf(first, 3, 2), "yyyy-mm-dd hh:mm:ss");
    EXPECT_EQ(numberFormatOf(first, 4, 1), "hh:mm:ss");
    // Cells at zero-based (0, 0) and (4, 2) span five rows and three columns, so the grid has
    // thirteen empty places.
    EXPECT_EQ(sheetGrid(book->worksheets().item(2)),
              (Grid{{"-7", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", "x"}}));
    EXPECT_EQ(book->worksheets().item(3).cellCount(), 0u);
}

// Formula results, booleans and errors, which the library leaves out or gives as integers, come from the records.
TEST(XlsReaderTest, ReadsFormulaResultsBooleansAndErrors) {
    TempFolder dir;
    writeFile(dir / "f.xls",
              xlsfixtures::xlsFile(
                  {{"Calc",
                    {XlsCell::num(0, 0, 12.5, K::FormulaNumber), XlsCell::str(0, 1, "总计", K::FormulaText),
                     XlsCell::boolean_(0, 2, true, K::FormulaBoolean), XlsCell::num(0, 3, 0x07, K::FormulaError),
                     XlsCell::boolean_(1, 0, false), XlsCell::boolean_(1, 1, true), XlsCell::num(1, 2, 0x2A, K::Error),
                     XlsCell::str(1, 3, "", K::FormulaText)}},
                   {"Other", {XlsCell::num(0, 0, -1, K::FormulaNumber)}}}));
    auto book = xls::readXls(dir / "f.xls", "f.xls");
    // Each entry reads as formula, bar, cached value. These cells set no tokens of their own and
    // come back as =1. The error codes 0x07 and 0x2A must turn into #DIV/0! and #N/A, and the lone
    // quote stands for an empty text result.
    EXPECT_EQ(sheetGrid(book->worksheets().item(1)),
              (Grid{{"=1|12.5", "=1|总计", "=1|TRUE", "=1|#DIV/0!"}, {"FALSE", "TRUE", "#N/A", "=1|'"}}));
    // An empty text must stay a text value; the kind is checked so that it cannot pass for an
    // empty cell.
    EXPECT_EQ(book->worksheets().item(1).value(2, 4).kind, Value::Kind::Text); // a formula showing ""
    EXPECT_EQ(sheetGrid(book->worksheets().item(2)), (Grid{{"=1|-1"}}));
}

// Formula tokens come in as formula text, relative references shifting with the cell; unreadable tokens leave
// the cached value alone.
TEST(XlsReaderTest, FormulaTokensBecomeFormulas) {
    XlsCell relative = XlsCell::num(2, 2, 8, K::FormulaNumber); // C3 = A1*2 written relative: reads A1 from C3
    // The explicit lengths here and below are needed because the tokens contain zero bytes.
    relative.tokens = std::string("\x44\x00\x00\x00\xC0\x1E\x02\x00\x05", 9);
    XlsCell named = XlsCell::num(3, 2, 5, K::FormulaNumber); // a defined name: not read
    named.tokens = std::string("\x23\x01\x00\x00\x00", 5);
    // B6:B7 share =A6+1 (written once, with the column offset -1 and row offset 0, after B6's record).
    const std::string exp = std::string("\x01\x05\x00\x01\x00", 5);
    XlsCell first = XlsCell::num(5, 1, 3, K::FormulaNumber);
    first.tokens = exp;
    // The column word 0xC0FF holds the offset -1 in its low byte and both relative flags above it.
    // From B6 that gives A6, and from B7 it gives A7, so one token string yields two different
    // texts.
    first.sharedTokens = std::string("\x4C\x00\x00\xFF\xC0\x1E\x01\x00\x03", 9);
    XlsCell second = XlsCell::num(6, 1, 4, K::FormulaNumber);
    second.tokens = exp;
    TempFolder dir;
    writeFile(dir / "f.xls", xlsfixtures::xlsFile({{"S", {relative, named, first, second}}}));
    auto book = xls::readXls(dir / "f.xls", "f.xls");
    const Worksheet& s = book->worksheets().item(1);
    EXPECT_EQ(testsupport::describeCell(s, 3, 3), "=A1*2|8");
    // No formula part is expected here: the cell keeps its cached 5 as a plain value, and the read
    // as a whole still succeeds.
    EXPECT_EQ(testsupport::describeCell(s, 4, 3), "5");
    EXPECT_EQ(testsupport::describeCell(s, 6, 2), "=A6+1|3");
    EXPECT_EQ(testsupport::describeCell(s, 7, 2), "=A7+1|4");
}

// References to other sheets go through the workbook's EXTERNSHEET table to the sheet names.
TEST(XlsReaderTest, ReferencesToOtherSheetsKeepTheSheetName) {
    XlsCell plain = XlsCell::num(0, 0, 1, K::FormulaNumber); // =Data!B2
    // The two bytes after the token code are an index into the reference table. Index 0 leads to
    // sheet 1 counted from zero, Data; row 1 and column 1 with both relative flags give B2.
    plain.tokens = std::string("\x5A\x00\x00\x01\x00\x01\xC0", 7);
    XlsCell quoted = XlsCell::num(0, 1, 2, K::FormulaNumber); // =SUM('Q1 Sales'!$A$1:$A$3)
    // Index 1 leads to sheet 2, whose name contains a space and so must be quoted in the text. The
    // row and column words carry no relative flags, hence $A$1:$A$3, and the last four bytes apply
    // SUM to one argument.
    quoted.tokens = std::string("\x3B\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x22\x01\x04\x00", 15);
    XlsCell unknown = XlsCell::num(0, 2, 3, K::FormulaNumber); // an entry the table does not have
    // Index 7 lies past the two entries of the table, so the cell must fall back to its cached 3
    // without failing the read.
    unknown.tokens = std::string("\x5A\x07\x00\x00\x00\x00\xC0", 7);
    TempFolder dir;
    writeFile(dir / "refs.xls",
              xlsfixtures::xlsFile({{"Summary", {plain, quoted, unknown}}, {"Data", {}}, {"Q1 Sales", {}}}, false,
                                   false, xlsfixtures::selfReferences(3, {1, 2})));
    auto book = xls::readXls(dir / "refs.xls", "refs.xls");
    EXPECT_EQ(sheetGrid(book->worksheets().item(1)), (Grid{{"=Data!B2|1", "=SUM('Q1 Sales'!$A$1:$A$3)|2", "3"}}));
}

TEST(XlsReaderTest, ListsSheetNamesWithoutCells) {
    TempFolder dir;
    writeFile(dir / "book.xls", xlsfixtures::xlsFile(sampleSheets()));
    EXPECT_EQ(xls::readXlsSheetNames(dir / "book.xls"), (std::vector<std::string>{"First", "第二", "Empty"}));
}

TEST(XlsReaderTest, DamagedFilesGiveErrors) {
    TempFolder dir;
    std::string good = xlsfixtures::xlsFile(sampleSheets());
    std::string badSectorShift = good;
    // Byte 0x1E holds the sector size as a power of two, so 7 claims sectors of 128 bytes.
    badSectorShift[0x1E] = 7;
    std::string noWorkbookStream = xlsfixtures::compoundFile({{"Other", "x"}});
    // Every case must fail with an Error; the last two are sound containers whose sheet names a
    // workbook cannot accept.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Truncated", good.substr(0, 700)},
        {"HeaderOnly", good.substr(0, 512)},
        {"BadSectorShift", badSectorShift},
        {"NoWorkbookStream", noWorkbookStream},
        {"SheetNamesEqualButForCase", xlsfixtures::xlsFile({{"Data", {}}, {"DATA", {}}})},
        {"InvalidSheetName", xlsfixtures::xlsFile({{"a[1]", {}}})},
    };
    for (const auto& [name, bytes] : cases) {
        writeFile(dir / "bad.xls", bytes);
        try {
            xls::readXls(dir / "bad.xls", "bad.xls");
            ADD_FAILURE() << name << ": no error";
        } catch (const Error& e) {
            // The message has to name the file. The path and the display name are both bad.xls
            // here, so either one satisfies the check.
            EXPECT_NE(std::string(e.what()).find("bad.xls"), std::string::npos) << name << ": " << e.what();
        }
    }
}

TEST(XlsReaderTest, PasswordProtectedWorkbookFailsWithAClearMessage) {
    TempFolder dir;
    writeFile(dir / "locked.xls", xlsfixtures::xlsFile(sampleSheets(), true));
    // Listing the names and reading the whole book are separate entry points, and both must report
    // the password.
    for (bool namesOnly : {false, true}) {
        try {
            // The casts to void give both branches the same type, which the conditional operator
            // needs, and discard the results.
            namesOnly ? (void)xls::readXlsSheetNames(dir / "locked.xls") : (void)xls::readXls(dir / "locked.xls", "x");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("is password-protected"), std::string::npos) << e.what();
        }
    }
}

TEST(XlsReaderTest, DateTextsBecomeSerialNumbers) {
    // Serial 60 is missing between 28 February and 1 March 1900 because the 1900 date system
    // counts a 29 February that never existed. A time without a date is a fraction of a day:
    // 06:00:00 is 6 / 24 = 0.25.
    const std::vector<std::pair<const char*, double>> good = {
        {"1900-01-01", 1},
        {"1900-02-28", 59},
        {"1900-03-01", 61},
        {"2023-03-15", 45000},
        {"2023-03-15 12:00:00", 45000.5},
        {"06:00:00", 0.25},
        {"23:59:59", 86399.0 / 86400},
    };
    for (const auto& [text, serial] : good) {
        // Starts at a value no case expects, so a conversion that reports success without storing
        // a result still fails.
        double got = -1;
        EXPECT_TRUE(xls::serialFromDateText(text, got)) << text;
        EXPECT_DOUBLE_EQ(got, serial) << text;
    }
    // Besides values out of range, the list holds a T between date and time and a year before
    // 1900; all of them are refused.
    for (const char* text : {"2023-13-01", "2023-01-32", "25:00:00", "abc", "", "2023-03-15T12:00:00", "1899-01-01"}) {
        double got = 0;
        EXPECT_FALSE(xls::serialFromDateText(text, got)) << text;
    }
}

TEST(XlsReaderTest, CompoundStreamsComeFromRegularSectorsAndTheMiniStream) {
    // 5000 bytes exceed the 4096-byte limit of the mini stream, so this stream belongs in regular
    // sectors.
    const std::string big(5000, 'b');
    for (bool mini : {false, true}) {
        std::string file = xlsfixtures::compoundFile({{"Small", "tiny stream"}, {"Other", "x"}}, mini);
        // The lookup ignores case: the entry is called Small. Only the first 11 characters, the
        // length of the text, are compared, so bytes after them do not matter here.
        EXPECT_EQ(xls::compoundStream(file, "small").value_or("?").substr(0, 11), "tiny stream") << mini;
        EXPECT_FALSE(xls::compoundStream(file, "Missing")) << mini;
    }
    // The whole string is compared, so every sector of the chain must be joined in order and the
    // padding of the last one cut off.
    EXPECT_EQ(xls::compoundStream(xlsfixtures::compoundFile({{"Big", big}}), "Big").value_or(""), big);
    EXPECT_EQ(xls::compoundStream(xlsfixtures::compoundFile({{"Small", "tiny stream"}}, true), "Small").value_or(""),
              "tiny stream");
}

// A workbook stream small enough for the mini stream reads like any other (formula results included).
TEST(XlsReaderTest, ReadsAWorkbookKeptInTheMiniStream) {
    TempFolder dir;
    writeFile(dir / "small.xls",
              xlsfixtures::xlsFile(
                  {{"S", {XlsCell::num(0, 0, 2), XlsCell::str(0, 1, "t"), XlsCell::num(0, 2, 4, K::FormulaNumber)}}},
                  false, true));
    auto book = xls::readXls(dir / "small.xls", "small.xls");
    EXPECT_EQ(sheetGrid(book->worksheets().item(1)), (Grid{{"2", "t", "=1|4"}}));
}

TEST(XlsReaderTest, CompoundDirectoryNamesAreListed) {
    std::string file = xlsfixtures::compoundFile({{"Workbook", "a"}, {"EncryptionInfo", "b"}});
    // The root entry is listed too, ahead of the streams, and the streams keep the order in which
    // they were added.
    EXPECT_EQ(xls::compoundEntryNames(file), (std::vector<std::string>{"Root Entry", "Workbook", "EncryptionInfo"}));
}

// Chains that loop or point outside the file end the walk instead of hanging or reading out of bounds.
TEST(XlsReaderTest, CompoundDirectoryWalkSurvivesBrokenChains) {
    std::string file = xlsfixtures::compoundFile({{"Workbook", "a"}});
    std::string selfLoop = file;
    uint32_t dirSector = 0;
    // Header offset 0x30 holds the number of the first directory sector. It is copied out because
    // a char buffer need not be aligned for a 32-bit read.
    std::memcpy(&dirSector, selfLoop.data() + 0x30, 4);
    // The allocation table starts right after the 512-byte header with four bytes per sector, so
    // the entry for sector 2, say, would be at 520.
    xlsfixtures::set32(selfLoop, 512 + 4 * dirSector, dirSector); // the directory's next sector is itself
    std::string outside = file;
    xlsfixtures::set32(outside, 0x30, 0x00FFFFFF);
    std::string hugeFatCount = file;
    // Offset 0x2C is the number of allocation table sectors; trusting this value would mean
    // walking four billion of them.
    xlsfixtures::set32(hugeFatCount, 0x2C, 0xFFFFFFFF);
    for (const std::string* f : {&selfLoop, &outside, &hugeFatCount}) {
        std::vector<std::string> names = xls::compoundEntryNames(*f);
        // What names come back is left open; the limit only proves that the walk stopped.
        EXPECT_LE(names.size(), 400u);
    }
    // Bytes that are no compound file give an empty list and no exception.
    EXPECT_TRUE(xls::compoundEntryNames("not a compound file").empty());
}

// A damaged file on which the library writes below a stack buffer (found by fuzzing). The library runs in a
// child process, so this process goes on; with AddressSanitizer the child stops and the read is an Error.
TEST(XlsReaderTest, AFaultInTheLibraryStaysOutsideThisProcess) {
    // The path is built from this source file's own location, two folders up to tests, so the test
    // needs the source tree at the place where it was compiled.
    const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" /
                                       "regressions" / "xls-iconv-stack-underflow.xls";
    ASSERT_TRUE(std::filesystem::exists(file));
    // Without AddressSanitizer both a finished read and an Error are accepted, because the effect
    // of the stray write is not predictable.
    bool failed = false;
    try {
        xls::readXls(file, "damaged.xls");
    } catch (const Error& e) {
        failed = true;
        EXPECT_STRNE(e.what(), "");
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(failed);
#else
    (void)failed;
#endif
}

} // namespace
