/*
 * Loads complete xlsx packages and checks what the workbook model holds afterwards. One package is
 * produced by libxlsxwriter, so that reader and writer cannot share a mistake; the others are XML
 * strings zipped by the fixture, for forms that library does not write. Most checks go through
 * describeCell, which shows a cell as its value or as formula, bar, cached value. Where storage
 * matters, tests compare pool entries and formula handles directly, since equal text alone would
 * not prove sharing.
 */
#include "spreadsheet/xlsx/XlsxReader.h"

#include "spreadsheet/Error.h"
#include "tests/spreadsheet/xlsx/XlsxFixture.h"
#include "tests/support/WorkbookBuilder.h"

#include <xlsxwriter.h>

#include <gtest/gtest.h>

using namespace spreadsheet;
using testsupport::describeCell;

namespace {

const Worksheet& sheetNamed(const Workbook& book, const std::string& name) {
    // The cast is needed because worksheets() is not callable on a const Workbook; the sheet is
    // handed back as const again.
    return const_cast<Workbook&>(book).worksheets().item(name);
}

const CellStyle& styleAt(const Worksheet& sheet, int row, int col) {
    const Cell* c = sheet.cell(row, col);
    // EXPECT_NE records a failure but does not stop, so the next line still has to cope with a
    // null cell and uses style 0.
    EXPECT_NE(c, nullptr);
    return sheet.parent().styles().style(c ? c->style : 0);
}

// A workbook written by libxlsxwriter, an independent writer, with every property the reader keeps.
std::string libxlsxwriterWorkbook() {
    std::filesystem::path path = xlsxtest::tempDir() / "independent.xlsx";
    // Rows and columns in this library count from zero, while the model counts from one: what is
    // written at 5, 3 is checked as cell(6, 4).
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* data = workbook_add_worksheet(wb, "Data");
    lxw_worksheet* second = workbook_add_worksheet(wb, "第二页");
    lxw_worksheet* third = workbook_add_worksheet(wb, "Hidden one");

    lxw_format* decimals = workbook_add_format(wb);
    format_set_num_format(decimals, "0.000");
    lxw_format* date = workbook_add_format(wb);
    // Chooses a built-in format by its number, so the file carries no format text and the reader
    // must supply m/d/yyyy itself.
    format_set_num_format_index(date, 14);
    lxw_format* look = workbook_add_format(wb);
    format_set_bold(look);
    format_set_italic(look);
    format_set_font_name(look, "Arial");
    format_set_font_size(look, 14);
    format_set_font_color(look, 0xFF0000);
    format_set_pattern(look, LXW_PATTERN_SOLID);
    // In a solid fill the visible colour is the foreground one, so this background setting is
    // expected back as the fill's foreground.
    format_set_bg_color(look, 0xFFFF00);
    format_set_bottom(look, LXW_BORDER_THIN);
    format_set_bottom_color(look, 0x0000FF);
    format_set_align(look, LXW_ALIGN_CENTER);
    // A second call does not undo the first: horizontal and vertical alignment are kept apart in
    // the format.
    format_set_align(look, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(look);
    format_set_unlocked(look);

    worksheet_write_number(data, 0, 0, 3.25, decimals);
    worksheet_write_string(data, 1, 0, "hello", look);
    worksheet_write_string(data, 2, 0, "  spaced  ", nullptr);
    worksheet_write_boolean(data, 3, 0, 1, nullptr);
    worksheet_write_number(data, 4, 0, 45292, date);
    // The library does not calculate, so the result 6.5 is passed in and stored as the cached
    // value that the reader must keep.
    worksheet_write_formula_num(data, 0, 1, "=A1*2", nullptr, 6.5);
    worksheet_write_formula_str(data, 1, 1, "=A2&\"!\"", nullptr, "hello!");
    worksheet_write_string(data, 5, 3, "hello", nullptr); // the same text again: one shared string
    worksheet_set_row(data, 4, 30, nullptr);
    // Covers the columns with index 2 and 3, which the model numbers 3 and 4; column 5 must keep
    // the default width.
    worksheet_set_column(data, 2, 3, 20, nullptr);
    worksheet_merge_range(data, 6, 0, 7, 2, "merged", nullptr);
    worksheet_write_number(second, 1, 1, 42, nullptr);
    worksheet_activate(second);
    worksheet_hide(third);
    workbook_define_name(wb, "Rate", "=Data!$A$1");
    // The sheet in front of the name makes it local to that sheet, whereas Rate belongs to the
    // whole workbook.
    workbook_define_name(wb, "'第二页'!Local", "='第二页'!$B$2");
    // Closing writes the file and frees the workbook, so it must come before the file is read, and
    // none of the pointers above may be used afterwards.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return xlsxtest::readFile(path);
}

} // namespace

TEST(XlsxReader, LoadsEveryPropertyOfAnIndependentlyWrittenWorkbook) {
    auto book = xlsx::readXlsx(libxlsxwriterWorkbook(), "independent.xlsx");
    ASSERT_EQ(book->worksheets().count(), 3);
    EXPECT_EQ(book->worksheets().item(1).name(), "Data");
    EXPECT_EQ(book->worksheets().item(2).name(), "第二页");
    EXPECT_EQ(book->worksheets().item(3).name(), "Hidden one");
    EXPECT_EQ(book->worksheets().item(3).visibility(), SheetVisibility::Hidden);
    // The second sheet was activated before saving, so this fails if the reader simply takes the
    // first.
    EXPECT_EQ(book->activeSheet().name(), "第二页");

    const Worksheet& data = sheetNamed(*book, "Data");
    EXPECT_EQ(describeCell(data, 1, 1), "3.25");
    EXPECT_EQ(describeCell(data, 2, 1), "hello");
    EXPECT_EQ(describeCell(data, 3, 1), "  spaced  ");
    EXPECT_EQ(describeCell(data, 4, 1), "TRUE");
    EXPECT_EQ(describeCell(data, 5, 1), "45292");
    EXPECT_EQ(describeCell(data, 1, 2), "=A1*2|6.5");
    EXPECT_EQ(describeCell(data, 2, 2), "=A2&\"!\"|hello!");
    EXPECT_EQ(describeCell(data, 7, 1), "merged");
    // Equal texts share one pool entry.
    EXPECT_EQ(data.cell(2, 1)->text, data.cell(6, 4)->text);

    EXPECT_EQ(styleAt(data, 1, 1).numberFormat, "0.000");
    EXPECT_EQ(styleAt(data, 5, 1).numberFormat, "m/d/yyyy");
    const CellStyle& look = styleAt(data, 2, 1);
    const StyleTable& styles = book->styles();
    const Font& font = styles.font(look.font);
    EXPECT_TRUE(font.bold);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(font.name, "Arial");
    EXPECT_EQ(font.size, 14);
    EXPECT_EQ(font.color.kind, Color::Kind::Rgb);
    // The writer was given 0xFF0000 without alpha; the model holds full opacity in the top byte,
    // hence 0xFFFF0000.
    EXPECT_EQ(font.color.argb, 0xFFFF0000u);
    const Fill& fill = styles.fill(look.fill);
    EXPECT_EQ(fill.pattern, "solid");
    EXPECT_EQ(fill.foreground.argb, 0xFFFFFF00u);
    const Border& border = styles.border(look.border);
    EXPECT_EQ(border.bottom.style, "thin");
    EXPECT_EQ(border.bottom.color.argb, 0xFF0000FFu);
    // Only the bottom edge was set, and an edge without a line has an empty style name.
    EXPECT_EQ(border.top.style, "");
    EXPECT_EQ(look.alignment.horizontal, "center");
    EXPECT_EQ(look.alignment.vertical, "center");
    EXPECT_TRUE(look.alignment.wrapText);
    // Cells are locked unless a format says otherwise, so this proves that the protection setting
    // was read.
    EXPECT_FALSE(look.locked);
    // The default font of the file is the one of unstyled cells.
    EXPECT_EQ(styles.font(styles.style(0).font).name, "Calibri");

    EXPECT_EQ(data.rowHeight(5), 30);
    ASSERT_NE(data.rowInfo(5), nullptr);
    EXPECT_TRUE(data.rowInfo(5)->customHeight);
    EXPECT_EQ(data.rowHeight(4), kDefaultRowHeight);
    // A width of 20 characters is stored with 5 pixels of padding at 7 pixels per character: (20 *
    // 7 + 5) / 7 is about 20.71.
    EXPECT_NEAR(data.columnWidth(3), 20.71, 0.01);
    EXPECT_NEAR(data.columnWidth(4), 20.71, 0.01);
    EXPECT_EQ(data.columnWidth(5), kDefaultColumnWidth);
    ASSERT_EQ(data.mergedRanges().size(), 1u);
    // The corners are first row, first column, last row, last column, both ends included: the
    // zero-based 6, 0 to 7, 2 becomes A7:C8.
    EXPECT_EQ(data.mergedRanges()[0], (CellRect{7, 1, 8, 3}));

    const auto& names = book->names().all();
    ASSERT_EQ(names.size(), 2u);
    // Looks names up by text so that the test does not depend on their order. The pointer leads
    // into the book's own list and is valid only while the book lives.
    auto find = [&](const std::string& n) -> const DefinedName* {
        for (const auto& d : names) {
            if (d.name == n) {
                return &d;
            }
        }
        return nullptr;
    };
    ASSERT_NE(find("Rate"), nullptr);
    // The equals sign given to the writer is not part of the stored reference.
    EXPECT_EQ(find("Rate")->refersTo, "Data!$A$1");
    // A null scope means the name is visible in the whole workbook.
    EXPECT_EQ(find("Rate")->scope, nullptr);
    ASSERT_NE(find("Local"), nullptr);
    EXPECT_EQ(find("Local")->scope, &sheetNamed(*book, "第二页"));
    // Filling the model while loading must not count as a change by the user.
    EXPECT_TRUE(book->saved());
}

TEST(XlsxReader, OutlineListsSheetsAndScopedNamesWithoutCells) {
    auto outline = xlsx::readXlsxOutline(libxlsxwriterWorkbook());
    EXPECT_EQ(outline.format, FileFormat::Xlsx);
    EXPECT_EQ(outline.sheets, (std::vector<std::string>{"Data", "第二页", "Hidden one"}));
    ASSERT_EQ(outline.names.size(), 2u);
    for (const auto& n : outline.names) {
        // The sheet index counts from zero, so 1 is the second sheet, and -1 marks a name that
        // belongs to the workbook.
        EXPECT_EQ(n.sheetIndex, n.name == "Local" ? 1 : -1) << n.name;
    }
}

// Cell forms that common writers use and that libxlsxwriter does not: error values, inline and rich texts,
// shared formulas, array formulas, cells without references, rows out of order, prefixed element names.
TEST(XlsxReader, ReadsValueAndFormulaForms) {
    // Row 3 comes first, and its second and third cells have no reference, so they must take the
    // next columns, B3 and C3. B2 has an empty formula element and gets its text from group 0:
    // A1*2 moved down one row is A2*2. The text in rPh is a reading aid and must not end up in the
    // cell.
    std::string sheet = "<sheetData>"
                        "<row r=\"3\"><c r=\"A3\" t=\"e\"><v>#DIV/0!</v></c><c t=\"e\"><v>#N/A</v></c>"
                        "<c t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\">line </t></r>"
                        "<rPh><t>ignored</t></rPh></is></c></row>"
                        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1*2"
                        "</f><v>2</v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>"
                        "<row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>10</v></c>"
                        "<c r=\"C2\" t=\"str\"><f t=\"array\" ref=\"C2\">UPPER(\"x\")</f><v>X</v></c>"
                        "<c r=\"D2\" t=\"b\"><v>0</v></c><c r=\"E2\" t=\"d\"><v>2024-01-01T12:00:00</v></c>"
                        "<c r=\"F2\"><f>A1</f></c></row>"
                        "</sheetData>";
    // The two runs join into one text, and _x000D_ is the escaped form of a carriage return, so C1
    // becomes rich followed by that character.
    std::string sst = "<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch_x000D_</t></r></si>";
    auto book = xlsx::readXlsx(xlsxtest::zipParts(xlsxtest::onePackage(sheet, sst)), "forms.xlsx");
    const Worksheet& s = book->worksheets().item(1);
    // The ISO date in E2 becomes serial 45292 for the day plus 0.5 for noon. F2 has no cached
    // value, so nothing follows its formula.
    EXPECT_EQ(testsupport::sheetGrid(s, CellRect{1, 1, 3, 6}),
              (testsupport::Grid{{"1", "=A1*2|2", "rich\r", "", "", ""},
                                 {"5", "=A2*2|10", "=UPPER(\"x\")|X", "FALSE", "45292.5", "=A1"},
                                 {"#DIV/0!", "#N/A", "inline ", "", "", ""}}));
    // One parsed formula serves the whole shared group.
    EXPECT_EQ(s.cell(1, 2)->formula, s.cell(2, 2)->formula);
    // Three cells in row 1, six in row 2 and three in row 3; the empty places of the grid must not
    // be stored.
    EXPECT_EQ(s.cellCount(), 12u);
}

TEST(XlsxReader, DeclaredFullSheetWithTenCellsStoresTenCells) {
    std::string cells;
    for (int i = 1; i <= 10; ++i) {
        cells += "<row r=\"" + std::to_string(i * 1000) + "\"><c r=\"XFD" + std::to_string(i * 1000) + "\"><v>" +
                 std::to_string(i) + "</v></c></row>";
    }
    // The dimension claims all 17 billion cells of a sheet. It is only a hint, and a reader that
    // reserved memory by it would fail here.
    std::string sheet = "<dimension ref=\"A1:XFD1048576\"/><sheetData>" + cells + "</sheetData>";
    auto book = xlsx::readXlsx(xlsxtest::zipParts(xlsxtest::onePackage(sheet)), "big.xlsx");
    const Worksheet& s = book->worksheets().item(1);
    EXPECT_EQ(s.cellCount(), 10u);
    // The used area follows from the cells present, rows 1000 to 10000 in the last column, and not
    // from the declared dimension.
    EXPECT_EQ(s.usedRect(), (CellRect{1000, kMaxColumns, 10000, kMaxColumns}));
}

TEST(XlsxReader, FollowsRelationshipsToPartsWithOtherNamesAndPrefixes) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // No part has its usual name, so only the relationships lead to them. The target
    // ../data/./first.xml is resolved against the folder book and gives data/first.xml, while a
    // leading slash starts at the package root. Sheet order comes from the sheet elements, not
    // from the ids 7 and 3.
    xlsxtest::Parts parts{
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"a\" Type=\"" +
                            rel + "/officeDocument\" Target=\"/book/main.xml\"/></Relationships>"},
        {"book/main.xml", std::string("<x:workbook xmlns:x=\"") + xlsxtest::kMainNs + "\" xmlns:r=\"" + rel +
                              "\"><x:bookViews><x:workbookView activeTab=\"1\"/></x:bookViews><x:sheets>"
                              "<x:sheet name=\"One\" sheetId=\"7\" r:id=\"s1\"/>"
                              "<x:sheet name=\"Two\" sheetId=\"3\" r:id=\"s2\" state=\"veryHidden\"/></x:sheets>"
                              "<x:definedNames><x:definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">"
                              "Two!$A$1:$B$2</x:definedName></x:definedNames></x:workbook>"},
        {"book/_rels/main.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"s1\" Type=\"" +
             rel + "/worksheet\" Target=\"../data/./first.xml\"/><Relationship Id=\"s2\" Type=\"" + rel +
             "/worksheet\" Target=\"/data/second.xml\"/></Relationships>"},
        {"data/first.xml", std::string("<x:worksheet xmlns:x=\"") + xlsxtest::kMainNs +
                               "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row>"
                               "</x:sheetData></x:worksheet>"},
        {"data/second.xml", std::string("<worksheet xmlns=\"") + xlsxtest::kMainNs +
                                "\"><sheetData><row><c><v>2</v></c><c><v>3</v></c></row></sheetData></worksheet>"},
    };
    auto book = xlsx::readXlsx(xlsxtest::zipParts(parts), "odd.xlsx");
    ASSERT_EQ(book->worksheets().count(), 2);
    EXPECT_EQ(describeCell(book->worksheets().item(1), 1, 1), "1");
    const Worksheet& two = book->worksheets().item(2);
    // Neither the row nor the cells of this sheet have references, so the values 2 and 3 must land
    // in A1 and B1.
    EXPECT_EQ(describeCell(two, 1, 2), "3");
    EXPECT_EQ(two.visibility(), SheetVisibility::VeryHidden);
    // activeTab counts from zero, so 1 selects the second sheet, and it is kept as active although
    // it is very hidden.
    EXPECT_EQ(&book->activeSheet(), &two);
    ASSERT_EQ(book->names().count(), 1);
    // localSheetId is a zero-based sheet position as well, not a sheetId.
    EXPECT_EQ(book->names().item(1).scope, &two);
}

// Styles by theme and palette index, tints, and style indexes past the table (they fall back to the default).
TEST(XlsxReader, KeepsThemeAndIndexedColoursAndSurvivesBadStyleIndexes) {
    // The second cell format names border 9 although only one border exists, and cell B1 below
    // asks for style 99 out of two. Neither may index past its table.
    std::string styles = "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"0.0&quot;kg&quot;\"/></numFmts>"
                         "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
                         "</font></fonts><fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
                         "<fill><patternFill patternType=\"gray125\"/></fill><fill><patternFill "
                         "patternType=\"solid\"><fgColor theme=\"4\" tint=\"0.3999\"/><bgColor indexed=\"64\"/>"
                         "</patternFill></fill></fills><borders count=\"1\"><border/></borders>"
                         "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                         "<xf numFmtId=\"170\" fontId=\"0\" fillId=\"2\" borderId=\"9\"/></cellXfs>";
    std::string sheet = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"99\"><v>2</v></c>"
                        "</row></sheetData>";
    auto book = xlsx::readXlsx(xlsxtest::zipParts(xlsxtest::onePackage(sheet, "", styles)), "themed.xlsx");
    const Worksheet& s = book->worksheets().item(1);
    const CellStyle& style = styleAt(s, 1, 1);
    // The XML entities are decoded, so the stored format contains real quotes around kg.
    EXPECT_EQ(style.numberFormat, "0.0\"kg\"");
    const Fill& fill = book->styles().fill(style.fill);
    // Colours keep the form they had in the file: theme number and tint are not worked out into an
    // RGB value.
    EXPECT_EQ(fill.foreground.kind, Color::Kind::Theme);
    EXPECT_EQ(fill.foreground.theme, 4);
    EXPECT_DOUBLE_EQ(fill.foreground.tint, 0.3999);
    EXPECT_EQ(fill.background.kind, Color::Kind::Indexed);
    EXPECT_EQ(fill.background.indexed, 64);
    EXPECT_EQ(book->styles().font(style.font).color.kind, Color::Kind::Theme);
    EXPECT_EQ(style.border, 0u);
    EXPECT_EQ(s.cell(1, 2)->style, 0u);
    // A bad style index costs the cell only its formatting; its value is still read.
    EXPECT_EQ(describeCell(s, 1, 2), "2");
}

// Formulas written out in full down a column (as most writers do) share one parsed formula where they read the
// same once placed; any other text is parsed for itself.
TEST(XlsxReader, FormulasFilledDownShareOneParsedFormula) {
    std::string rows;
    // Text i goes into row i + 1 of column B. A1*2 in row 1 and A2*2 in row 2 both mean the cell
    // to the left times 2, so they can share, while A3*3 differs in its constant. The fixed $A$1
    // reads the same from rows 4 and 5.
    const std::vector<std::string> texts = {"A1*2",    "A2*2",          "A3*3",         "$A$1+A4",
                                            "$A$1+A5", "SUM(#REF!,A6)", "SUM(#REF!,A7)"};
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string r = std::to_string(i + 1);
        rows += "<row r=\"" + r + "\"><c r=\"B" + r + "\"><f>" + texts[i] + "</f><v>1</v></c></row>";
    }
    auto book =
        xlsx::readXlsx(xlsxtest::zipParts(xlsxtest::onePackage("<sheetData>" + rows + "</sheetData>")), "filled.xlsx");
    const Worksheet& s = book->worksheets().item(1);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Sharing must not show: each cell still gives back exactly the text that was written for
        // its row.
        EXPECT_EQ(describeCell(s, static_cast<int>(i) + 1, 2), "=" + texts[i] + "|1");
    }
    auto formula = [&](int row) { return s.cell(row, 2)->formula; };
    EXPECT_EQ(formula(1), formula(2));
    EXPECT_NE(formula(2), formula(3));
    EXPECT_EQ(formula(4), formula(5));
    // These two differ only by their row, yet the text with #REF! is expected to be parsed
    // separately for each cell.
    EXPECT_NE(formula(6), formula(7));
}

// A workbook counting dates from 1904 has its dates moved into the 1900 system; plain numbers stay.
TEST(XlsxReader, DatesOfA1904WorkbookMoveToThe1900System) {
    // Both cells hold 0, and only A1 uses the second format, number 14, which is a date; the
    // format alone decides which value moves.
    auto parts = xlsxtest::onePackage("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\"><v>0</v>"
                                      "</c></row></sheetData>",
                                      "", "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>");
    for (auto& [name, text] : parts) {
        if (name == "xl/workbook.xml") {
            // 8 is the length of <sheets>, which is put back after the inserted element. If the
            // fixture wrote that tag differently, find would return npos and replace would throw.
            text.replace(text.find("<sheets>"), 8, "<workbookPr date1904=\"1\"/><sheets>");
        }
    }
    auto book = xlsx::readXlsx(xlsxtest::zipParts(parts), "mac.xlsx");
    const Worksheet& s = book->worksheets().item(1);
    // The two systems are 1462 days apart, so day 0 of the 1904 count becomes 0 + 1462.
    EXPECT_EQ(s.value(1, 1), Value::fromNumber(1462)); // 1904-01-01
    EXPECT_EQ(s.value(1, 2), Value::fromNumber(0));
}
