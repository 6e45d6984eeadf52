/*
 * Checks the merge that puts the sheets of many workbooks one under another, first through its row
 * rules alone and then through whole runs on real files. A test builds sources with source or
 * garbage, fills a ChainAllInput and calls run, which keeps the result in the fixture; merged then
 * reads the output sheet from memory and reloaded reads it after a save and a load. Expected grids
 * are put together from the same tagged rows that filled the sources, so each output row shows
 * which file, sheet and row it came from. After each test the sources are compared with their
 * recorded bytes.
 */
#include "merges/chain/ChainAllMerge.h"

#include "platform/testing/CountingClipboard.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using merges::chain::BlockKind;
using testsupport::Grid;
using testsupport::SheetDef;

namespace {

// Records what the merge reports, in order.
class RecordingReport : public core::MergeReport {
public:
    // Only the lines are emptied here. The other lists go on growing from run to run until a test
    // assigns a new RecordingReport.
    void clearLines() override {
        lines.clear();
        events.push_back("clear");
    }
    void addLine(const std::string& line) override { lines.push_back(line); }
    void setCurrentRow(int64_t row) override { currentRows.push_back(row); }
    void setProgressMaximum(int64_t maximum) override { maxima.push_back(maximum); }
    void setProgressValue(int64_t value) override { values.push_back(value); }
    // Hidden-frame captions are left to the base class, so this list holds the main captions
    // alone.
    void setCaption(const std::string& caption) override { captions.push_back(caption); }
    void hideMainWindow() override { events.push_back("hide"); }
    void showReportWindow() override { events.push_back("show"); }

    std::vector<std::string> lines, captions, events;
    std::vector<int64_t> currentRows, maxima, values;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows 1..n of a sheet named `tag`: column A the tag and row, column B the row number.
Grid taggedRows(const std::string& tag, int n) {
    // Tag "a" and row 3 give the cells "ar3" and "3", so a row found in the output can be traced
    // to its place in the source.
    Grid g;
    for (int r = 1; r <= n; ++r)
        g.push_back({tag + "r" + std::to_string(r), std::to_string(r)});
    return g;
}

// The environment holds addresses of the report, message and clipboard members, so a test changes
// or replaces those objects in place and the next run sees it. Only one result is kept: a second
// run takes the place of the first.
class ChainAllMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sw-chain-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The output has its own folder, apart from the source files beside it.
        fs::create_directories(m_dir / "out");
        m_env.output.programFolder = SHEETWRIGHT_TEST_BIN_DIR;
        m_env.output.workFolder = m_dir / "out";
        m_env.report = &m_report;
        m_env.services.messages = &m_messages;
        m_env.services.clipboard = &m_clipboard;
    }
    void TearDown() override {
        // No run changes a source file.
        for (const auto& [path, bytes] : m_sources)
            EXPECT_EQ(readAll(path), bytes) << path;
        // The result is let go before the folder that holds its files is removed.
        m_result = {};
        fs::remove_all(m_dir);
    }

    std::string source(const std::string& name, const std::vector<SheetDef>& sheets,
                       const std::function<void(spreadsheet::Workbook&)>& touch = {}) {
        auto book = testsupport::makeWorkbook(sheets, name);
        // Calling an empty std::function throws, so the default argument has to be tested first.
        // The touch runs before the save and thus ends up in the file.
        if (touch)
            touch(*book);
        const fs::path path = m_dir / name;
        spreadsheet::saveWorkbookXlsx(*book, path);
        // Recorded after the save, as the reference for the comparison in TearDown. Calling source
        // again with the same name would overwrite both file and record.
        m_sources[path.string()] = readAll(path);
        return path.string();
    }
    // The text starts with the zip signature but is no archive, so it passes for an xlsx by its
    // first bytes and fails only when it is read.
    std::string garbage(const std::string& name) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << "PK\x03\x04 not really a workbook";
        m_sources[path.string()] = readAll(path);
        return path.string();
    }

    // The reference stays good only until the next run or TearDown, since both replace m_result. A
    // missing output throws, because there is no workbook to refer to; tests that expect none call
    // MergeChainAll themselves.
    spreadsheet::Workbook& run(const merges::chain::ChainAllInput& input) {
        m_result = merges::chain::MergeChainAll(input, m_env);
        EXPECT_TRUE(m_result.ran);
        if (!m_result.output)
            throw std::runtime_error("the merged workbook is not open");
        return *m_result.output;
    }
    // Reads from A1 down to the last used row, not from where the used range begins. Blank rows
    // above the data thus show up as empty rows, and a block that landed too low is noticed.
    Grid merged(int columns = 2) {
        spreadsheet::Worksheet& ws = m_result.output->worksheets().item(1);
        const auto used = ws.usedRect();
        if (!used)
            return {};
        return testsupport::sheetGrid(ws, {1, 1, used->bottom, columns});
    }
    // The merged workbook after a save and a load, worksheet 1 as a grid.
    Grid reloaded(int columns = 2) {
        // Saving under another name leaves the run's own output file alone, so it can still be
        // compared with the template afterwards.
        const fs::path saved = m_dir / "saved.xlsx";
        m_result.output->saveAs(saved);
        auto book = spreadsheet::loadWorkbook(saved);
        spreadsheet::Worksheet& ws = book->worksheets().item(1);
        const auto used = ws.usedRect();
        return used ? testsupport::sheetGrid(ws, {1, 1, used->bottom, columns}) : Grid{};
    }

    fs::path m_dir;
    RecordingReport m_report;
    platform::testing::ScriptedMessageBoxes m_messages;
    platform::testing::CountingClipboard m_clipboard;
    merges::chain::ChainAllEnvironment m_env;
    core::MergeRunResult m_result;
    std::map<std::string, std::string> m_sources;
};

// Gives the same rows as taggedRows, but from any starting row, so an expected block is written
// with the source rows that should survive. A from greater than to gives an empty grid.
Grid rowsOf(const std::string& tag, int from, int to) {
    Grid g;
    for (int r = from; r <= to; ++r)
        g.push_back({tag + "r" + std::to_string(r), std::to_string(r)});
    return g;
}

Grid concat(std::initializer_list<Grid> parts) {
    Grid all;
    for (const Grid& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(ChainAllRules, BlockKindsAndRows) {
    // Files count from 0 and sheets from 1. The first sheet of the first file is First even when
    // it is also the last of all, so a single sheet loses its footer rows but keeps its header.
    EXPECT_EQ(merges::chain::allSheetsBlockKind(0, 3, 1, 2), BlockKind::First);
    EXPECT_EQ(merges::chain::allSheetsBlockKind(2, 3, 2, 2), BlockKind::Last);
    EXPECT_EQ(merges::chain::allSheetsBlockKind(0, 1, 1, 1), BlockKind::First); // never LAST
    EXPECT_EQ(merges::chain::allSheetsBlockKind(1, 3, 1, 2), BlockKind::Middle);
    // The same chosen position is Middle in the first of two files and Last in the second.
    EXPECT_EQ(merges::chain::positionBlockKind(0, 2, 2, 0, 2), BlockKind::Middle);
    EXPECT_EQ(merges::chain::positionBlockKind(1, 2, 2, 0, 2), BlockKind::Last);

    // r is the sheet's last row, h the header rows and f the footer rows. First takes 1 to r-f,
    // Middle h+1 to r-f and Last h+1 to r. For r=10, h=2, f=1 that gives 1 to 9, 3 to 9 and 3 to
    // 10. When the start passes the end there is no block: Middle with r=5 and h=5 would be 6 to
    // 5. Last ignores f, so f=9 does no harm there.
    const struct {
        BlockKind kind;
        int64_t r, h, f;
        bool some;
        int64_t first, last;
    } cases[] = {
        {BlockKind::First, 10, 2, 1, true, 1, 9},  {BlockKind::Middle, 10, 2, 1, true, 3, 9},
        {BlockKind::Last, 10, 2, 1, true, 3, 10},  {BlockKind::First, 3, 0, 3, false, 0, 0},
        {BlockKind::Middle, 5, 5, 0, false, 0, 0}, {BlockKind::Last, 5, 4, 9, true, 5, 5},
        {BlockKind::Middle, 1, 0, 0, true, 1, 1},
    };
    for (const auto& c : cases) {
        const auto rows = merges::chain::blockRows(c.kind, c.r, c.h, c.f);
        // Stops here on a mismatch, since an empty optional must not be read below.
        ASSERT_EQ(rows.has_value(), c.some) << c.r << " " << c.h << " " << c.f;
        if (rows) {
            EXPECT_EQ(rows->first, c.first);
            EXPECT_EQ(rows->last, c.last);
        }
    }
}

TEST(ChainAllRules, CountsTypedAsText) {
    // Leading spaces are skipped and the digits that follow are taken up to the first other
    // character. Text without leading digits and negative numbers give 0, and a number too long to
    // hold is capped at 1,000,000,000.
    const std::pair<const char*, int64_t> cases[] = {
        {"2", 2}, {" 12", 12}, {"3abc", 3}, {"abc", 0}, {"", 0}, {"-4", 0}, {"99999999999999999999", 1'000'000'000}};
    for (const auto& [text, n] : cases)
        EXPECT_EQ(merges::chain::rowCountFromText(text), n) << text;
    EXPECT_TRUE(merges::chain::EnableChainAllPositions(true));
    EXPECT_FALSE(merges::chain::EnableChainAllPositions(false));
}

// Three files of two sheets, H = 2 and F = 1: the first sheet of the first file keeps its header, the last sheet
// of the last file its footer; the rows land one under the other and short blocks carry their row heights.
TEST_F(ChainAllMergeTest, ThreeFilesTwoSheetsHeaderAndFooter) {
    merges::chain::ChainAllInput input;
    for (int f = 0; f < 3; ++f) {
        const std::string p = source("book" + std::to_string(f) + ".xlsx",
                                     {{"S1", taggedRows("f" + std::to_string(f) + "a", 5)},
                                      {"S2", taggedRows("f" + std::to_string(f) + "b", 5)}},
                                     [](spreadsheet::Workbook& b) { b.worksheets().item(1).setRowHeight(3, 30); });
        input.files.push_back({p, true});
    }
    input.headerText = "2";
    input.footerText = "1";
    spreadsheet::Workbook& out = run(input);
    EXPECT_FALSE(out.saved()); // left for the user to save

    // With five rows a sheet, First keeps 1 to 4, each Middle block 3 to 4 and Last 3 to 5, which
    // makes 4 + 2 + 2 + 2 + 2 + 3 = 15 output rows. The second file therefore starts at output row
    // 7 and the third at row 11.
    const Grid expected = concat({rowsOf("f0a", 1, 4), rowsOf("f0b", 3, 4), rowsOf("f1a", 3, 4), rowsOf("f1b", 3, 4),
                                  rowsOf("f2a", 3, 4), rowsOf("f2b", 3, 5)});
    EXPECT_EQ(merged(), expected);
    EXPECT_EQ(reloaded(), expected);

    spreadsheet::Worksheet& ws = out.worksheets().item(1);
    // Source row 3 of each first sheet is 30 points high: output row 3 (FIRST), 7 and 11 (MIDDLE blocks).
    for (int r = 1; r <= 15; ++r)
        EXPECT_DOUBLE_EQ(ws.rowHeight(r), (r == 3 || r == 7 || r == 11) ? 30.0 : spreadsheet::kDefaultRowHeight) << r;

    std::vector<std::string> lines;
    for (const auto& f : input.files)
        lines.push_back(f.path + "--------合并OK");
    EXPECT_EQ(m_report.lines, lines);
    EXPECT_EQ(m_report.currentRows, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(m_report.maxima, (std::vector<int64_t>{3}));
    EXPECT_EQ(m_report.values, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(m_report.captions, (std::vector<std::string>{"进度：（1/3）", "进度：（2/3）", "进度：（3/3）"}));
    EXPECT_EQ(m_report.events, (std::vector<std::string>{"clear", "hide", "show"}));
    // Twelve erasures for each of the three ticked files, each matched by one toolkit clear.
    EXPECT_EQ(m_clipboard.eraseCount(), 36);
    EXPECT_EQ(m_clipboard.toolkitClearCount(), 36);

    // The count is asserted first, because last() is only meaningful once a message has been
    // shown.
    ASSERT_EQ(m_messages.count(), 1u);
    EXPECT_EQ(m_messages.last().text,
              "文件已经合并完毕；点击 确定 打开合并的文件；请注意保存（方法同常规Excel使用）！");
    EXPECT_EQ(m_messages.last().title, "提示");
    EXPECT_EQ(m_messages.last().style, platform::mb::Ok | platform::mb::Information);

    // The three sheets come from the template. The merge fills the first and renames it.
    ASSERT_EQ(out.worksheets().count(), 3);
    EXPECT_EQ(out.worksheets().item(1).name(), "合并表");
    EXPECT_EQ(out.worksheets().item(2).name(), "Sheet2");
    EXPECT_EQ(out.worksheets().item(3).name(), "Sheet3");
    EXPECT_TRUE(m_result.app->visible());
    // The output file itself is still the template's copy.
    EXPECT_EQ(readAll(m_result.outputPath), readAll(fs::path(SHEETWRIGHT_TEST_BIN_DIR) / "test00.xlsx"));
}

// Values mode: formulas arrive as their values with their formats; formulas mode: formulas arrive shifted.
TEST_F(ChainAllMergeTest, ValuesAndFormulasModes) {
    // Gives cell B2 of the source a number format and a bold font, so the test can see whether
    // formats travel with the values.
    auto withFormat = [](spreadsheet::Workbook& b) {
        spreadsheet::Font bold;
        bold.bold = true;
        spreadsheet::CellStyle style;
        style.numberFormat = "0.00";
        style.font = b.styles().addFont(bold);
        b.worksheets().item(1).setStyle(2, 2, b.styles().addStyle(style));
    };
    auto isBold = [](spreadsheet::Worksheet& ws, int row, int col) {
        // cell() can return null for a cell that does not exist, which counts as not bold.
        const spreadsheet::Cell* cell = ws.cell(row, col);
        const auto& styles = ws.parent().styles();
        return cell && styles.font(styles.style(cell->style).font).bold;
    };
    // "=A1+A2|3" stands for a formula together with its stored result, 3.
    const Grid rows = {{"1", ""}, {"2", "=A1+A2|3"}};
    const std::string a = source("a.xlsx", {{"S", rows}}, withFormat);
    const std::string b = source("b.xlsx", {{"S", rows}}, withFormat);
    for (bool values : {true, false}) {
        merges::chain::ChainAllInput input;
        input.files = {{a, true}, {b, true}};
        input.valuesMode = values;
        spreadsheet::Workbook& out = run(input);
        spreadsheet::Worksheet& ws = out.worksheets().item(1);
        // Each file brings both of its rows, so the second block lands two rows lower. In formulas
        // mode A1+A2 becomes A3+A4 there; in values mode only the 3 arrives.
        const Grid expected = values ? Grid{{"1", ""}, {"2", "3"}, {"1", ""}, {"2", "3"}}
                                     : Grid{{"1", ""}, {"2", "=A1+A2|3"}, {"1", ""}, {"2", "=A3+A4|3"}};
        EXPECT_EQ(merged(), expected) << values;
        EXPECT_EQ(testsupport::numberFormatOf(ws, 2, 2), "0.00");
        EXPECT_EQ(testsupport::numberFormatOf(ws, 4, 2), "0.00");
        EXPECT_TRUE(isBold(ws, 4, 2));
        // The cell above the formatted one stays plain, so the style went to its own cell and not
        // to the whole column or block.
        EXPECT_FALSE(isBold(ws, 3, 2));
        EXPECT_EQ(reloaded(), expected) << values;
    }
}

// A used range that starts right of column A still brings its last used column.
TEST_F(ChainAllMergeTest, BlockReachesTheLastUsedColumn) {
    SheetDef sheet{"S", {{"b1", "c1", "d1"}, {"b2", "c2", "d2"}}};
    // The data fills columns B to D. A block as wide as the used range but starting at column A
    // would be three columns and lose D; the block has to run from A to the last used column,
    // which leaves A empty in the output.
    sheet.left = 2;
    merges::chain::ChainAllInput input;
    input.files = {{source("r.xlsx", {sheet}), true}};
    run(input);
    EXPECT_EQ(merged(4), (Grid{{"", "b1", "c1", "d1"}, {"", "b2", "c2", "d2"}}));
}

// Heights travel with blocks that end above row 100 only.
TEST_F(ChainAllMergeTest, RowHeightsOnlyForBlocksEndingAboveRow100) {
    auto tall = [](spreadsheet::Workbook& b) {
        // Row 5 is made tall in both sheets, so only the length of the block can make the
        // difference.
        for (int s = 1; s <= 2; ++s)
            b.worksheets().item(s).setRowHeight(5, 30);
    };
    merges::chain::ChainAllInput input;
    input.files = {{source("h.xlsx", {{"S99", taggedRows("a", 99)}, {"S100", taggedRows("b", 100)}}, tall), true}};
    spreadsheet::Workbook& out = run(input);
    spreadsheet::Worksheet& ws = out.worksheets().item(1);
    // The first block fills output rows 1 to 99, so row 5 of the second sheet lands at 99 + 5 =
    // 104. That block ends at source row 100, one too many for its heights to come along.
    EXPECT_EQ(testsupport::describeCell(ws, 104, 1), "br5");
    EXPECT_DOUBLE_EQ(ws.rowHeight(5), 30.0);
    EXPECT_DOUBLE_EQ(ws.rowHeight(104), spreadsheet::kDefaultRowHeight);
}

// Positions 1 and 3 of files of four sheets: sheet 1 of the first file is FIRST, sheet 3 of the last file LAST.
TEST_F(ChainAllMergeTest, ChosenPositionsOneAndThree) {
    merges::chain::ChainAllInput input;
    for (int f = 0; f < 2; ++f) {
        std::vector<SheetDef> sheets;
        for (int s = 1; s <= 4; ++s)
            sheets.push_back(
                {"S" + std::to_string(s), taggedRows("f" + std::to_string(f) + "s" + std::to_string(s), 3 + s)});
        input.files.push_back({source("p" + std::to_string(f) + ".xlsx", sheets), true});
    }
    input.allSheets = false;
    // There is one flag for each position, with index 0 standing for sheet 1.
    input.positions.assign(31, false);
    input.positions[0] = input.positions[2] = true;
    input.headerText = "1";
    input.footerText = "1";
    // One header and one footer row apply. File 0 gives rows 1 to 3 of sheet 1 as First and 2 to 5
    // of sheet 3 as Middle; file 1 gives 2 to 3 as Middle and 2 to 6 as Last, which keeps its
    // footer.
    run(input);
    EXPECT_EQ(merged(),
              concat({rowsOf("f0s1", 1, 3), rowsOf("f0s3", 2, 5), rowsOf("f1s1", 2, 3), rowsOf("f1s3", 2, 6)}));
}

// Row 0 not ticked: no FIRST block; the first block lands at row 2 and later blocks follow it without overlap.
TEST_F(ChainAllMergeTest, FirstRowUntickedAndEmptyRowPass) {
    merges::chain::ChainAllInput input;
    input.files.push_back({source("a.xlsx", {{"S", taggedRows("a", 3)}}), false});
    Grid gappy = taggedRows("b", 4);
    // Grid indexes start at 0, so this empties row 2 of the sheet.
    gappy[1] = {"", ""}; // row 2 empty
    input.files.push_back({source("b.xlsx", {{"S", gappy}}), true});
    input.files.push_back({source("c.xlsx", {{"S", taggedRows("c", 3)}}), true});
    input.headerText = "1";
    run(input);
    // Output row 1 stays free because no First block was written. Rows 2 to 4 of b follow at
    // output rows 2 to 4, the first of them being its empty row, and rows 2 to 3 of c come after
    // them.
    EXPECT_EQ(merged(), concat({{{"", ""}, {"", ""}}, rowsOf("b", 3, 4), rowsOf("c", 2, 3)}));
    EXPECT_EQ(m_report.lines.size(), 2u);
    EXPECT_EQ(m_report.currentRows, (std::vector<int64_t>{1, 2}));
    // The unticked file still costs 4 erasures, and the two ticked ones 12 each.
    EXPECT_EQ(m_clipboard.eraseCount(), 4 + 12 + 12);

    // Assigning a new report clears all the lists while the address held by the environment stays
    // the same. The message and clipboard records carry on from the first run.
    m_report = RecordingReport();
    input.removeEmptyRows = true;
    // A new file name keeps the bytes recorded for b.xlsx valid.
    input.files[1].path = source("b2.xlsx", {{"S", gappy}});
    input.headerText = "0";
    run(input);
    EXPECT_EQ(merged(), concat({rowsOf("b", 1, 1), rowsOf("b", 3, 4), rowsOf("c", 1, 3)}));
    EXPECT_EQ(reloaded(), concat({rowsOf("b", 1, 1), rowsOf("b", 3, 4), rowsOf("c", 1, 3)}));
    EXPECT_EQ(m_report.captions.back(), "分析空行...");
    // Before the empty rows go, the output reaches row 8: one free row, four rows of b2 and three
    // of c. The pass takes that as its maximum and removes output rows 1 and 3, leaving six.
    EXPECT_EQ(m_report.maxima.back(), 8);
    EXPECT_EQ(m_report.values.back(), 7);
}

// An unreadable file gets the failure line and adds nothing; the files around it are merged. In English.
TEST_F(ChainAllMergeTest, UnreadableFileAmongReadableOnesInEnglish) {
    merges::chain::ChainAllInput input;
    // The unreadable file stands in the middle, so the test shows both that the run goes on after
    // it and that it leaves no gap between its neighbours.
    input.files = {{source("a.xlsx", {{"S", taggedRows("a", 2)}}), true},
                   {garbage("b.xlsx"), true},
                   {source("c.xlsx", {{"S", taggedRows("c", 2)}}), true}};
    input.english = true;
    spreadsheet::Workbook& out = run(input);
    EXPECT_EQ(merged(), concat({rowsOf("a", 1, 2), rowsOf("c", 1, 2)}));
    EXPECT_EQ(m_report.lines, (std::vector<std::string>{input.files[0].path + "--------Merge OK",
                                                        input.files[1].path + "--------not sucess,need merge again",
                                                        input.files[2].path + "--------Merge OK"}));
    // The language flag changes the captions, result lines, message title and name of the merged
    // sheet together.
    EXPECT_EQ(m_report.captions.front(), "Process：（1/3）");
    EXPECT_EQ(m_messages.last().title, "Note");
    EXPECT_EQ(out.worksheets().item(1).name(), "Merge Sheet");
}

TEST_F(ChainAllMergeTest, EmptyFileListStillPreparesAndShowsTheWorkbook) {
    // With no files the run still opens the output, renames its sheets, shows the closing message
    // and makes the application visible; the progress maximum is simply 0.
    spreadsheet::Workbook& out = run({});
    EXPECT_TRUE(m_report.lines.empty());
    EXPECT_EQ(m_report.maxima, (std::vector<int64_t>{0}));
    EXPECT_EQ(m_messages.count(), 1u);
    EXPECT_EQ(out.worksheets().item(1).name(), "合并表");
    EXPECT_FALSE(out.worksheets().item(1).usedRect().has_value());
    EXPECT_TRUE(m_result.app->visible());
}

// A template whose third sheet is already called "Sheet2": the second sheet keeps its name.
TEST_F(ChainAllMergeTest, TemplateSheetAlreadyBearingAFinalName) {
    const fs::path program = m_dir / "program";
    fs::create_directories(program);
    // The second sheet should become "Sheet2", but the third still has that name when its turn
    // comes, so it stays "Foo". The third is then renamed to "Sheet3". The outcome depends on the
    // sheets being renamed from first to last.
    auto templ = testsupport::makeWorkbook({{"Sheet1", {{"old"}}}, {"Foo", {}}, {"Sheet2", {{"x"}}}}, "test00.xlsx");
    spreadsheet::saveWorkbookXlsx(*templ, program / "test00.xlsx");
    // Replaces the folder set in SetUp, so the run copies this template and not the one beside the
    // test binary.
    m_env.output.programFolder = program;
    spreadsheet::Workbook& out = run({});
    EXPECT_EQ(out.worksheets().item(1).name(), "合并表");
    EXPECT_EQ(out.worksheets().item(2).name(), "Foo");
    EXPECT_EQ(out.worksheets().item(3).name(), "Sheet3");
    // Every sheet of the template was emptied.
    for (int s = 1; s <= 3; ++s)
        EXPECT_FALSE(out.worksheets().item(s).usedRect().has_value()) << s;
}

// Without a merged workbook (no template to copy) the run still ends with the tell-tale of the empty-row pass and a
// message that says the merged workbook is missing instead of asking to save it.
TEST_F(ChainAllMergeTest, RunWithoutMergedWorkbookSaysSo) {
    m_env.output.programFolder = m_dir / "no-template-here";
    merges::chain::ChainAllInput input;
    input.files = {{source("a.xlsx", {{"S", taggedRows("a", 2)}}), true}};
    input.removeEmptyRows = true;
    // Called directly because run throws when no output workbook is open. The result still carries
    // the path that was tried, and the message repeats it.
    m_result = merges::chain::MergeChainAll(input, m_env);
    EXPECT_TRUE(m_result.ran);
    EXPECT_EQ(m_result.output, nullptr);
    // The result line tells only that the source was opened and processed, so it reads as a
    // success although nothing was merged.
    EXPECT_EQ(m_report.lines, (std::vector<std::string>{input.files[0].path + "--------合并OK"}));
    EXPECT_EQ(m_report.captions.back(), "分析空行...");
    // There is still just one closing message, now with the exclamation icon in place of the
    // information icon.
    ASSERT_EQ(m_messages.count(), 1u);
    EXPECT_EQ(m_messages.last().text, "无法打开合并的文件：" + m_result.outputPath);
    EXPECT_EQ(m_messages.last().style, platform::mb::Ok | platform::mb::Exclamation);
    EXPECT_TRUE(m_result.app->visible());
}

// Counts that do not fit a sheet skip its block instead of copying upward or failing.
TEST_F(ChainAllMergeTest, BlocksWithoutRowsAreSkipped) {
    merges::chain::ChainAllInput input;
    input.files = {{source("a.xlsx", {{"S1", taggedRows("a", 2)}, {"S2", taggedRows("b", 6)}}), true},
                   {source("c.xlsx", {{"S", taggedRows("c", 4)}}), true}};
    // "3abc" counts as 3, so this test also takes a loosely typed number through a whole run.
    input.headerText = "3abc";
    input.footerText = "2";
    // Three header and two footer rows leave nothing of the two-row sheet S1. The skipped First
    // block leaves output row 1 empty, and the row from S2 lands at row 2, as it does when the
    // first file is not ticked.
    run(input);
    // a: FIRST 1..0 skipped; b: MIDDLE 4..4; c: LAST 4..4.
    EXPECT_EQ(merged(), concat({{{"", ""}}, rowsOf("b", 4, 4), rowsOf("c", 4, 4)}));
}

} // namespace
