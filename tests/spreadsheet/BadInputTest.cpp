/*
 * Feeds damaged, oversized, locked and otherwise unusable files to loadWorkbook and readOutline
 * and expects a spreadsheet::Error each time. badInputs is a table of named recipes, and each
 * recipe makes its input in a fresh temporary folder and returns the path to open. The one
 * parameterised test records the state of the file and its folder, runs both calls and compares
 * the state afterwards. Rows whose fault lies outside what an outline reads are marked, since
 * there readOutline may succeed.
 */
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"
#include "tests/spreadsheet/FileFormatsTestSupport.h"
#include "tests/spreadsheet/XlsFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace spreadsheet;
using formatstest::fileState;
using formatstest::folderEntries;
using formatstest::sheetXml;
using formatstest::TempFolder;
using formatstest::writeFile;
using formatstest::xlsxParts;
using formatstest::zipArchive;

namespace {

namespace fs = std::filesystem;

// The sound package that other rows damage, so that their one change is the only fault.
std::string goodXlsx() {
    return zipArchive(xlsxParts(sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>")));
}

// Sets the uncompressed size of every central directory entry to an absurd value.
std::string withAbsurdDeclaredSizes(std::string zip) {
    // A ZIP stores the uncompressed size twice: at offset 24 of a central directory entry and at
    // offset 22 of a local header. Both are changed so that they agree with each other. 0xFFFFFFF0
    // stays below 0xFFFFFFFF, which would send the reader to a ZIP64 field instead.
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
        xlsfixtures::set32(zip, at + 24, 0xFFFFFFF0u);
    }
    for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4)) {
        xlsfixtures::set32(zip, at + 22, 0xFFFFFFF0u);
    }
    return zip;
}

std::string xlsxWithSheet(const std::string& sheetData) {
    return zipArchive(xlsxParts(sheetXml(sheetData)));
}

std::string randomBytes(size_t n, unsigned seed) {
    // The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes in each
    // run and a failure can be repeated.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return s;
}

struct BadInput {
    // Also becomes the test name in GoogleTest, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Makes the bad input inside the folder and returns the path to open; an empty path skips the row.
    std::function<fs::path(const TempFolder&)> make;
    // The fault lies in a part that an outline does not read (cells, sheet records): only loading must fail.
    bool outlineMayPass = false;
};

fs::path file(const TempFolder& dir, const std::string& bytes, const char* name = "input.xlsx") {
    writeFile(dir / name, bytes);
    return dir / name;
}

// Nested entities that grow on expansion: lol2 is ten times lol and lol3 is ten times lol2, so one
// &lol3; stands for 100 copies, or 300 characters.
const std::string kLaughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
                            "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\"><!ENTITY lol3 "
                            "\"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";

std::vector<BadInput> badInputs() {
    return {
        {"TruncatedZip",
         [](const TempFolder& d) {
             std::string z = goodXlsx();
             // Half the file lacks the end record, from which a reader finds the central
             // directory.
             return file(d, z.substr(0, z.size() / 2));
         }},
        {"CorruptZip", [](const TempFolder& d) { return file(d, "PK\x03\x04" + randomBytes(3000, 1)); }},
        {"CorruptEntryData",
         [](const TempFolder& d) {
             std::string z = goodXlsx();
             size_t at = z.find("xl/worksheets/sheet1.xml");
             // The name is 24 bytes long, so the damage starts 6 bytes after its end and leaves
             // the name readable. XOR with a value other than zero changes each byte it touches.
             for (size_t i = at + 30; i < at + 60 && i < z.size(); ++i) {
                 z[i] = static_cast<char>(z[i] ^ 0x5A);
             }
             return file(d, z);
         },
         true},
        {"AbsurdDeclaredSize", [](const TempFolder& d) { return file(d, withAbsurdDeclaredSizes(goodXlsx())); }},
        {"ZipBomb",
         [](const TempFolder& d) {
             // The sheet must be the last part of xlsxParts, because pop_back removes whatever
             // stands last. 200 << 20 is 209715200 bytes.
             std::vector<formatstest::ZipEntry> parts = xlsxParts("");
             parts.pop_back(); // the sheet part comes as 200 MB of zeros
             return file(d, zipArchive(parts, {{"xl/worksheets/sheet1.xml", uint64_t{200} << 20}}));
         },
         true},
        {"DoctypeInWorkbookPart",
         [](const TempFolder& d) {
             // The outline needs the workbook part, so here readOutline has to fail as well.
             return file(d, zipArchive(xlsxParts(sheetXml(""), kLaughs + "<workbook>&lol3;</workbook>")));
         }},
        {"EntityInSheetPart",
         [](const TempFolder& d) {
             return file(d, zipArchive(xlsxParts(kLaughs + "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                                                           "t=\"inlineStr\"><is><t>&lol3;</t></is></c></row>"
                                                           "</sheetData></worksheet>")));
         },
         true},
        {"ColumnPastXFD",
         [](const TempFolder& d) { return file(d, xlsxWithSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")); },
         true},
        {"RowPastLastRow",
         [](const TempFolder& d) {
             // The last row of a sheet is 1048576, so this is the first number past it.
             return file(d, xlsxWithSheet("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"));
         },
         true},
        {"EmptyFile", [](const TempFolder& d) { return file(d, ""); }},
        {"Folder",
         [](const TempFolder& d) {
             fs::create_directory(d / "folder.xlsx");
             return d / "folder.xlsx";
         }},
        {"MissingFile", [](const TempFolder& d) { return d / "missing.xlsx"; }},
        {"NoReadPermission",
         [](const TempFolder& d) -> fs::path {
             if (::geteuid() == 0) {
                 // Permission bits do not stop root; a write-only kernel setting does.
                 const fs::path probe = "/proc/sys/vm/compact_memory";
                 // If root can open even this file, the empty path skips the test. The same
                 // happens when the file does not exist.
                 int fd = ::open(probe.c_str(), O_RDONLY);
                 if (fd >= 0) {
                     ::close(fd);
                     return {};
                 }
                 return fs::exists(probe) ? probe : fs::path();
             }
             fs::path p = file(d, "a,b\n", "locked.csv");
             ::chmod(p.c_str(), 0);
             return p;
         }},
        {"Fifo",
         [](const TempFolder& d) {
             ::mkfifo((d / "pipe.csv").c_str(), 0600);
             // Nothing writes to this pipe, so an ordinary blocking open for reading would hang
             // the test rather than fail.
             return d / "pipe.csv";
         }},
        {"LargerThanTheCap",
         [](const TempFolder& d) {
             // The size set below is 1073741825 bytes, one more than 1 GiB.
             fs::path p = file(d, "", "huge.csv");
             fs::resize_file(p, (uint64_t{1} << 30) + 1); // sparse: no disk used
             return p;
         }},
        {"UnknownEncoding", [](const TempFolder& d) { return file(d, "name,value\n\x80\xFF\x80,1\n", "text.csv"); }},
        {"EncryptedPackage",
         [](const TempFolder& d) {
             // An encrypted xlsx is a compound file with these two streams, not a ZIP, although
             // its name still ends in .xlsx.
             return file(d, xlsfixtures::compoundFile({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}));
         }},
        {"DamagedCompoundFile",
         [](const TempFolder& d) {
             std::string f = xlsfixtures::xlsFile({{"S", {xlsfixtures::XlsCell::num(0, 0, 1)}}});
             // The header fills the first 512 bytes, so offset 1536 is the start of sector 2. This
             // row depends on xlsFile placing the stream there.
             xlsfixtures::set32(f, 3 * 512, 0xFFFFFFFF); // the Workbook stream no longer begins with a BOF record
             return file(d, f, "damaged.xls");
         },
         true},
        {"RandomBytes", [](const TempFolder& d) { return file(d, randomBytes(65536, 7), "random.bin"); }},
    };
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Every bad input gives an Error with a message, and the file and its folder stay exactly as they were.
TEST_P(BadInputTest, GivesAnErrorAndChangesNothing) {
    TempFolder dir;
    fs::path path = GetParam().make(dir);
    if (path.empty()) {
        GTEST_SKIP() << "no unreadable file can be made here";
    }
    // Taken after make, which itself changes the folder, and before the first read.
    auto before = fileState(path);
    auto entries = folderEntries(dir.path());
    // Only Error is caught. An exception of another type leaves the test body and fails the test,
    // so a library error must not come through unwrapped.
    try {
        loadWorkbook(path);
        ADD_FAILURE() << "loading gave no error";
    } catch (const Error& e) {
        EXPECT_STRNE(e.what(), "");
    }
    try {
        readOutline(path);
        // Reached only when readOutline returns. On marked rows both a result and an Error are
        // accepted.
        EXPECT_TRUE(GetParam().outlineMayPass) << "the outline gave no error";
    } catch (const Error& e) {
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_TRUE(fileState(path) == before);
    EXPECT_EQ(folderEntries(dir.path()), entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(badInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
