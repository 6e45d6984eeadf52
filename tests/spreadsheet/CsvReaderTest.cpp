/*
 * Checks how readCsv turns bytes into a workbook with one sheet: finding the encoding, splitting
 * records and fields, typing each field and keeping to the limits of a sheet. Most tests walk a
 * table of small inputs, read each one from memory and compare cells with what is expected. Text
 * that cannot be decoded, too many rows or columns, and too many values must end in an Error.
 */
#include "spreadsheet/csv/CsvReader.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/csv/TextEncoding.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using testsupport::Grid;
using testsupport::numberFormatOf;
using testsupport::sheetGrid;

namespace {

// Takes a view with its own length, so UTF-16 input with zero bytes inside arrives whole.
std::unique_ptr<Workbook> read(std::string_view bytes) {
    return csv::readCsv(bytes, "data.csv", "data");
}

struct FieldCase {
    const char* field;
    const char* expected; // in the builder's cell notation ("'" marks text that reads like a constant)
    const char* format;   // number format the typing implies
};

// Each field as typing it into a General cell stores it.
TEST(CsvReaderTest, TypesFieldsAsAGeneralCellDoes) {
    // Commas count as grouping only in groups of three: 1,234 becomes 1234 with #,##0, while 12,34
    // stays text. A percent sign divides by 100, so 12.5% is stored as 0.125 with 0.00%. Error
    // names match in any case but must be complete, so #NAME without its question mark is text.
    // Dates and fractions stay text, and so does 1e999, which is too large for a double.
    const std::vector<FieldCase> cases = {
        {"42", "42", "General"},
        {"007", "7", "General"},
        {"-3.5", "-3.5", "General"},
        {"+5", "5", "General"},
        {".5", "0.5", "General"},
        {"1E5", "100000", "General"},
        {"2.5e-3", "0.0025", "General"},
        {" 12 ", "12", "General"},
        {"1,234", "1234", "#,##0"},
        {"1,234,567.5", "1234567.5", "#,##0.00"},
        {"12,34", "12,34", "General"},
        {"1234,567", "1234,567", "General"},
        {"50%", "0.5", "0%"},
        {"12.5%", "0.125", "0.00%"},
        {"true", "TRUE", "General"},
        {"FaLsE", "FALSE", "General"},
        {"#N/A", "#N/A", "General"},
        {"#div/0!", "#DIV/0!", "General"},
        {"#NAME", "#NAME", "General"},
        {"2024-01-05", "2024-01-05", "General"},
        {"1/2", "1/2", "General"},
        {"-", "-", "General"},
        {"1e", "1e", "General"},
        {"1e999", "'1e999", "General"},
        {"inf", "'inf", "General"},
        {"0x10", "'0x10", "General"},
        {"=A1+1", "=A1+1", "General"},
        {"中文", "中文", "General"},
    };
    for (const FieldCase& c : cases) {
        // The quotes keep a field such as 1,234 in one cell. They do not make it text: a quoted
        // number is typed like a bare one.
        auto book = read("\"" + std::string(c.field) + "\"\n");
        const Worksheet& s = book->worksheets().item(1);
        std::string expected = c.expected;
        if (std::string_view(c.field) == "=A1+1") {
            // Kept as text: a csv never carries live formulas into the merged workbook.
            EXPECT_EQ(s.value(1, 1).kind, Value::Kind::Text);
            EXPECT_EQ(s.value(1, 1).text, "=A1+1");
            continue;
        }
        EXPECT_EQ(testsupport::describeCell(s, 1, 1), expected) << c.field;
        EXPECT_EQ(numberFormatOf(s, 1, 1), c.format) << c.field;
    }
}

// Numbers that stay text are stored as the field reads, spaces included.
TEST(CsvReaderTest, TextKeepsItsSpaces) {
    // Spaces around a number are dropped, as " 12 " shows above, but text must come back byte for
    // byte, whether quoted or not.
    auto book = read(" a b ,\"  \"\n");
    EXPECT_EQ(book->worksheets().item(1).value(1, 1).text, " a b ");
    EXPECT_EQ(book->worksheets().item(1).value(1, 2).text, "  ");
}

struct LayoutCase {
    const char* name;
    std::string text;
    // A rectangle: shorter records are filled up with "", so the record y under a row of two cells
    // reads {"y", ""}.
    Grid expected;
};

TEST(CsvReaderTest, SplitsRecordsAndFieldsAsRfc4180) {
    // CR, LF and CRLF each end one record, and a final line break adds no row. An empty line in
    // the middle does count: a,,c, then nothing, then ,e gives three rows. Inside quotes, commas
    // and line breaks are data and are kept as they are, and text after a closing quote is joined
    // to the field, so "ab"c gives abc.
    const std::vector<LayoutCase> cases = {
        {"CrLf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"Lf", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"Cr", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"NoFinalNewline", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"QuotedComma", "\"a,b\",c\n", {{"a,b", "c"}}},
        {"DoubledQuote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"QuotedNewlines", "\"line1\r\nline2\",x\ny\n", {{"line1\r\nline2", "x"}, {"y", ""}}},
        {"EmptyFieldsAndLines", "a,,c\n\n,e\n", {{"a", "", "c"}, {"", "", ""}, {"", "e", ""}}},
        {"TrailingComma", "a,\nb,c", {{"a", ""}, {"b", "c"}}},
        {"QuotedNumberIsANumber", "\"1,234\",\"007\"\n", {{"1234", "7"}}},
        {"TextAfterClosingQuote", "\"ab\"c,d\n", {{"abc", "d"}}},
        {"UnterminatedQuoteTakesTheRest", "a,\"b,c\nd", {{"a", "b,c\nd"}}},
    };
    for (const LayoutCase& c : cases) {
        auto book = read(c.text);
        EXPECT_EQ(sheetGrid(book->worksheets().item(1)), c.expected) << c.name;
    }
}

TEST(CsvReaderTest, SheetAndWorkbookAreNamedAsGiven) {
    auto book = csv::readCsv("x\n", "Sales 2024.csv", "Sales 2024");
    EXPECT_EQ(book->name(), "Sales 2024.csv");
    ASSERT_EQ(book->worksheets().count(), 1);
    EXPECT_EQ(book->worksheets().item(1).name(), "Sales 2024");
    // Compares addresses: the active sheet must be the very sheet that item(1) returns, not an
    // equal one.
    EXPECT_EQ(&book->activeSheet(), &book->worksheets().item(1));
}

struct EncodingCase {
    const char* name;
    std::string bytes;
    const char* expected; // first cell, UTF-8
};

TEST(CsvReaderTest, DetectsTheEncoding) {
    // The Gb18030 row has no mark and is told apart by failing as UTF-8: D6 opens a two-byte
    // sequence, but D0 cannot continue one. The UTF-16 rows contain zero bytes, so their length is
    // given: 2 for the mark plus 5 units of 2 bytes is 12. Their literals are split before the 1
    // because \01 would be read as a single octal escape.
    const std::vector<EncodingCase> cases = {
        {"Utf8", "\xE4\xB8\xAD\xE6\x96\x87,1\n", "中文"},
        {"Utf8Bom", "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87,1\n", "中文"},
        {"Gb18030", "\xD6\xD0\xCE\xC4,1\n", "中文"},
        {"Utf16Le",
         std::string("\xFF\xFE\x2D\x4E\x87\x65,\0"
                     "1\0\n\0",
                     12),
         "中文"},
        {"Utf16Be",
         std::string("\xFE\xFF\x4E\x2D\x65\x87\0,\0"
                     "1\0\n",
                     12),
         "中文"},
    };
    for (const EncodingCase& c : cases) {
        auto book = read(c.bytes);
        const Worksheet& s = book->worksheets().item(1);
        EXPECT_EQ(s.value(1, 1).text, c.expected) << c.name;
        // The second cell shows that decoding also holds after the Chinese text and that the
        // decoded digit is typed as a number.
        EXPECT_EQ(s.value(1, 2).number, 1) << c.name;
    }
}

TEST(CsvReaderTest, RefusesTextInNoKnownEncoding) {
    const std::vector<std::string> cases = {
        "abc\x80\n",                        // 0x80 is no GB18030 lead byte
        "ab\xFF\n",                         // nor is 0xFF
        "\xEF\xBB\xBF\xC3\n",               // a UTF-8 mark before broken UTF-8
        std::string("\xFF\xFE\x00\xD8", 4), // UTF-16 with a lone surrogate
        std::string("\xFF\xFE\x41", 3),     // UTF-16 cut in half a unit
    };
    // Bytes that cannot be decoded must stop the read; they are not replaced or dropped.
    for (const std::string& bytes : cases) {
        EXPECT_THROW(read(bytes), Error) << bytes;
    }
}

TEST(CsvReaderTest, Utf8Validation) {
    EXPECT_TRUE(csv::isValidUtf8("plain ascii text of some length"));
    EXPECT_TRUE(csv::isValidUtf8("\xF0\x9F\x98\x80"));
    // These two bytes would decode to 2F, the slash, which has to be written as one byte. The next
    // two rows would give U+D800 and U+110000.
    EXPECT_FALSE(csv::isValidUtf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(csv::isValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(csv::isValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    EXPECT_FALSE(csv::isValidUtf8("abcdefgh\xE4\xB8")); // cut off
}

TEST(CsvReaderTest, RefusesMoreRowsOrColumnsThanASheetHolds) {
    // kMaxRows - 1 line breaks put "last" on row kMaxRows, the last one allowed. One more break
    // moves it past the end.
    std::string rows(static_cast<size_t>(kMaxRows - 1), '\n');
    auto full = read(rows + "last\n");
    EXPECT_EQ(full->worksheets().item(1).value(kMaxRows, 1).text, "last");
    EXPECT_THROW(read(rows + "\nlast"), Error);
    // kMaxColumns commas separate kMaxColumns + 1 fields, one too many. With one comma removed, x
    // lands in the last column.
    std::string cols(static_cast<size_t>(kMaxColumns), ',');
    EXPECT_THROW(read(cols + "x"), Error);
    cols.pop_back();
    auto book = read(cols + "x");
    EXPECT_EQ(book->worksheets().item(1).value(1, kMaxColumns).text, "x");
}

TEST(CsvReaderTest, RefusesMoreValuesThanTheCap) {
    // The cap of 3 is itself allowed, and empty fields do not count: 1, 2 and 3 are three values
    // in five fields. The 4 in the next input is the fourth value and throws.
    EXPECT_NO_THROW(csv::readCsv("1,2\n,,3\n", "a.csv", "a", 3));
    EXPECT_THROW(csv::readCsv("1,2\n,,3\n4\n", "a.csv", "a", 3), Error);
}

} // namespace
