/*
 * Feeds broken xlsx packages to the reader and requires an Error whose message names the problem.
 * Helpers start from a valid package and replace one part, flip a byte or cut the end, so each
 * case differs from a good file in one known way. The cases sit in a table of name, bytes and
 * expected message part, and a single loop runs them all. Separate tests cover a falsified size in
 * the ZIP directory and input that is untidy but must still load correctly.
 */
#include "spreadsheet/xlsx/XlsxReader.h"
#include "spreadsheet/xlsx/ZipPackage.h"

#include "spreadsheet/Error.h"
#include "tests/spreadsheet/xlsx/XlsxFixture.h"

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

std::string goodPackage() {
    // The cell refers to shared string 0, the only one given, so this package is complete and
    // readable.
    return xlsxtest::zipParts(xlsxtest::onePackage("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                                   "</sheetData>",
                                                   "<si><t>hello</t></si>"));
}

std::string withSheet(const std::string& sheetXml) {
    // The empty sheet content is only a placeholder, since the whole part is replaced on the next
    // line.
    auto parts = xlsxtest::onePackage("");
    xlsxtest::replacePart(parts, "xl/worksheets/sheet1.xml", sheetXml);
    return xlsxtest::zipParts(parts);
}

std::string withCells(const std::string& sheetData) {
    return withSheet(std::string("<worksheet xmlns=\"") + xlsxtest::kMainNs + "\"><sheetData>" + sheetData +
                     "</sheetData></worksheet>");
}

std::string withWorkbook(const std::string& sheets) {
    auto parts = xlsxtest::onePackage("<sheetData/>");
    // The r prefix must be declared here because callers pass sheet elements with r:id attributes.
    // Two sheets may point to the same rId1, which lets a name clash be tested without a second
    // sheet part.
    xlsxtest::replacePart(parts, "xl/workbook.xml",
                          std::string("<workbook xmlns=\"") + xlsxtest::kMainNs +
                              "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets>" +
                              sheets + "</sheets></workbook>");
    return xlsxtest::zipParts(parts);
}

// The package with one byte of the first entry's compressed data flipped: the CRC check must catch it.
std::string corruptedEntry() {
    std::string bytes = goodPackage();
    // Local header: 30 bytes, then the name and extra field; the data follows.
    auto u16 = [&](size_t at) {
        // The casts to unsigned char stop bytes above 0x7F from being sign-extended and spoiling
        // the sum.
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    // Offsets 26 and 28 hold the lengths of the name and the extra field. A name of 11 bytes
    // without an extra field would put the data at 41.
    size_t data = 30 + u16(26) + u16(28);
    // XOR with a nonzero value always changes the byte, whatever it was.
    bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x55);
    return bytes;
}

// A package whose one sheet inflates to far more than the budget allows (a few hundred KB on disk).
std::string bomb(size_t inflated) {
    std::string sheet = std::string("<worksheet xmlns=\"") + xlsxtest::kMainNs + "\"><sheetData>";
    // Spaces between elements keep the XML well-formed, so size is the only thing wrong, and a run
    // of one character compresses to very little.
    sheet.append(inflated, ' ');
    sheet += "</sheetData></worksheet>";
    return withSheet(sheet);
}

struct BadCase {
    const char* name;
    std::string bytes;
    // A part of the message is enough for a match, so the wording around it may change freely.
    const char* messagePart;
};

std::vector<BadCase> badCases() {
    std::string good = goodPackage();
    std::string missingWorkbook = xlsxtest::zipParts({{"hello.txt", "not a workbook"}});
    auto binary = xlsxtest::onePackage("");
    // The package still holds its XML workbook, but the relationship points to a .bin part; the
    // reader has to judge by the relationship.
    xlsxtest::replacePart(binary, "_rels/.rels",
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>");
    auto noSheetPart = xlsxtest::onePackage("");
    // Relies on onePackage putting the sheet part last. If that order changes, this drops another
    // part and the case no longer tests what its name says.
    noSheetPart.pop_back();
    // The limits are missed by exactly one: XFE is the column after XFD, and 1048577 is the row
    // after 1048576. TruncatedEnd cuts 10 bytes out of the 22-byte record that closes a ZIP file,
    // leaving all the entries intact.
    return {
        {"Empty", "", "empty"},
        {"PlainText", "a,b,c\n1,2,3\n", "not a valid xlsx"},
        {"Truncated", good.substr(0, good.size() / 2), "not a valid xlsx"},
        {"TruncatedEnd", good.substr(0, good.size() - 10), "not a valid xlsx"},
        {"CrcError", corruptedEntry(), "damaged"},
        {"NoWorkbookPart", missingWorkbook, "no workbook part"},
        {"SheetNamesEqualButForCase",
         withWorkbook("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                      "<sheet name=\"DATA\" sheetId=\"2\" r:id=\"rId1\"/>"),
         "sheet name 'DATA' cannot be used"},
        {"InvalidSheetName", withWorkbook("<sheet name=\"a/b\" sheetId=\"1\" r:id=\"rId1\"/>"),
         "sheet name 'a/b' cannot be used"},
        {"BinaryWorkbook", xlsxtest::zipParts(binary), "xlsb"},
        {"MissingSheetPart", xlsxtest::zipParts(noSheetPart), "missing"},
        {"Doctype", withSheet("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]><worksheet/>"),
         "document type"},
        {"MalformedXml", withSheet("<worksheet><sheetData><row></sheetData>"), "not well-formed"},
        // Large enough to be inflated on a second thread, which must stop when the parser gives up early.
        {"MalformedLargePart", withSheet("<worksheet><sheetData><row></sheetData>" + std::string(3 << 20, ' ')),
         "not well-formed"},
        {"ColumnPastXfd", withCells("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), "bad cell reference"},
        {"RowPastLast", withCells("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"), "outside the sheet"},
        {"GarbageRef", withCells("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"), "bad cell reference"},
        {"NegativeRow", withCells("<row r=\"-3\"><c><v>1</v></c></row>"), "outside the sheet"},
        {"SharedStringOutOfRange", withCells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"), "does not exist"},
        {"NotANumber", withCells("<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"), "not a number"},
        {"Bomb", bomb(size_t{40} << 20), "too large"},
    };
}

} // namespace

TEST(XlsxBadInput, EachCaseGivesAnErrorWithAMessage) {
    for (const auto& c : badCases()) {
        SCOPED_TRACE(c.name);
        try {
            auto bytes = std::string_view(c.bytes);
            // The comparison goes through string_view because two char pointers would be compared
            // by address. The sheet inflates to 40 MiB against a budget of 8 MiB.
            if (std::string_view(c.name) == "Bomb") {
                // The budget is a parameter of the package; the test uses a small one to stay quick.
                xlsx::ZipPackage package(bytes, size_t{8} << 20);
                package.stream("xl/worksheets/sheet1.xml", [](const char*, size_t) {});
                ADD_FAILURE() << "no error";
                continue;
            }
            auto book = xlsx::readXlsx(bytes, "bad.xlsx");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Only Error is caught. An exception of another type would leave the loop, fail the
            // test and keep the remaining cases from running.
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
    }
}

// A part may declare an absurd size; that alone is refused before any inflating.
TEST(XlsxBadInput, AbsurdDeclaredSizeIsRefused) {
    std::string bytes = goodPackage();
    // Patch every central directory record's uncompressed size of the sheet part to 0xFFFFFFF0.
    const std::string name = "xl/worksheets/sheet1.xml";
    // Walks the central directory records by their signature, moving on four bytes after each hit
    // so that the same one is not found again.
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        // In such a record the name starts at offset 46 and the uncompressed size is the four
        // bytes at offset 24.
        if (bytes.compare(at + 46, name.size(), name) == 0) {
            // 0xFFFFFFF0 is nearly 4 GiB, well over the 1 GiB budget below, yet it is not
            // 0xFFFFFFFF, which ZIP64 reserves to say that the real size is stored elsewhere.
            bytes.replace(at + 24, 4, "\xF0\xFF\xFF\xFF", 4);
        }
    }
    // Opening the package and reading the part are both inside the block, so either step may
    // refuse the size.
    EXPECT_THROW(
        {
            xlsx::ZipPackage package(bytes, size_t{1} << 30);
            package.stream(name, [](const char*, size_t) {});
        },
        Error);
}

TEST(XlsxBadInput, RowsOutOfOrderAndRepeatedCellsStayCorrect) {
    auto book = xlsx::readXlsx(withCells("<row r=\"5\"><c r=\"A5\"><v>5</v></c></row>"
                                         "<row r=\"2\"><c r=\"B2\"><v>2</v></c><c r=\"A2\"><v>1</v></c></row>"
                                         "<row r=\"5\"><c r=\"A5\"><v>6</v></c></row>"),
                               "order.xlsx");
    const Worksheet& s = book->worksheets().item(1);
    // Four cell elements give three cells because A5 occurs twice, and the later value, 6,
    // replaces the first.
    EXPECT_EQ(s.cellCount(), 3u);
    EXPECT_EQ(s.value(2, 1), Value::fromNumber(1));
    EXPECT_EQ(s.value(2, 2), Value::fromNumber(2));
    EXPECT_EQ(s.value(5, 1), Value::fromNumber(6));
}
