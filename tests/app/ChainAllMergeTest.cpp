// The unconditional chain merge driven through the main window, offscreen: files dropped and scanned, "开始合并" on
// the tab "3）无条件接龙", the report window Form3, the workbook window, and the saved result.
#include "app/MainWindow.h"
#include "app/ReportWindow.h"

#include "platform/Language.h"
#include "platform/testing/CountingClipboard.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/window/WorkbookWindow.h"
#include "spreadsheet/window/WorkbookWindows.h"
#include "tests/support/WorkbookBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using testsupport::Grid;

namespace {

// Creates the one QApplication that widgets need before any test runs. The platform is chosen
// first because Qt reads the variable while the application is constructed.
class QtForChainTests : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals.
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
// Registered during static initialisation, ahead of RUN_ALL_TESTS. GoogleTest owns the environment
// and deletes it; the variable merely gives the call a place at namespace scope.
const auto* const kQtForChainTests = ::testing::AddGlobalTestEnvironment(new QtForChainTests);

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Binary mode keeps the bytes exact for the comparison in TearDown. A file that cannot be opened
// gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows carry their sheet's tag and source row number, so a merged grid shows where each row came
// from: rowsOf("a2", 2, 3) is {"a2r2", "2"}, {"a2r3", "3"}. When `from` is greater than `to` the
// grid is empty.
Grid rowsOf(const std::string& tag, int from, int to) {
    Grid g;
    for (int r = from; r <= to; ++r)
        g.push_back({tag + "r" + std::to_string(r), std::to_string(r)});
    return g;
}

class ChainAllWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps the folders of different tests apart. In a parameterised test it
        // contains a slash, so the folder is nested and create_directories makes the parent as
        // well.
        m_home = fs::temp_directory_path() /
                 ("sw_chain_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run may have left under the same name.
        fs::remove_all(m_home);
        fs::create_directories(m_home / "data");
        const char* old = std::getenv("HOME");
        // getenv returns null for an unset variable, and a std::string cannot be built from null.
        m_oldHome = old ? old : "";
        // The merged workbook is expected below the home folder, in QLX/TEMP, so HOME is
        // redirected before the main window exists and the user's own folder is not written to.
        setenv("HOME", m_home.c_str(), 1);
        m_services.messages = &m_messages;
        m_services.dialogs = &m_dialogs;
        m_services.clipboard = &m_clipboard;
        m_windows = &window::installWorkbookWindows(m_services);
        m_window = std::make_unique<Form1>(m_services);
        m_window->show();
    }
    void TearDown() override {
        // Runs before the folder is deleted: a merge may read its source files but must leave them
        // identical byte for byte, the broken ones included.
        for (const auto& [path, bytes] : m_sources)
            EXPECT_EQ(readAll(path), bytes) << path;
        // Some tests switch to English. The next test compares Chinese captions, so the language
        // is put back here.
        platform::setLanguageEnglish(false);
        // The workbook windows go first, then the main window, while the scripted services both
        // were given still exist as members of the fixture.
        window::uninstallWorkbookWindows();
        m_window.reset();
        setenv("HOME", m_oldHome.c_str(), 1);
        fs::remove_all(m_home);
    }

    // Finds a widget at any depth below `parent` by its object name. EXPECT_NE is used because the
    // ASSERT macros work only in functions returning void; the failure message carries the name
    // that was not found.
    template <typename T> T* child(QObject* parent, const char* name) {
        auto* w = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Null while no report window exists. It finds a hidden window too, so tests check isVisible()
    // separately.
    Form3* report() { return m_window->findChild<Form3*>("Form3"); }

    // Saves a workbook into the data folder and returns its path. The bytes are read back from the
    // finished file, so TearDown compares with what the program was really given.
    std::string source(const std::string& name, const std::vector<testsupport::SheetDef>& sheets) {
        auto book = testsupport::makeWorkbook(sheets, name);
        const fs::path path = m_home / "data" / name;
        spreadsheet::saveWorkbookXlsx(*book, path);
        m_sources[path.string()] = readAll(path);
        return path.string();
    }
    // Pass false once English is chosen, since the caption compared here is the Chinese one. A
    // failed ASSERT leaves just this helper, so the merge is then not started and the test itself
    // goes on.
    void startMerge(bool checkTabCaption = true) {
        auto* tabs = child<QTabWidget>(m_window.get(), "SSTab1");
        tabs->setCurrentIndex(2);
        if (checkTabCaption) {
            ASSERT_EQ(tabs->tabText(2), u8("3）无条件接龙"));
        }
        // click() runs the connected slots before it returns. The tests inspect the report
        // straight afterwards, so they rely on the merge being complete by then.
        child<QPushButton>(m_window.get(), "Command8")->click();
    }
    // Takes the last window in the list as the result of the latest merge; null when there is
    // none.
    window::WorkbookWindow* mergedWindow() {
        const auto windows = m_windows->windows();
        return windows.empty() ? nullptr : windows.back();
    }

    fs::path m_home;
    std::string m_oldHome;
    // Members are destroyed in reverse order, so services declared ahead of m_window outlive it.
    platform::testing::ScriptedMessageBoxes m_messages;
    platform::testing::ScriptedFileDialogs m_dialogs;
    platform::testing::CountingClipboard m_clipboard;
    platform::Services m_services;
    window::WorkbookWindows* m_windows = nullptr;
    std::unique_ptr<Form1> m_window;
    // Path to original bytes. Files not made by source() have to be entered by hand to be covered
    // by the check in TearDown.
    std::map<std::string, std::string> m_sources;
};

// Follows one merge of a good, a broken and another good file from the drop to the saved workbook,
// then the life of the report window: hidden and shown again with its content, or closed and
// replaced by an empty one.
TEST_F(ChainAllWindowTest, MergeThroughTheMainWindow) {
    const std::string a = source("a.xlsx", {{"A1", rowsOf("a1", 1, 1)}, {"A2", rowsOf("a2", 1, 4)}});
    const std::string bad = (m_home / "data" / "b.xlsx").string();
    // Starts with the signature of a zip entry but holds no archive, so it looks like a workbook
    // until it is opened. The blank after \x04 ends the hex escape; without it the letter a would
    // be read as another hex digit.
    std::ofstream(bad, std::ios::binary) << "PK\x03\x04 a broken package";
    m_sources[bad] = readAll(bad);
    const std::string c = source("c.xlsx", {{"C1", rowsOf("c1", 1, 4)}, {"C2", rowsOf("c2", 1, 4)}});
    m_window->AddDroppedFiles({a, bad, c});
    ASSERT_EQ(m_window->filePaths(), (std::vector<std::string>{a, bad, c}));
    // Combo4 holds the number of header rows and Combo5 the number of footer rows. With 1 and 1
    // the first block loses its last row, middle blocks lose both ends and the last block loses
    // its first row.
    child<QComboBox>(m_window.get(), "Combo4")->setCurrentText("1");
    child<QComboBox>(m_window.get(), "Combo5")->setCurrentText("1");

    bool reportShownDuringMessage = false;
    // Samples the report while a message box is up, because afterwards the order of the two could
    // no longer be told. Each message overwrites the flag, so the last one decides.
    m_messages.setOnShow([&](const auto&) { reportShownDuringMessage = report() && report()->isVisible(); });
    startMerge();

    Form3* form3 = report();
    ASSERT_NE(form3, nullptr);
    EXPECT_TRUE(reportShownDuringMessage);
    EXPECT_TRUE(form3->isVisible());
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(form3->windowTitle(), "QLX");
    EXPECT_EQ(child<QPushButton>(form3, "Command2")->text(), u8("返回主界面"));
    auto* list1 = child<QListWidget>(form3, "List1");
    // The broken file gets its own line and does not stop the run: the file after it is still
    // merged.
    ASSERT_EQ(list1->count(), 3);
    EXPECT_EQ(list1->item(0)->text().toStdString(), a + "--------合并OK");
    EXPECT_EQ(list1->item(1)->text().toStdString(), bad + "--------不成功，需重新合并");
    EXPECT_EQ(list1->item(2)->text().toStdString(), c + "--------合并OK");
    EXPECT_EQ(list1->currentRow(), 2);
    auto* bar = child<QProgressBar>(form3, "PBar1");
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(child<QGroupBox>(form3, "Ft")->title(), u8("进度：（3/3）"));
    EXPECT_EQ(m_messages.last().title, "提示");

    // a1: FIRST 1..0 (no rows), a2: MIDDLE 2..3, c1: MIDDLE 2..3, c2: LAST 2..4.
    const Grid expected = [] {
        // The block of a1 is empty, yet the next one still starts at row 2, which leaves row 1
        // blank. With 2 + 2 + 3 rows after it the grid has 8 rows, the height read back below.
        Grid g{{"", ""}};
        for (const Grid& part : {rowsOf("a2", 2, 3), rowsOf("c1", 2, 3), rowsOf("c2", 2, 4)})
            g.insert(g.end(), part.begin(), part.end());
        return g;
    }();
    window::WorkbookWindow* shown = mergedWindow();
    ASSERT_NE(shown, nullptr);
    QTabBar* tabs = shown->sheetTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), u8("合并表"));
    EXPECT_EQ(tabs->tabText(1), u8("Sheet2"));
    EXPECT_EQ(tabs->tabText(2), u8("Sheet3"));
    spreadsheet::Workbook* merged = shown->workbook();
    ASSERT_NE(merged, nullptr);
    // The result is offered unsaved, although it already has a path in the temporary folder.
    EXPECT_FALSE(merged->saved());
    EXPECT_EQ(fs::path(merged->fullName()).parent_path(), m_home / "QLX" / "TEMP");

    const fs::path saved = m_home / "result.xlsx";
    // Saved and loaded again so that the comparison covers what reaches the disk and not just the
    // workbook in memory.
    merged->saveAs(saved);
    auto reloaded = spreadsheet::loadWorkbook(saved);
    EXPECT_EQ(reloaded->worksheets().item(1).name(), "合并表");
    EXPECT_EQ(testsupport::sheetGrid(reloaded->worksheets().item(1), {1, 1, 8, 2}), expected);

    // Back to the main window and the report again: the same lines, progress and caption.
    child<QPushButton>(form3, "Command2")->click();
    EXPECT_FALSE(form3->isVisible());
    EXPECT_TRUE(m_window->isVisible());
    m_window->onViewReport();
    // The return button merely hid the window, so the menu has to show the same object with its
    // lines and progress intact.
    EXPECT_EQ(report(), form3);
    EXPECT_TRUE(form3->isVisible());
    EXPECT_EQ(list1->count(), 3);
    EXPECT_EQ(bar->value(), 3);

    // The close box discards the report: the menu brings back an empty window.
    form3->close();
    EXPECT_TRUE(m_window->isVisible());
    m_window->onViewReport();
    Form3* fresh = report();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, form3);
    EXPECT_TRUE(fresh->isVisible());
    // Looked up again through `fresh`, because list1 and bar belong to the report that was closed.
    EXPECT_EQ(child<QListWidget>(fresh, "List1")->count(), 0);
    EXPECT_EQ(child<QProgressBar>(fresh, "PBar1")->value(), 0);
    EXPECT_TRUE(child<QGroupBox>(fresh, "Ft")->title().isEmpty());
}

// English, chosen positions, no file ticked in row 0 and an unreadable last file: the report and the sheet names
// follow the language.
TEST_F(ChainAllWindowTest, EnglishPositionsAndAnUntickedFirstRow) {
    const std::string a = source("a.xlsx", {{"S1", rowsOf("a1", 1, 2)}, {"S2", rowsOf("a2", 1, 2)}});
    const std::string b = source("b.xlsx", {{"S1", rowsOf("b1", 1, 2)}, {"S2", rowsOf("b2", 1, 3)}});
    const std::string bad = (m_home / "data" / "z.xlsx").string();
    std::ofstream(bad, std::ios::binary) << "PK\x03\x04 a broken package";
    m_sources[bad] = readAll(bad);
    m_window->AddDroppedFiles({a, b, bad});
    auto* list1 = child<QListWidget>(m_window.get(), "List1");
    // File a was in row 0, the place of the first block. With it unticked no block takes that
    // role, which the expected grid at the end depends on.
    list1->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(m_window->fileTicks(), (std::vector<bool>{false, true, true}));
    child<QRadioButton>(m_window.get(), "bufen")->click();
    auto* positions = child<QListWidget>(m_window.get(), "jielonglist");
    // The list of positions becomes usable by choosing "bufen", so the radio button has to be
    // clicked before an entry is ticked.
    EXPECT_TRUE(positions->isEnabled());
    // Rows count from 0: item 1 stands for the second sheet of each file.
    positions->item(1)->setCheckState(Qt::Checked);
    child<QRadioButton>(m_window.get(), "eng")->click();
    // Drops earlier messages, so the count and title checked below come from the merge.
    m_messages.clear();
    startMerge(false);

    Form3* form3 = report();
    ASSERT_NE(form3, nullptr);
    EXPECT_EQ(child<QPushButton>(form3, "Command2")->text(), u8("Back to main "));
    auto* lines = child<QListWidget>(form3, "List1");
    // Lines are written for ticked files only, hence two lines for three files.
    ASSERT_EQ(lines->count(), 2);
    EXPECT_EQ(lines->item(0)->text().toStdString(), b + "--------Merge OK");
    EXPECT_EQ(lines->item(1)->text().toStdString(), bad + "--------not sucess,need merge again");
    // The current row is the file row (1, then 2), past the lines written so far: nothing is selected.
    EXPECT_EQ(lines->currentRow(), -1);
    // The caption counts file rows, ticked or not, so it reaches 3/3 although the list holds two
    // lines.
    EXPECT_EQ(child<QGroupBox>(form3, "Ft")->title(), u8("Process：（3/3）"));
    ASSERT_GE(m_messages.count(), 1u);
    EXPECT_EQ(m_messages.last().title, "Note");
    window::WorkbookWindow* shown = mergedWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sheetTabs()->tabText(0), u8("Merge Sheet"));
    // Sheet 2 of b is a MIDDLE block, landing at row 2 of the empty merged sheet.
    EXPECT_EQ(testsupport::sheetGrid(shown->workbook()->worksheets().item(1), {1, 1, 4, 2}),
              (Grid{{"", ""}, {"b2r1", "1"}, {"b2r2", "2"}, {"b2r3", "3"}}));
}

// One row of the table at the end of the tests. The cases are written as positional initialisers,
// so reordering or inserting a field changes the meaning of all of them.
struct WindowCase {
    const char* name;
    // Files in list order: name, sheets (grids of rows), tick.
    struct File {
        std::string name;
        std::vector<testsupport::SheetDef> sheets;
        bool ticked = true;
    };
    std::vector<File> files;
    // Text, because it is put into the combo box as a user would choose it. Example with header 2,
    // footer 1 and six sheets of 5 rows: the first gives rows 1 to 4, the four middle ones rows 3
    // to 4, the last rows 3 to 5, so 4 + 8 + 3 = 15 rows.
    const char* header = "0";
    const char* footer = "0";
    // Cells written "=A1*2|2" hold a formula and its value. Without formulas the result keeps 2
    // and 10; with them the second row becomes "=A2*2|10", its reference shifted to the row it
    // landed on.
    bool formulas = false;
    // Removes the blank row inside a sheet and also the blank row 1 left when the first file is
    // unticked.
    bool removeEmpty = false;
    // First and last are decided among the chosen sheets: with {0, 2} and four sheets per file,
    // the third sheet of the last file is the last block and keeps its footer, although a fourth
    // follows it.
    std::vector<int> positions; // 0-based rows of jielonglist to tick; empty: all sheets
    Grid expected;              // worksheet 1 of the saved result, columns A and B
};

// A whole sheet as input, rows 1 to n; expected grids use rowsOf for the part that survives
// trimming.
Grid sheetRows(const std::string& tag, int n) {
    return rowsOf(tag, 1, n);
}

// Stacks grids in the order given, as the merge stacks its blocks.
Grid join(std::initializer_list<Grid> parts) {
    Grid all;
    for (const Grid& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Inherits the fixture's SetUp and TearDown, so the check for unchanged source files applies to
// each case as well.
class ChainAllWindowCases : public ChainAllWindowTest, public ::testing::WithParamInterface<WindowCase> {};

// Prints a case by its name.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case: files dropped and scanned, the settings set on the widgets, "开始合并", the saved result cell by cell.
TEST_P(ChainAllWindowCases, SavedResult) {
    const WindowCase& c = GetParam();
    std::vector<std::string> paths;
    for (const auto& f : c.files)
        paths.push_back(source(f.name, f.sheets));
    // With no files nothing is dropped, and the window keeps the empty list it started with.
    if (!paths.empty())
        m_window->AddDroppedFiles(paths);
    auto* list1 = child<QListWidget>(m_window.get(), "List1");
    // An ASSERT, because the loop below uses the case's indexes to reach list items.
    ASSERT_EQ(list1->count(), static_cast<int>(c.files.size()));
    for (size_t i = 0; i < c.files.size(); ++i)
        if (!c.files[i].ticked)
            list1->item(static_cast<int>(i))->setCheckState(Qt::Unchecked);
    child<QComboBox>(m_window.get(), "Combo4")->setCurrentText(c.header);
    child<QComboBox>(m_window.get(), "Combo5")->setCurrentText(c.footer);
    // One button of each pair is clicked in either case, so a case does not depend on the window's
    // default choice.
    child<QRadioButton>(m_window.get(), c.formulas ? "shujugs" : "shuju")->click();
    child<QRadioButton>(m_window.get(), c.removeEmpty ? "quchu" : "baoliu")->click();
    if (!c.positions.empty()) {
        child<QRadioButton>(m_window.get(), "bufen")->click();
        for (int p : c.positions)
            child<QListWidget>(m_window.get(), "jielonglist")->item(p)->setCheckState(Qt::Checked);
    }
    startMerge();

    Form3* form3 = report();
    ASSERT_NE(form3, nullptr);
    int ticked = 0;
    for (const auto& f : c.files)
        ticked += f.ticked ? 1 : 0;
    // Unticked files get no line, while the bar and the caption below count all files in the list.
    EXPECT_EQ(child<QListWidget>(form3, "List1")->count(), ticked);
    // The empty-row pass leaves the bar at its row count less one.
    if (!c.removeEmpty) {
        EXPECT_EQ(child<QProgressBar>(form3, "PBar1")->value(), static_cast<int>(c.files.size()));
    }
    // Three endings are possible: the empty-row pass leaves its own caption, a run over no files
    // leaves the caption empty, and otherwise it shows the full count, such as 3/3.
    EXPECT_EQ(child<QGroupBox>(form3, "Ft")->title(),
              c.removeEmpty
                  ? u8("分析空行...")
                  : (c.files.empty()
                         ? QString()
                         : QString::fromStdString(core::progressCaption(c.files.size(), c.files.size(), false))));
    ASSERT_GE(m_messages.count(), 1u);
    EXPECT_EQ(m_messages.last().text, core::closingMessageText(false));
    window::WorkbookWindow* shown = mergedWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sheetTabs()->tabText(0), u8("合并表"));

    const fs::path saved = m_home / "result.xlsx";
    shown->workbook()->saveAs(saved);
    auto reloaded = spreadsheet::loadWorkbook(saved);
    spreadsheet::Worksheet& ws = reloaded->worksheets().item(1);
    // A sheet with no content has no used rectangle and compares as an empty grid, which is what
    // the case without files expects.
    const auto used = ws.usedRect();
    // Read from row 1 and not from the top of the used area, so an unwanted blank row at the start
    // shows up as a difference.
    const Grid got = used ? testsupport::sheetGrid(ws, {1, 1, used->bottom, 2}) : Grid{};
    EXPECT_EQ(got, c.expected);
}

// The suite runs SavedResult once per entry and uses the entry's name as the suffix of the test
// name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainAllWindowCases,
    ::testing::Values(WindowCase{"ThreeFilesTwoSheets",
                                 {{"a.xlsx", {{"S1", sheetRows("a1", 5)}, {"S2", sheetRows("a2", 5)}}},
                                  {"b.xlsx", {{"S1", sheetRows("b1", 5)}, {"S2", sheetRows("b2", 5)}}},
                                  {"c.xlsx", {{"S1", sheetRows("c1", 5)}, {"S2", sheetRows("c2", 5)}}}},
                                 "2",
                                 "1",
                                 false,
                                 false,
                                 {},
                                 join({rowsOf("a1", 1, 4), rowsOf("a2", 3, 4), rowsOf("b1", 3, 4), rowsOf("b2", 3, 4),
                                       rowsOf("c1", 3, 4), rowsOf("c2", 3, 5)})},
                      WindowCase{"ValuesMode",
                                 {{"a.xlsx", {{"S", {{"1", "=A1*2|2"}}}}}, {"b.xlsx", {{"S", {{"5", "=A1*2|10"}}}}}},
                                 "0",
                                 "0",
                                 false,
                                 false,
                                 {},
                                 {{"1", "2"}, {"5", "10"}}},
                      WindowCase{"FormulasMode",
                                 {{"a.xlsx", {{"S", {{"1", "=A1*2|2"}}}}}, {"b.xlsx", {{"S", {{"5", "=A1*2|10"}}}}}},
                                 "0",
                                 "0",
                                 true,
                                 false,
                                 {},
                                 {{"1", "=A1*2|2"}, {"5", "=A2*2|10"}}},
                      WindowCase{
                          "PositionsOneAndThree",
                          {{"a.xlsx",
                            {{"S1", sheetRows("a1", 3)},
                             {"S2", sheetRows("a2", 3)},
                             {"S3", sheetRows("a3", 3)},
                             {"S4", sheetRows("a4", 3)}}},
                           {"b.xlsx",
                            {{"S1", sheetRows("b1", 3)},
                             {"S2", sheetRows("b2", 3)},
                             {"S3", sheetRows("b3", 3)},
                             {"S4", sheetRows("b4", 3)}}}},
                          "1",
                          "1",
                          false,
                          false,
                          {0, 2},
                          join({rowsOf("a1", 1, 2), rowsOf("a3", 2, 2), rowsOf("b1", 2, 2), rowsOf("b3", 2, 3)})},
                      WindowCase{"FirstRowUntickedWithEmptyRowsRemoved",
                                 {{"a.xlsx", {{"S", sheetRows("a", 3)}}, false},
                                  {"b.xlsx", {{"S", {{"b1", "1"}, {"", ""}, {"b3", "3"}}}}},
                                  {"c.xlsx", {{"S", sheetRows("c", 2)}}}},
                                 "0",
                                 "0",
                                 false,
                                 true,
                                 {},
                                 {{"b1", "1"}, {"b3", "3"}, {"cr1", "1"}, {"cr2", "2"}}},
                      WindowCase{"EmptyFileList", {}, "0", "0", false, false, {}, {}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// Every result line can be scrolled to its end, also one longer than the first line.
TEST_F(ChainAllWindowTest, ReportLinesLongerThanTheFirstScrollToTheirEnd) {
    // No merge is needed here: the report is obtained for the main window directly and filled by
    // hand.
    Form3* form3 = Form3::forMainWindow(m_window.get());
    form3->showReportWindow();
    form3->addLine("/a.xlsx--------合并OK");
    // Lets the list lay itself out for the short line first. The long line then arrives at a list
    // already measured, which is the situation under test.
    QApplication::processEvents();
    // The 300 letters make the line wider than the first one by a wide margin, whatever font the
    // platform picks.
    const std::string longLine = "/" + std::string(300, 'x') + "/book.xlsx--------不成功，需重新合并";
    form3->addLine(longLine);
    QApplication::processEvents();
    auto* list = child<QListWidget>(form3, "List1");
    const int textWidth = list->fontMetrics().horizontalAdvance(QString::fromStdString(longLine));
    // The scroll bar's maximum plus the visible width is the rightmost pixel that can be reached,
    // so it must not fall short of the text's width.
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), textWidth);
    EXPECT_GE(list->visualItemRect(list->item(1)).width(), textWidth);
}

// A report window made before English was chosen takes the English caption of its return button too.
TEST_F(ChainAllWindowTest, ReportWindowMadeBeforeEnglishTurnsEnglish) {
    // No files are needed, as even an empty run creates the report window; this one is made while
    // the language is still Chinese.
    startMerge();
    Form3* form3 = report();
    ASSERT_NE(form3, nullptr);
    EXPECT_EQ(child<QPushButton>(form3, "Command2")->text(), u8("返回主界面"));
    // Returns to the main window by the button and not the close box, which would discard the
    // report and spoil the comparison below.
    child<QPushButton>(form3, "Command2")->click();
    child<QRadioButton>(m_window.get(), "eng")->click();
    startMerge(false);
    // The same object as before, so the English caption was set on an existing window and not by
    // building a new one.
    EXPECT_EQ(report(), form3);
    EXPECT_EQ(child<QPushButton>(form3, "Command2")->text(), u8("Back to main "));
}

// A run over an empty file list leaves a still bar, not a busy indicator.
TEST_F(ChainAllWindowTest, EmptyFileListLeavesAStillBar) {
    startMerge();
    auto* bar = child<QProgressBar>(report(), "PBar1");
    // QProgressBar shows a busy indicator when minimum and maximum are both 0, so the range must
    // not be empty even with nothing to count.
    EXPECT_LT(bar->minimum(), bar->maximum());
    EXPECT_EQ(bar->value(), bar->minimum());
}

} // namespace
