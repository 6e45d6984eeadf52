/*
 * Saves workbooks with writeXlsx and checks the result in three ways: by loading the file back, by
 * asking openpyxl what it sees, and by matching the XML text that single part writers produce.
 * richWorkbook builds the main input, saveAndLoad carries it through a file in the test's
 * temporary folder, and sameCells with sameLayoutAndStyles compare both ends. A loaded workbook
 * has its own style tables and sheet objects, so indexes and pointers are turned into contents or
 * positions before they are compared. The openpyxl test skips itself where that package can't be
 * imported.
 */
#include "spreadsheet/xlsx/XlsxWriter.h"
#include "spreadsheet/xlsx/XlsxParts.h"
#include "spreadsheet/xlsx/XlsxReader.h"

#include "spreadsheet/Error.h"
#include "tests/spreadsheet/xlsx/XlsxFixture.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace spreadsheet;
using testsupport::describeCell;

namespace {

// A style with its font, fill and border copied out of the tables, so that two workbooks compare
// equal even if their tables number the entries differently. The defaulted comparison needs a
// working == on each member type.
struct ResolvedStyle {
    Font font;
    Fill fill;
    Border border;
    CellStyle style; // with its table indexes cleared
    friend bool operator==(const ResolvedStyle&, const ResolvedStyle&) = default;
};

ResolvedStyle resolve(const StyleTable& table, uint32_t index) {
    ResolvedStyle r;
    r.style = table.style(index);
    r.font = table.font(r.style.font);
    r.fill = table.fill(r.style.fill);
    r.border = table.border(r.style.border);
    // The indexes are cleared only after the lookups above have used them. Font 3 in one table and
    // font 1 in the other then compare equal as long as the fonts themselves match.
    r.style.font = r.style.fill = r.style.border = 0;
    return r;
}

// Everything a load and a save must keep, beyond the cells' values and formulas.
::testing::AssertionResult sameLayoutAndStyles(const Workbook& a, const Workbook& b) {
    // The sheet collections are reached through a non-const workbook, but everything below only
    // reads from them.
    auto& sa = const_cast<Workbook&>(a).worksheets();
    auto& sb = const_cast<Workbook&>(b).worksheets();
    // The active sheets are compared by position because the two workbooks hold different
    // Worksheet objects. Equal counts also keep sb.item(i) in range in the loop below.
    if (sa.count() != sb.count() || sa.indexOf(a.activeSheet()) != sb.indexOf(b.activeSheet())) {
        return ::testing::AssertionFailure() << "sheet count or active sheet differs";
    }
    for (int i = 1; i <= sa.count(); ++i) {
        const Worksheet& x = sa.item(i);
        const Worksheet& y = sb.item(i);
        if (x.visibility() != y.visibility() || x.mergedRanges() != y.mergedRanges() ||
            x.defaultRowHeight() != y.defaultRowHeight() || x.defaultColumnWidth() != y.defaultColumnWidth()) {
            return ::testing::AssertionFailure() << "sheet " << x.name() << ": state, merges or defaults differ";
        }
        // The bound of 30 reaches well past the columns that richWorkbook formats, the last of
        // which is column 6. A column without a ColumnInfo counts as visible with style 0, so a
        // missing entry equals one that spells out those values.
        for (int c = 1; c <= 30; ++c) {
            const ColumnInfo* cx = x.columnInfo(c);
            const ColumnInfo* cy = y.columnInfo(c);
            if (x.columnWidth(c) != y.columnWidth(c) || (cx && cx->hidden) != (cy && cy->hidden) ||
                resolve(a.styles(), cx ? cx->style : 0) != resolve(b.styles(), cy ? cy->style : 0)) {
                return ::testing::AssertionFailure() << "sheet " << x.name() << ": column " << c << " differs";
            }
        }
        bool same = true;
        std::string where;
        // A return inside the lambda would leave only the lambda, so a mismatch is noted in `same`
        // and `where` and reported after the walk. With several mismatches, `where` names the last
        // one found.
        x.forEachRow([&](const RowView& row) {
            const RowInfo* ry = y.rowInfo(row.row);
            if (x.rowHeight(row.row) != y.rowHeight(row.row) || (row.info && row.info->hidden) != (ry && ry->hidden) ||
                (row.info && row.info->customHeight) != (ry && ry->customHeight)) {
                same = false;
                where = "row " + std::to_string(row.row);
            }
            for (const Cell& c : row.cells) {
                const Cell* cy = y.cell(row.row, c.col);
                // A cell missing from b is a difference even if it holds no value, which is how a
                // lost formatting-only cell gets noticed.
                if (!cy || resolve(a.styles(), c.style) != resolve(b.styles(), cy->style)) {
                    same = false;
                    where = relativeAddress({row.row, c.col, row.row, c.col});
                }
            }
        });
        if (!same) {
            return ::testing::AssertionFailure() << "sheet " << x.name() << ": " << where << " differs";
        }
    }
    const auto& na = a.names().all();
    const auto& nb = b.names().all();
    if (na.size() != nb.size()) {
        return ::testing::AssertionFailure() << "name counts differ";
    }
    // Names are matched by position, so both workbooks must list them in the same order.
    for (size_t i = 0; i < na.size(); ++i) {
        auto scope = [](const Workbook& book, const Worksheet* s) {
            // Scope sheets are compared by index, as their pointers differ between the workbooks;
            // a name without a scope sheet gives 0.
            return s ? const_cast<Workbook&>(book).worksheets().indexOf(*s) : 0;
        };
        if (na[i].name != nb[i].name || na[i].refersTo != nb[i].refersTo || na[i].hidden != nb[i].hidden ||
            scope(a, na[i].scope) != scope(b, nb[i].scope)) {
            return ::testing::AssertionFailure() << "name " << na[i].name << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// A workbook with every kind of value, formula, style and layout the model keeps.
std::unique_ptr<Workbook> richWorkbook() {
    // In a formula's text, the part after the bar is its cached result: "=A1*2|6.5" is the formula
    // A1*2 with 6.5 stored, which fits A1 = 3.25. The texts are chosen to strain the writer:
    // markup characters, outer spaces, control characters that XML 1.0 can't hold, and
    // "a_x0041_b", which looks like an escape but is plain text.
    auto book = testsupport::makeWorkbook({
        {"Data",
         {{"3.25", "=A1*2|6.5", "text", "TRUE", "#DIV/0!"},
          {"-0.1", "=A2&\"<&>\"|-0.1<&>", "  padded  ", "FALSE", "#N/A"},
          {"1E+300", "=SUM(A1:A2)|3.15", "a_x0041_b", "=A1>1|TRUE", "=1/0|#DIV/0!"},
          {"45292", "=Second!A1|", "文字 \"quoted\" 'x'",
           "ctrl\x01\x1f"
           "end",
           "line\nbreak\ttab"}}},
        {"Second", {{"1", "2"}}},
        {"Hidden", {{"x"}}},
    });
    StyleTable& t = book->styles();
    Font font;
    font.name = "Arial";
    font.size = 13.5;
    font.bold = font.italic = font.strike = true;
    font.underline = "double";
    font.vertAlign = "superscript";
    // The slot that matters depends on the kind: 4 is in the third place for a theme colour, while
    // below the RGB value is in the second and the index 64 in the fourth.
    font.color = {Color::Kind::Theme, 0, 4, 0, -0.25};
    font.family = 2;
    font.charset = 134;
    font.scheme = "minor";
    Fill fill;
    fill.pattern = "solid";
    fill.foreground = {Color::Kind::Rgb, 0xFF00B050, 0, 0, 0};
    fill.background = {Color::Kind::Indexed, 0, 0, 64, 0};
    Border border;
    border.left = {"thin", {Color::Kind::Auto, 0, 0, 0, 0}};
    border.bottom = {"double", {Color::Kind::Rgb, 0xFF112233, 0, 0, 0}};
    border.diagonal = {"dashed", {}};
    border.diagonalUp = true;
    CellStyle style;
    // Font, fill and border go into the tables first, since the style refers to them by the
    // indexes that the add calls return.
    style.font = t.addFont(font);
    style.fill = t.addFill(fill);
    style.border = t.addBorder(border);
    style.numberFormat = "0.00%";
    style.alignment = {"center", "top", true, false, 2, 45};
    style.locked = false;
    style.hidden = true;
    uint32_t rich = t.addStyle(style);
    CellStyle custom;
    // The quoted non-ASCII literal and the second section make the writer escape quotes inside an
    // attribute and keep the whole code together.
    custom.numberFormat = "#,##0.0\"元\";[Red]-#,##0.0";
    uint32_t money = t.addStyle(custom);
    CellStyle date;
    date.numberFormat = "yyyy-mm-dd";
    uint32_t dateStyle = t.addStyle(date);

    Worksheet& data = book->worksheets().item(1);
    // Row comes before column, so (2, 1) is A2 and (4, 1) is A4.
    data.setStyle(1, 1, rich);
    data.setStyle(2, 1, money);
    data.setStyle(4, 1, dateStyle);
    data.setStyle(6, 6, rich); // formatting alone
    data.setRowHeight(2, 30);
    // Row 8 holds no cells, so its hidden flag and style exist only in this RowInfo.
    RowInfo hiddenRow;
    hiddenRow.hidden = true;
    hiddenRow.style = money;
    data.setRowInfo(8, hiddenRow);
    ColumnInfo wide;
    wide.width = 20.5;
    wide.customWidth = true;
    // The first two arguments are the ends of a column span: this sets B and C, and the call for
    // 5, 5 sets E alone.
    data.setColumnInfo(2, 3, wide);
    ColumnInfo hiddenCol;
    hiddenCol.width = 5;
    hiddenCol.customWidth = true;
    hiddenCol.hidden = true;
    hiddenCol.style = money;
    data.setColumnInfo(5, 5, hiddenCol);
    // Top row, left column, bottom row, right column: this is A6:C7, as the openpyxl test expects.
    data.addMergedRange({6, 1, 7, 3});
    data.setDefaultRowHeight(16.5);
    data.setDefaultColumnWidth(10);

    Worksheet& second = book->worksheets().item(2);
    book->worksheets().item(3).setVisibility(SheetVisibility::Hidden);
    // The third member is the scope: null makes the name workbook-wide, a sheet pointer makes it
    // local to that sheet. The pointer has to belong to this same book, or its index couldn't be
    // found when scopes are compared.
    book->names().add({"Rate", "Data!$A$1", nullptr, false});
    book->names().add({"_xlnm.Print_Titles", "Second!$1:$1", &second, false});
    book->names().add({"Secret", "Data!$B$2:$C$3", nullptr, true});
    book->names().add({"Local", "Second!$B$1", &second, false});
    // The second sheet is made active so that a load which merely falls back to the first sheet
    // fails the comparison.
    book->setActiveSheet(second);
    return book;
}

// Writes to out.xlsx and parses the bytes read back from it. tempDir() empties the folder on each
// call, so the path given through `saved` holds its file only until the same test calls tempDir()
// or saveAndLoad again.
std::unique_ptr<Workbook> saveAndLoad(const Workbook& book, std::filesystem::path* saved = nullptr) {
    std::filesystem::path path = xlsxtest::tempDir() / "out.xlsx";
    xlsx::writeXlsx(book, path);
    if (saved) {
        *saved = path;
    }
    return xlsx::readXlsx(xlsxtest::readFile(path), "out.xlsx");
}

// Only an exit status of 0 counts, so a missing interpreter and a failed import both give false
// and lead to a skip.
bool havePythonWithOpenpyxl() {
    return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0;
}

// Returns the script's output as a set of lines, so order and duplicates don't matter to the
// caller. Error output is merged in, which puts a Python traceback into the failure message.
std::set<std::string> openpyxlFacts(const std::filesystem::path& file) {
    // The script is found relative to this source file, so the source tree must be present when
    // the test runs.
    std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "xlsx" / "read_with_openpyxl.py";
    std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' 2>&1";
    std::set<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return lines;
    }
    std::string all;
    char buf[4096];
    size_t n = 0;
    // The pipe is read to its end before pclose, so the script can finish writing and its exit
    // status is meaningful.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        all.append(buf, n);
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_EQ(pclose(pipe), 0) << all;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // A last line without a newline is still kept: for "a\nb" the second search fails, end
        // becomes 3, "b" is stored, and start = 4 ends the loop.
        if (end == std::string::npos) {
            end = all.size();
        }
        lines.insert(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST(XlsxWriter, SavedWorkbookLoadsBackEqual) {
    auto book = richWorkbook();
    auto back = saveAndLoad(*book);
    EXPECT_TRUE(testsupport::sameCells(*book, *back));
    EXPECT_TRUE(sameLayoutAndStyles(*book, *back));
    const Worksheet& data = back->worksheets().item(1);
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // the "e" of "end" would join \x1f.
    EXPECT_EQ(describeCell(data, 4, 4), "ctrl\x01\x1f"
                                        "end");
    // Unescaped, the middle would read back as the letter A and give "aAb".
    EXPECT_EQ(describeCell(data, 3, 3), "a_x0041_b");
    EXPECT_EQ(describeCell(data, 4, 5), "line\nbreak\ttab");
    // F6 carries formatting alone, so it must come back as an empty cell and not vanish.
    EXPECT_EQ(data.cell(6, 6)->kind, CellKind::Empty);
}

// A load of a saved workbook and a second save give the same workbook again: nothing drifts.
TEST(XlsxWriter, SecondRoundTripIsStable) {
    // The baseline is the workbook after one trip, not the built one, so a failure here points at
    // a change made by the second trip.
    auto once = saveAndLoad(*richWorkbook());
    auto twice = saveAndLoad(*once);
    EXPECT_TRUE(testsupport::sameCells(*once, *twice));
    EXPECT_TRUE(sameLayoutAndStyles(*once, *twice));
}

TEST(XlsxWriter, ThemeFromTheSourceIsWrittenBack) {
    auto book = testsupport::makeWorkbook({{"S", {{"1"}}}});
    const std::string theme = "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/"
                              "drawingml/2006/main\" name=\"Kept\"><a:themeElements/></a:theme>";
    book->setThemeXml(theme);
    // The theme has to come back byte for byte, so rewriting it as equivalent XML would fail.
    EXPECT_EQ(saveAndLoad(*book)->themeXml(), theme);
    // Without a kept theme the default one is written, and read back as the workbook's theme.
    auto plain = saveAndLoad(*testsupport::makeWorkbook({{"S", {{"1"}}}}));
    EXPECT_NE(plain->themeXml().find("<a:clrScheme name=\"Office\">"), std::string::npos);
}

TEST(XlsxWriter, IndependentReaderSeesValuesFormulasFormatsAndLayout) {
    if (!havePythonWithOpenpyxl()) {
        GTEST_SKIP() << "/usr/bin/python3 has no openpyxl";
    }
    std::filesystem::path file;
    // Only the file matters here, and no further tempDir() call may come before the script has
    // read it.
    saveAndLoad(*richWorkbook(), &file);
    std::set<std::string> facts = openpyxlFacts(file);
    // Each entry is one tab-separated line of the script's output, and lines not listed here are
    // ignored. Sheet positions count from 0, so "active 1" and the 1 beside Local both mean
    // Second. A4 stores 45292, which its date format makes openpyxl report as 2024-01-01.
    const std::vector<std::string> expected = {
        "sheet\t0\tData\tvisible",
        "sheet\t1\tSecond\tvisible",
        "sheet\t2\tHidden\thidden",
        "active\t1",
        "cell\tData\tA1\tn\t3.25\t0.00%",
        "cell\tData\tA2\tn\t-0.1\t#,##0.0\"元\";[Red]-#,##0.0",
        "cell\tData\tA3\tn\t1e+300\tGeneral",
        "cell\tData\tA4\td\t2024-01-01 00:00:00\tyyyy-mm-dd",
        "cell\tData\tE4\ts\t'line\\nbreak\\ttab'\tGeneral",
        "cell\tData\tB1\tf\t=A1*2\tGeneral",
        "cached\tData\tB1\tn\t6.5",
        "cell\tData\tB2\tf\t=A2&\"<&>\"\tGeneral",
        "cached\tData\tB2\ts\t-0.1<&>",
        "cell\tData\tC1\ts\ttext\tGeneral",
        "cell\tData\tC2\ts\t'  padded  '\tGeneral",
        "cell\tData\tC4\ts\t文字 \"quoted\" 'x'\tGeneral",
        "cell\tData\tD1\tb\tTRUE\tGeneral",
        "cached\tData\tD3\tb\tTRUE",
        "cell\tData\tE1\te\t#DIV/0!\tGeneral",
        "cell\tData\tE2\te\t#N/A\tGeneral",
        "cached\tData\tE3\te\t#DIV/0!",
        "width\tData\tB\t20.5",
        "width\tData\tE\t5",
        "height\tData\t2\t30",
        "merged\tData\tA6:C7",
        "cell\tSecond\tB1\tn\t2\tGeneral",
        "name\tRate\t-\tData!$A$1",
        "name\tLocal\t1\tSecond!$B$1",
        "name\tSecret\t-\tData!$B$2:$C$3",
    };
    for (const auto& line : expected) {
        EXPECT_TRUE(facts.count(line)) << "openpyxl did not report: " << line;
    }
}

TEST(XlsxWriter, SharedStringsPartEscapesAndPreservesSpaces) {
    StringPool pool;
    xlsx::SharedStringTable table(0);
    for (std::string_view text : {"a<b&c>", " lead", "bell\x07", "_x0041_", "a<b&c>"}) {
        // Each call counts one use, but a repeated text gets its earlier index: five calls with
        // "a<b&c>" twice give count 5 and uniqueCount 4.
        table.indexOf(pool.intern(text));
    }
    std::string out;
    xlsx::writeSharedStringsPart(out, pool, table);
    // The leading space needs xml:space="preserve" to survive, and the bell character is written
    // as _x0007_ because XML 1.0 can't hold it. In the literal text "_x0041_" the first underscore
    // becomes _x005F_, so a reader doesn't turn the text into "A".
    EXPECT_NE(out.find("count=\"5\" uniqueCount=\"4\">"
                       "<si><t>a&lt;b&amp;c&gt;</t></si>"
                       "<si><t xml:space=\"preserve\"> lead</t></si>"
                       "<si><t>bell_x0007_</t></si>"
                       "<si><t>_x005F_x0041_</t></si></sst>"),
              std::string::npos)
        << out;
}

TEST(XlsxWriter, WorksheetPartWritesEachCellForm) {
    auto book = testsupport::makeWorkbook({{"S", {{"1.5", "=A1*2|3", "=\"a\"&\"b\"|ab", "#REF!", "TRUE", "x"}}}});
    xlsx::SharedStringTable table(book->strings().size());
    std::string out;
    xlsx::writeWorksheetPart(out, book->worksheets().item(1), true, table);
    EXPECT_NE(out.find("<dimension ref=\"A1:F1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"),
              std::string::npos)
        << out;
    // A formula's text result is written in place with t="str" and takes no shared string. That is
    // why "x" gets shared index 0 although "ab" comes before it in the row.
    EXPECT_NE(out.find("<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\"><f>A1*2</f><v>3</v></c>"
                       "<c r=\"C1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"D1\" t=\"e\"><v>#REF!</v></c>"
                       "<c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" t=\"s\"><v>0</v></c></row>"),
              std::string::npos)
        << out;
}

TEST(XlsxWriter, WorkbookPartAsksForRecalculationAndScopesNames) {
    auto book = testsupport::makeWorkbook({{"A", {}}, {"B & C", {}}});
    Worksheet& b = book->worksheets().item(2);
    book->names().add({"_xlnm.Print_Area", "'B & C'!$A$1", &b, false});
    book->setActiveSheet(b);
    std::string out;
    xlsx::writeWorkbookPart(out, *book);
    // activeTab and localSheetId count sheets from 0 while sheetId and r:id start at 1, so the
    // second sheet appears as 1 here and as 2 in its sheet element.
    EXPECT_NE(out.find("<workbookView activeTab=\"1\"/>"), std::string::npos) << out;
    EXPECT_NE(out.find("<sheet name=\"B &amp; C\" sheetId=\"2\" r:id=\"rId2\"/>"), std::string::npos) << out;
    EXPECT_NE(out.find("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'B &amp; C'!$A$1</definedName>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"), std::string::npos) << out;
}

TEST(XlsxWriter, StylesPartKeepsBuiltinIdsAndNumbersCustomFormatsFrom164) {
    StyleTable table;
    // "0.00" and "m/d/yyyy" are built-in formats with ids 2 and 14 and need no numFmt element. The
    // other two are numbered in the order they were added, 164 and 165, hence the count of 2.
    for (const char* code : {"0.00", "yyyy\"年\"m\"月\"", "m/d/yyyy", "0.000"}) {
        CellStyle s;
        s.numberFormat = code;
        table.addStyle(s);
    }
    std::string out;
    xlsx::writeStylesPart(out, table);
    EXPECT_NE(
        out.find("<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
                 "<numFmt numFmtId=\"165\" formatCode=\"0.000\"/></numFmts>"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("<xf numFmtId=\"2\" "), std::string::npos) << out;
    EXPECT_NE(out.find("<xf numFmtId=\"14\" "), std::string::npos) << out;
}

// A sheet big enough to be spilled to a temporary file while it is written.
TEST(XlsxWriter, LargeSheetRoundTrips) {
    auto book = std::make_unique<Workbook>("big.xlsx");
    Worksheet& s = book->worksheets().append("Big");
    book->setActiveSheet(s);
    // Each row's cached result agrees with its formula: row 7 holds 3.5 in A, and A7*2 is stored
    // with 7. The text column repeats 100 distinct strings, so shared strings are reused across
    // the sheet. Three cells in each of 20000 rows make the 60000 checked below.
    for (int r = 1; r <= 20000; ++r) {
        s.setValue(r, 1, Value::fromNumber(r * 0.5));
        s.setValue(r, 2, Value::fromText("row " + std::to_string(r % 100)));
        s.setFormula(r, 3, Formula::parse("A" + std::to_string(r) + "*2", r, 3), Value::fromNumber(r));
    }
    auto back = saveAndLoad(*book);
    EXPECT_EQ(back->worksheets().item(1).cellCount(), 60000u);
    EXPECT_TRUE(testsupport::sameCells(*book, *back));
}

TEST(XlsxWriter, UnwritablePathAndSheetlessWorkbookGiveErrors) {
    auto book = testsupport::makeWorkbook({{"S", {{"1"}}}});
    // The parent folders don't exist, so the writer has to report an error and not create them.
    EXPECT_THROW(xlsx::writeXlsx(*book, xlsxtest::tempDir() / "no" / "such" / "dir" / "x.xlsx"), Error);
    Workbook empty("empty.xlsx");
    // This folder does exist, which leaves the lack of sheets as the reason for the error.
    EXPECT_THROW(xlsx::writeXlsx(empty, xlsxtest::tempDir() / "empty.xlsx"), Error);
}
