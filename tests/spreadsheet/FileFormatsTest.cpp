/*
 * Checks how workbook files are recognised, loaded, outlined and saved. Content decides the
 * format, so several inputs carry a misleading extension. Tests that touch the disk build their
 * input in a fresh temporary folder, and many list that folder afterwards to show that nothing was
 * left beside the expected files. The save tests cover replacing a file, failing, following a link
 * and refusing a read-only target. Two tests skip themselves, one without openpyxl and one when
 * run as root.
 */
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Error.h"
#include "tests/spreadsheet/FileFormatsTestSupport.h"
#include "tests/spreadsheet/XlsFixtures.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace spreadsheet;
using formatstest::fileState;
using formatstest::folderEntries;
using formatstest::TempFolder;
using formatstest::writeFile;
using testsupport::Grid;
using testsupport::sheetGrid;

namespace {

std::string sampleXlsx() {
    return formatstest::zipArchive(
        formatstest::xlsxParts(formatstest::sheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")));
}

// Rows and columns count from 0 here, so the 5 lands in A1.
std::string sampleXls() {
    return xlsfixtures::xlsFile({{"Data", {xlsfixtures::XlsCell::num(0, 0, 5)}}});
}

TEST(FileFormatsTest, SniffsTheFormatFromTheFirstBytes) {
    // Byte strings that contain NUL are built with an explicit length, since std::string would
    // otherwise stop at the first one. Some literals are split in two because a hex escape would
    // swallow a following letter such as a or E as another digit. Encrypted packages use the same
    // compound container as xls, so the stream names inside tell them apart. NUL bytes make the
    // result Unknown, except where a byte order mark announces UTF-16.
    const std::vector<std::tuple<const char*, std::string, FileFormat>> cases = {
        {"Zip", sampleXlsx(), FileFormat::Xlsx},
        {"EmptyZip", std::string("PK\x05\x06", 4) + std::string(18, '\0'), FileFormat::Xlsx},
        {"CompoundXls", sampleXls(), FileFormat::Xls},
        {"EncryptionInfo", xlsfixtures::compoundFile({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}),
         FileFormat::EncryptedOoxml},
        {"EncryptedPackageOnly", xlsfixtures::compoundFile({{"EncryptedPackage", "y"}}), FileFormat::EncryptedOoxml},
        {"Text", "a,b\n1,2\n", FileFormat::Csv},
        {"Utf16Text",
         std::string("\xFF\xFE"
                     "a\0,\0b\0",
                     8),
         FileFormat::Csv},
        {"BinaryWithNul",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         FileFormat::Unknown},
        {"Nothing", "", FileFormat::Unknown},
    };
    for (const auto& [name, bytes, expected] : cases) {
        EXPECT_EQ(sniffFormat(bytes), expected) << name;
    }
}

// The content decides, whatever the file is called; the source file stays as it was and nothing is added
// beside it.
TEST(FileFormatsTest, LoadsByContentNotByExtension) {
    struct Case {
        const char* fileName;
        std::string bytes;
        const char* sheet;
        Grid cells;
    };
    // An xls or xlsx file brings its own sheet name, here Data and Sheet1. A csv file has none, so
    // its sheet takes the base name of the file. The book itself keeps the full file name, wrong
    // extension included.
    const std::vector<Case> cases = {
        {"really-csv.xlsx", "a,1\n", "really-csv", {{"a", "1"}}},
        {"really-xls.csv", sampleXls(), "Data", {{"5"}}},
        {"really-xlsx.xls", sampleXlsx(), "Sheet1", {{"7"}}},
        {"no-extension", "x\n", "no-extension", {{"x"}}},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        writeFile(dir / c.fileName, c.bytes);
        // Taken before loading, so that a change made by merely reading the file would show.
        auto before = fileState(dir / c.fileName);
        auto book = loadWorkbook(dir / c.fileName);
        EXPECT_EQ(book->name(), c.fileName);
        ASSERT_GE(book->worksheets().count(), 1) << c.fileName;
        EXPECT_EQ(book->worksheets().item(1).name(), c.sheet) << c.fileName;
        EXPECT_EQ(sheetGrid(book->worksheets().item(1)), c.cells) << c.fileName;
        EXPECT_TRUE(fileState(dir / c.fileName) == before) << c.fileName;
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{c.fileName});
    }
}

TEST(FileFormatsTest, CsvSheetIsNamedAfterTheFileBaseName) {
    // Sheet names hold at most 31 characters, counted as characters and not bytes: the Chinese
    // name is cut from 33 to 31, the Latin one from 36. Brackets, asterisk and question mark
    // become underscores, as do apostrophes at either end. Only the last extension is dropped.
    // Excel reserves the name History, so that file falls back to Sheet1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sales 2024.csv", "Sales 2024"},
        {"report.final.csv", "report.final"},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三.csv",
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
        {"abcdefghijklmnopqrstuvwxyz0123456789.csv", "abcdefghijklmnopqrstuvwxyz01234"},
        {"a[1]*b?.csv", "a_1__b_"},
        {"'quoted'.csv", "_quoted_"},
        {"history.csv", "Sheet1"},
    };
    for (const auto& [file, sheet] : cases) {
        TempFolder dir;
        writeFile(dir / file, "1\n");
        EXPECT_EQ(loadWorkbook(dir / file)->worksheets().item(1).name(), sheet) << file;
        // The outline has to arrive at the same name as a full load.
        EXPECT_EQ(readOutline(dir / file).sheets, std::vector<std::string>{sheet}) << file;
    }
}

TEST(FileFormatsTest, OutlineGivesFormatSheetsAndNames) {
    TempFolder dir;
    writeFile(dir / "a.xls", xlsfixtures::xlsFile({{"One", {}}, {"Two", {}}}));
    WorkbookOutline xls = readOutline(dir / "a.xls");
    EXPECT_EQ(xls.format, FileFormat::Xls);
    EXPECT_EQ(xls.sheets, (std::vector<std::string>{"One", "Two"}));
    EXPECT_TRUE(xls.names.empty());

    const std::string ns = "http://schemas.openxmlformats.org/";
    std::string workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" +
                           ns +
                           "officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                           "r:id=\"rId1\"/></sheets><definedNames><definedName name=\"_xlnm.Print_Titles\" "
                           "localSheetId=\"0\">Sheet1!$1:$1</definedName><definedName "
                           "name=\"Total\">Sheet1!$A$1</definedName></definedNames></workbook>";
    writeFile(dir / "b.xlsx", formatstest::zipArchive(formatstest::xlsxParts(formatstest::sheetXml(""), workbook)));
    WorkbookOutline xlsx = readOutline(dir / "b.xlsx");
    EXPECT_EQ(xlsx.format, FileFormat::Xlsx);
    EXPECT_EQ(xlsx.sheets, std::vector<std::string>{"Sheet1"});
    ASSERT_EQ(xlsx.names.size(), 2u);
    EXPECT_EQ(xlsx.names[0].name, "_xlnm.Print_Titles");
    // localSheetId counts sheets from 0. A name without it belongs to the whole workbook, which
    // the outline reports as -1.
    EXPECT_EQ(xlsx.names[0].sheetIndex, 0);
    EXPECT_EQ(xlsx.names[1].sheetIndex, -1);

    writeFile(dir / "c.csv", "1,2\n");
    WorkbookOutline csv = readOutline(dir / "c.csv");
    EXPECT_EQ(csv.format, FileFormat::Csv);
    EXPECT_EQ(csv.sheets, std::vector<std::string>{"c"});
}

TEST(FileFormatsTest, EncryptedPackageFailsWithAClearMessage) {
    TempFolder dir;
    writeFile(dir / "secret.xlsx", xlsfixtures::compoundFile({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}));
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the list could not be deduced.
    for (auto call : {+[](const std::filesystem::path& p) { loadWorkbook(p); },
                      +[](const std::filesystem::path& p) { readOutline(p); }}) {
        try {
            call(dir / "secret.xlsx");
            // This records a failure without throwing, so the loop still goes on to the second
            // function.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The message quotes the bare file name, without its folder.
            EXPECT_NE(std::string(e.what()).find("The workbook \"secret.xlsx\" is password-protected"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(FileFormatsTest, SaveReplacesTheTargetAndLeavesNoTemporaryFile) {
    TempFolder dir;
    auto book = testsupport::makeWorkbook({{"S", {{"1", "two"}}}});
    // The old content is no workbook, so saving must not depend on being able to read what it
    // replaces.
    writeFile(dir / "out.xlsx", "old content");
    ::chmod((dir / "out.xlsx").c_str(), 0640);
    saveWorkbookXlsx(*book, dir / "out.xlsx");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out.xlsx"});
    EXPECT_NE(formatstest::readFile(dir / "out.xlsx"), "old content");
    // A newly created file would get default permissions, so the mode set by hand above has to be
    // carried over from the old one.
    EXPECT_EQ(fileState(dir / "out.xlsx").mode & 0777, 0640u);
    auto back = loadWorkbook(dir / "out.xlsx");
    EXPECT_TRUE(testsupport::sameCells(*book, *back));

    saveWorkbookXlsx(*book, dir / "new.xlsx");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"new.xlsx", "out.xlsx"}));
}

TEST(FileFormatsTest, FailedSaveLeavesNothingBehind) {
    TempFolder dir;
    auto book = testsupport::makeWorkbook({{"S", {{"1"}}}});
    std::filesystem::create_directory(dir / "folder");
    // The three targets are an existing folder, a file in a folder that does not exist, and an
    // empty path. The listings below show that no partial file stays behind, not even inside the
    // folder, and that the absent one was not created.
    EXPECT_THROW(saveWorkbookXlsx(*book, dir / "folder"), Error);
    EXPECT_THROW(saveWorkbookXlsx(*book, dir / "missing" / "out.xlsx"), Error);
    EXPECT_THROW(saveWorkbookXlsx(*book, ""), Error);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(folderEntries(dir / "folder").empty());
}

// An xls source saved as xlsx, read back by an independent reader (openpyxl): values, a formula with its cached
// value, a boolean and an error survive.
TEST(FileFormatsTest, XlsSavedAsXlsxReadsBackInAnIndependentReader) {
    // The command gives 0 only if Python starts and the import works, so a machine without either
    // skips the test instead of failing it.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    using xlsfixtures::XlsCell;
    // The 8 is the cached result, twice the 4 in A1. The formula itself is stored as tokens and
    // not as text, so the reader has to translate it back.
    XlsCell formula = XlsCell::num(0, 2, 8, XlsCell::Kind::FormulaNumber);
    formula.tokens = std::string("\x44\x00\x00\x00\xC0\x1E\x02\x00\x05", 9); // =A1*2
    TempFolder dir;
    writeFile(dir / "in.xls", xlsfixtures::xlsFile(
                                  {{"Data",
                                    {XlsCell::num(0, 0, 4), XlsCell::str(0, 1, "中文"), formula,
                                     XlsCell::boolean_(1, 0, true), XlsCell::num(1, 1, 0x2A, XlsCell::Kind::Error)}}}));
    saveWorkbookXlsx(*loadWorkbook(dir / "in.xls"), dir / "out.xlsx");
    // One openpyxl load gives either formulas or cached values, so the script loads the file
    // twice; data_only=True selects the values.
    const std::string script =
        "import openpyxl,sys\n"
        "f=openpyxl.load_workbook(sys.argv[1]).active\n"
        "v=openpyxl.load_workbook(sys.argv[1],data_only=True).active\n"
        "print(f.title,[[c.value for c in r] for r in f.iter_rows()],[[c.value for c in r] for r in v.iter_rows()])\n";
    writeFile(dir / "read.py", script);
    const std::string command = "/usr/bin/python3 " + (dir / "read.py").string() + " " + (dir / "out.xlsx").string() +
                                " > " + (dir / "result.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The second row has two cells, so openpyxl fills it up with None to the width of three. It
    // calculates nothing, which means that the 8 must come from the value stored in the file.
    EXPECT_EQ(formatstest::readFile(dir / "result.txt"),
              "Data [[4, '中文', '=A1*2'], [True, '#N/A', None]] [[4, '中文', 8], [True, '#N/A', None]]\n");
}

TEST(FileFormatsTest, SaveThroughALinkReplacesItsTarget) {
    TempFolder dir;
    auto book = testsupport::makeWorkbook({{"S", {{"1"}}}});
    writeFile(dir / "real.xlsx", "old");
    std::filesystem::create_symlink(dir / "real.xlsx", dir / "link.xlsx");
    saveWorkbookXlsx(*book, dir / "link.xlsx");
    // Renaming a new file onto the link's path would put a plain file in place of the link, so the
    // save has to resolve the link and replace its target.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.xlsx"));
    EXPECT_TRUE(testsupport::sameCells(*book, *loadWorkbook(dir / "real.xlsx")));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"link.xlsx", "real.xlsx"}));
}

TEST(FileFormatsTest, SaveRefusesAReadOnlyFile) {
    // Root passes permission checks whatever the mode bits say, so the refusal could not be
    // observed.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "every file is writable for root";
    }
    TempFolder dir;
    auto book = testsupport::makeWorkbook({{"S", {{"1"}}}});
    writeFile(dir / "locked.xlsx", "keep");
    ::chmod((dir / "locked.xlsx").c_str(), 0444);
    // Renaming a new file over the old one needs write access to the folder alone, so the mode of
    // the target itself has to be looked at for this to throw. Content and listing then show that
    // the attempt changed nothing.
    EXPECT_THROW(saveWorkbookXlsx(*book, dir / "locked.xlsx"), Error);
    EXPECT_EQ(formatstest::readFile(dir / "locked.xlsx"), "keep");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"locked.xlsx"});
}

} // namespace
