/*
 * Drives the workbook window as a user would: showing, switching tabs, saving, closing and viewing
 * read-only files. Each test creates an Application, adds or opens a workbook and makes the
 * instance visible, which is what brings up the window. Questions and file dialogs are scripted: a
 * test queues the answers beforehand and afterwards checks which boxes and dialogs were asked for.
 * Files go to a folder of the test's own, and openpyxl serves as an independent reader and writer
 * of xlsx. Window deletion is deferred in Qt, so tests that expect a window to be gone first send
 * the DeferredDelete events.
 */
#include "QtTestApp.h"

#include "platform/Language.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/window/SheetModel.h"
#include "spreadsheet/window/WindowRegistry.h"
#include "spreadsheet/window/WorkbookWindow.h"
#include "spreadsheet/window/WorkbookWindows.h"

#include <QAction>
#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QMenuBar>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Answer;
using spreadsheet::Value;
using window::WorkbookWindow;

namespace {

// Runs openpyxl on a saved file and gives "key=value" lines as a map.
std::map<std::string, std::string> readWithOpenpyxl(const fs::path& file) {
    const fs::path script = file.parent_path() / "read.py";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python starts. It lies beside the workbook, so it goes when the test folder is
    // removed.
    std::ofstream(script) << R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Numbers"]
print("sheets=" + ",".join(wb.sheetnames))
print("active=" + wb.active.title)
for ref in ["A1", "A2", "A3", "A4", "A5", "B1", "B2"]:
    c = ws[ref]
    print(ref + "=" + str(c.value) + "|" + c.number_format)
print("B1.bold=" + str(ws["B1"].font.b))
print("B2.fill=" + str(ws["B2"].fill.fill_type) + "|" + str(ws["B2"].fill.fgColor.rgb))
print("C.width=" + str(ws.column_dimensions["C"].width))
print("row6=" + str(ws.row_dimensions[6].height))
)";
    // Standard error is merged into the output so that a Python traceback reaches the map.
    const std::string command = "/usr/bin/python3 " + script.string() + " " + file.string() + " 2>&1";
    std::map<std::string, std::string> values;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return values;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const auto eq = text.find('=');
        // The split is at the first "=", so a later one stays in the value. Lines without any are
        // strung together under "error", which is how a failed script shows itself to the caller.
        values[eq == std::string::npos ? "error" : text.substr(0, eq)] +=
            eq == std::string::npos ? text : text.substr(eq + 1);
    }
    ::pclose(pipe);
    return values;
}

// Gives each test an empty folder, scripted boxes and dialogs, and a freshly installed window
// layer. That layer is handed the addresses of m_boxes and m_dialogs, so TearDown uninstalls it
// while both still exist.
class WorkbookWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowtest::qtApp();
        window::WindowRegistry::instance().setQuitFunction([] {});
        // Process id and test name together keep test programs that run at the same time out of
        // each other's files. A folder left under the same name is removed first.
        m_dir = fs::temp_directory_path() / ("sw_window_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "other");
        m_windows = &window::installWorkbookWindows({&m_boxes, &m_dialogs, nullptr, nullptr});
    }
    void TearDown() override {
        window::uninstallWorkbookWindows();
        // The language is a setting of the whole process, so it is put back for the test that
        // follows, also after one that stopped early.
        platform::setLanguageEnglish(false);
        // Windows waiting for deferred deletion are destroyed here, before their folder disappears
        // and the next test counts windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove_all(m_dir);
    }

    // Three sheets, the second active; the first holds one cell of each kind the window shows.
    spreadsheet::Workbook& addFixture(spreadsheet::Application& app) {
        auto book = spreadsheet::Workbook::createNew("book.xlsx", 3);
        auto& numbers = book->worksheets().item(1);
        numbers.setName("Numbers");
        book->worksheets().item(2).setName("Second");
        book->worksheets().item(3).setName("Third");
        auto& styles = book->styles();
        // Registers a style that differs from a default CellStyle in its number format alone, and
        // returns the index that setStyle expects.
        const auto format = [&](const char* code) {
            spreadsheet::CellStyle s;
            s.numberFormat = code;
            return styles.addStyle(s);
        };
        const auto put = [&](int row, int col, const Value& v, uint32_t style) {
            numbers.setValue(row, col, v);
            numbers.setStyle(row, col, style);
        };
        put(1, 1, Value::fromNumber(3.14159), format("0.00"));
        put(2, 1, Value::fromNumber(1234567), format("#,##0"));
        put(3, 1, Value::fromNumber(0.256), format("0%"));
        // 45292 is the date serial of 2024-01-01; the number format is what makes it a date.
        put(4, 1, Value::fromNumber(45292), format("yyyy-mm-dd"));
        // Left without a style on purpose, so the tests also have a cell with the General format.
        numbers.setValue(5, 1, Value::fromText("你好"));
        // A style refers to its font and fill by index, so each must be added to the workbook's
        // styles before the style that uses it.
        spreadsheet::Font bold;
        bold.bold = true;
        spreadsheet::CellStyle boldStyle;
        boldStyle.font = styles.addFont(bold);
        put(1, 2, Value::fromText("Bold"), styles.addStyle(boldStyle));
        spreadsheet::Fill yellow;
        // In a solid pattern the foreground is the colour one sees, not the background.
        yellow.pattern = "solid";
        yellow.foreground.kind = spreadsheet::Color::Kind::Rgb;
        yellow.foreground.argb = 0xFFFFFF00;
        spreadsheet::CellStyle filled;
        filled.fill = styles.addFill(yellow);
        put(2, 2, Value::fromNumber(7), styles.addStyle(filled));
        // Column C is 30 characters wide and row 6 is 40 points high. Neither holds a cell, so
        // their sizes must travel independently of cell contents.
        numbers.setColumnWidth(3, 30);
        numbers.setRowHeight(6, 40);
        book->worksheets().item(2).setValue(1, 1, Value::fromText("second"));
        book->setActiveSheet(book->worksheets().item(2));
        // Names a save target without writing it: the file does not exist until a test saves, so
        // its presence proves a save.
        book->setPath(m_dir / "book.xlsx");
        // The application takes over the workbook. The reference stays usable only as long as the
        // application keeps that workbook.
        return app.workbooks().adopt(std::move(book));
    }

    // Returns null for no window and also for more than one, so a null check in a test covers both
    // mistakes.
    WorkbookWindow* onlyWindow() {
        const auto windows = m_windows->windows();
        return windows.size() == 1 ? windows.front() : nullptr;
    }

    fs::path m_dir;
    platform::testing::ScriptedMessageBoxes m_boxes;
    platform::testing::ScriptedFileDialogs m_dialogs;
    window::WorkbookWindows* m_windows = nullptr;
};

QString tabText(QTabBar* tabs, int i) {
    return tabs->tabText(i);
}

} // namespace

TEST_F(WorkbookWindowTest, VisibleInstanceShowsTheWorkbookAsAUserWouldSeeIt) {
    auto app = spreadsheet::Application::create();
    addFixture(*app);
    EXPECT_TRUE(m_windows->windows().empty()); // hidden instance: no window yet
    app->setVisible(true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("book.xlsx"));
    auto* tabs = w->findChild<QTabBar*>("sheetTabs");
    auto* grid = w->findChild<QTableView*>("sheetGrid");
    ASSERT_TRUE(tabs && grid);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabText(tabs, 0), QStringLiteral("Numbers"));
    EXPECT_EQ(tabText(tabs, 1), QStringLiteral("Second"));
    EXPECT_EQ(tabText(tabs, 2), QStringLiteral("Third"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The second sheet is the active one, so the grid must start with its A1 and not with that of
    // the first tab.
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("second"));

    tabs->setCurrentIndex(0);
    const QAbstractItemModel* model = grid->model();
    // Model indexes count from 0 and sheet cells from 1, so text(1, 0) is A2.
    const auto text = [&](int row, int col) { return model->index(row, col).data().toString().toStdString(); };
    EXPECT_EQ(text(0, 0), "3.14");
    EXPECT_EQ(text(1, 0), "1,234,567");
    // 0.256 is 25.6 percent, rounded to a whole number by the format 0%.
    EXPECT_EQ(text(2, 0), "26%");
    EXPECT_EQ(text(3, 0), "2024-01-01");
    EXPECT_EQ(text(4, 0), "你好");
    EXPECT_EQ(text(0, 1), "Bold");
    EXPECT_EQ(text(1, 1), "7");
    EXPECT_EQ(text(6, 6), "");
    EXPECT_TRUE(model->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    // A cell without special font or fill gives no data for the role, which leaves the view's own
    // defaults in force.
    EXPECT_FALSE(model->index(0, 0).data(Qt::FontRole).isValid());
    EXPECT_EQ(model->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    EXPECT_FALSE(model->index(0, 0).data(Qt::BackgroundRole).isValid());
    const auto align = [&](int row, int col) {
        // The mask drops the vertical part, so only left or right is compared.
        return model->index(row, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    // No alignment is stored in the fixture; it follows from the kind of value, numbers to the
    // right and text to the left.
    EXPECT_EQ(align(0, 0), Qt::AlignRight);
    EXPECT_EQ(align(4, 0), Qt::AlignLeft);
    EXPECT_GT(grid->columnWidth(2), 3 * grid->columnWidth(0));
    // Heights are stored in points, so the expected pixels depend on the grid's own dpi.
    EXPECT_EQ(grid->rowHeight(5), window::rowHeightPixels(40, grid->logicalDpiY()));
    EXPECT_LT(grid->rowHeight(4), grid->rowHeight(5));

    // More of the formats, each in a row of the third sheet.
    struct Shown {
        Value value;
        const char* format;
        const char* text;
    };
    // 0.1 + 0.2 is not exactly 0.3 in binary, and General must hide that. The fraction of a date
    // serial is the time of day: 0.5 is noon and 0.75 is 18:00. The text 0012 must keep its zeros.
    const std::vector<Shown> more = {
        {Value::fromNumber(0.1 + 0.2), "General", "0.3"},
        {Value::fromNumber(-1234.5), "#,##0.00", "-1,234.50"},
        {Value::fromNumber(0.5), "h:mm:ss", "12:00:00"},
        {Value::fromNumber(45292.75), "yyyy-mm-dd hh:mm", "2024-01-01 18:00"},
        {Value::fromText("0012"), "@", "0012"},
        {Value::fromBoolean(true), "General", "TRUE"},
        {Value::fromError(spreadsheet::ErrorCode::Div0), "General", "#DIV/0!"},
    };
    auto& book = app->workbooks().item(1);
    auto& third = book.worksheets().item(3);
    for (size_t i = 0; i < more.size(); ++i) {
        spreadsheet::CellStyle style;
        style.numberFormat = more[i].format;
        third.setValue(static_cast<int>(i) + 1, 1, more[i].value);
        third.setStyle(static_cast<int>(i) + 1, 1, book.styles().addStyle(style));
    }
    // The rows were written while the first tab was shown; changing to the third makes the grid
    // read them.
    tabs->setCurrentIndex(2);
    for (size_t i = 0; i < more.size(); ++i)
        EXPECT_EQ(grid->model()->index(static_cast<int>(i), 0).data().toString().toStdString(), more[i].text)
            << more[i].format;
    tabs->setCurrentIndex(0);
    // Looking at another tab makes it the active sheet, as a click on a sheet tab does.
    EXPECT_EQ(app->workbooks().item(1).activeSheet().name(), "Numbers");
}

TEST_F(WorkbookWindowTest, SaveWritesXlsxThatAnotherReaderReadsAlike) {
    auto app = spreadsheet::Application::create();
    auto& book = addFixture(*app);
    // The fixture activates the second sheet. Choosing the first shows that the active sheet is
    // written from the workbook's state, which openpyxl reports back below.
    book.setActiveSheet(book.worksheets().item(1));
    app->setVisible(true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    w->findChild<QAction*>("actionSave")->trigger();
    // The path already ends in .xlsx, so Save writes straight to it without a dialog or a message.
    EXPECT_TRUE(m_dialogs.saveCalls().empty());
    EXPECT_EQ(m_boxes.count(), 0u);
    ASSERT_TRUE(fs::exists(m_dir / "book.xlsx"));
    EXPECT_TRUE(book.saved());

    const auto read = readWithOpenpyxl(m_dir / "book.xlsx");
    // The message is evaluated only when the assertion fails, and then the key exists, so at()
    // does not throw here.
    ASSERT_EQ(read.count("error"), 0u) << read.at("error");
    EXPECT_EQ(read.at("sheets"), "Numbers,Second,Third");
    EXPECT_EQ(read.at("active"), "Numbers");
    EXPECT_EQ(read.at("A1"), "3.14159|0.00");
    EXPECT_EQ(read.at("A2"), "1234567|#,##0");
    EXPECT_EQ(read.at("A3"), "0.256|0%");
    // openpyxl turns a number with a date format into a datetime, hence the added midnight. The
    // format code is still the stored one.
    EXPECT_EQ(read.at("A4"), "2024-01-01 00:00:00|yyyy-mm-dd");
    EXPECT_EQ(read.at("A5"), "你好|General");
    EXPECT_EQ(read.at("B1"), "Bold|General");
    EXPECT_EQ(read.at("B1.bold"), "True");
    // B2 has a fill but no number format, so the two parts of its style are seen to be
    // independent.
    EXPECT_EQ(read.at("B2"), "7|General");
    EXPECT_EQ(read.at("B2.fill"), "solid|FFFFFF00");
    EXPECT_EQ(read.at("C.width"), "30.0");
    EXPECT_EQ(read.at("row6"), "40.0");
}

TEST_F(WorkbookWindowTest, SaveAsWritesToTheChosenFolderAndAddsTheExtension) {
    auto app = spreadsheet::Application::create();
    auto& book = addFixture(*app);
    app->setVisible(true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    // The chosen name has no extension; the window has to add .xlsx before it writes.
    m_dialogs.queueSave((m_dir / "other" / "copy").string());
    w->findChild<QAction*>("actionSaveAs")->trigger();
    ASSERT_EQ(m_dialogs.saveCalls().size(), 1u);
    EXPECT_EQ(m_dialogs.saveCalls()[0].suggestedPath, (m_dir / "book.xlsx").string());
    EXPECT_TRUE(fs::exists(m_dir / "other" / "copy.xlsx"));
    // Save As writes to the new place only: the earlier path, which never had a file, must still
    // have none.
    EXPECT_FALSE(fs::exists(m_dir / "book.xlsx"));
    EXPECT_EQ(book.fullName(), m_dir / "other" / "copy.xlsx");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("copy.xlsx"));
    // Reads the file back through the engine, to show that it holds the workbook and not merely
    // that a file was made.
    auto reread = spreadsheet::loadWorkbook(m_dir / "other" / "copy.xlsx");
    EXPECT_EQ(reread->worksheets().item(1).value(2, 1), Value::fromNumber(1234567));

    // Cancelled: nothing written, nothing shown.
    w->findChild<QAction*>("actionSaveAs")->trigger();
    // Nothing was queued for this second call, so the scripted dialog acts as cancelled. The call
    // is recorded all the same, which makes the count 2.
    EXPECT_EQ(m_dialogs.saveCalls().size(), 2u);
    EXPECT_EQ(m_boxes.count(), 0u);
}

// A path that is not an xlsx one (the merged workbook of an older template, a csv) is never overwritten with
// xlsx content: Save asks for a name.
TEST_F(WorkbookWindowTest, SaveOfANonXlsxPathAsksForAName) {
    auto app = spreadsheet::Application::create();
    auto& book = addFixture(*app);
    book.setPath(m_dir / "merged.xls");
    app->setVisible(true);
    m_dialogs.queueSave((m_dir / "merged.xlsx").string());
    onlyWindow()->save();
    ASSERT_EQ(m_dialogs.saveCalls().size(), 1u);
    // The suggestion keeps folder and base name and changes the extension: merged.xls becomes
    // merged.xlsx.
    EXPECT_EQ(m_dialogs.saveCalls()[0].suggestedPath, (m_dir / "merged.xlsx").string());
    EXPECT_FALSE(fs::exists(m_dir / "merged.xls"));
    EXPECT_TRUE(fs::exists(m_dir / "merged.xlsx"));
}

TEST_F(WorkbookWindowTest, CloseWithUnsavedChangesAsksToSaveDiscardOrCancel) {
    // What must be true after the close question got this answer.
    struct Case {
        Answer answer;
        bool windowOpen;
        bool fileWritten;
    };
    for (const auto& c :
         std::vector<Case>{{Answer::Cancel, true, false}, {Answer::No, false, false}, {Answer::Yes, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // The cases share one folder, so a file from an earlier round must not pass for one
        // written in this round.
        fs::remove(m_dir / "book.xlsx");
        m_boxes.clear();
        auto app = spreadsheet::Application::create();
        // Watches the instance without keeping it alive, so the test can see when the window lets
        // go of it.
        std::weak_ptr<spreadsheet::Application> alive = app;
        auto& book = addFixture(*app);
        app->setVisible(true);
        QPointer<WorkbookWindow> w = onlyWindow();
        ASSERT_TRUE(w);
        app.reset(); // the window alone keeps the instance
        ASSERT_FALSE(alive.expired());
        // The question depends on this flag: the fixture's edits count as unsaved changes.
        EXPECT_FALSE(book.saved());
        m_boxes.queueAnswer(c.answer);
        // After a No or a Yes the instance may end with its window, so book must not be used from
        // here on. The clean-up below fetches the workbook anew through the weak pointer.
        w->close();
        ASSERT_EQ(m_boxes.count(), 1u);
        EXPECT_EQ(m_boxes.last().style, platform::mb::YesNoCancel + platform::mb::Exclamation);
        EXPECT_EQ(m_boxes.last().text, "是否保存对“book.xlsx”的更改？");
        EXPECT_EQ(m_boxes.last().title, "");
        EXPECT_EQ(fs::exists(m_dir / "book.xlsx"), c.fileWritten);
        // A closed window is deleted later by Qt. Sending the event now is what lets w turn null
        // and the instance expire before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!w.isNull() && w->isVisible(), c.windowOpen);
        // The instance ends with its last window.
        EXPECT_EQ(!alive.expired(), c.windowOpen);
        // Reached after Cancel, where the window is still open. Marking the workbook as saved lets
        // it close without a second question, for which no answer is queued.
        if (w) {
            alive.lock()->workbooks().item(1).setSaved(true);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(alive.expired());
    }
}

TEST_F(WorkbookWindowTest, QuitAndCloseOfTheWorkbookCloseItsWindowWithoutAsking) {
    auto app = spreadsheet::Application::create();
    addFixture(*app);
    auto second = spreadsheet::Workbook::createNew("two.xlsx", 1);
    second->worksheets().item(1).setValue(1, 1, Value::fromNumber(2));
    // A second workbook in the same instance, changed and never saved, gets a window of its own.
    auto& two = app->workbooks().adopt(std::move(second));
    app->setVisible(true);
    ASSERT_EQ(m_windows->windows().size(), 2u);
    QPointer<WorkbookWindow> twoWindow = m_windows->windowFor(two);
    // Closes with the changes discarded. The request comes from the program and not from the user,
    // so the window goes without its question.
    two.close(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(twoWindow.isNull());
    // The other workbook's window is untouched, as closing one workbook does not end the instance.
    ASSERT_EQ(m_windows->windows().size(), 1u);
    app->quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_windows->windows().empty());
    // Neither way of closing may ask, although nothing has been saved.
    EXPECT_EQ(m_boxes.count(), 0u);
    // The registry has to be told of each window that goes, since its count is separate from the
    // window list.
    EXPECT_EQ(window::WindowRegistry::instance().openWorkbookWindows(), 0);
}

TEST_F(WorkbookWindowTest, WorkbookOpenedWhileVisibleShowsAtOnceAndAViewerIsReadOnly) {
    const fs::path source = m_dir / "source.csv";
    std::ofstream(source) << "a,1\nb,2\n";
    auto app = spreadsheet::Application::create();
    app->setVisible(true);
    // Windows belong to workbooks: a visible instance without a workbook shows none.
    EXPECT_TRUE(m_windows->windows().empty());
    // The last argument opens the file read-only, which the title's suffix and readOnly() below
    // confirm.
    auto& book = app->workbooks().open(source, false, true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("source.csv  [只读]"));
    // Row 1, column 1 of the model is the second field of the second line, the 2 of "b,2".
    EXPECT_EQ(w->grid()->model()->index(1, 1).data().toString(), QStringLiteral("2"));
    // Opening it again raises the same window.
    app->workbooks().open(source, false, true);
    EXPECT_EQ(m_windows->windows().size(), 1u);
    // Save acts as Save As: the source stays as it was.
    w->save();
    ASSERT_EQ(m_dialogs.saveCalls().size(), 1u);
    // The suggestion has the source's name with .xlsx, so accepting it would create a new file
    // beside the csv.
    EXPECT_EQ(m_dialogs.saveCalls()[0].suggestedPath, (m_dir / "source.xlsx").string());
    std::ifstream in(source);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a,1\nb,2\n");
    // No file name was queued, so the save was cancelled, and the workbook stays read-only.
    EXPECT_TRUE(book.readOnly());
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(WorkbookWindowTest, TextsAreEnglishWhenTheLanguageIsEnglishAtOpening) {
    // Must precede the opening, because the window takes its language at that moment.
    platform::setLanguageEnglish(true);
    auto app = spreadsheet::Application::create();
    addFixture(*app);
    app->setVisible(true);
    platform::setLanguageEnglish(false); // a later switch does not change an open window
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->menuBar()->actions().front()->text(), QStringLiteral("&File"));
    EXPECT_EQ(w->findChild<QAction*>("actionSaveAs")->text(), QStringLiteral("Save &As..."));
    // Cancel ends the close after the question, whose text is all that matters here.
    m_boxes.queueAnswer(Answer::Cancel);
    w->close();
    ASSERT_EQ(m_boxes.count(), 1u);
    // The question is composed after the switch back and still comes in English, so the window has
    // kept the language it was opened with.
    EXPECT_EQ(m_boxes.last().text, "Do you want to save the changes you made to \"book.xlsx\"?");
}

TEST_F(WorkbookWindowTest, ASavingFailureIsShownAndTheWindowStaysOpen) {
    auto app = spreadsheet::Application::create();
    auto& book = addFixture(*app);
    // The parent folder does not exist, so writing the file must fail.
    book.setPath(m_dir / "missing-folder" / "book.xlsx");
    app->setVisible(true);
    WorkbookWindow* w = onlyWindow();
    m_boxes.queueAnswer(Answer::Yes); // save, and the save fails
    w->close();
    // First the question whether to save, then the report of the failure.
    ASSERT_EQ(m_boxes.count(), 2u);
    EXPECT_EQ(m_boxes.shown()[1].style, platform::mb::Ok + platform::mb::Critical);
    // A fragment is searched for, so the rest of the message may vary.
    EXPECT_NE(m_boxes.shown()[1].text.find("无法保存"), std::string::npos);
    // A failed save must cancel the close, or the unsaved changes would be lost with the window.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->workbook(), &book);
}

// A workbook from another writer, with theme and indexed colours, opened as a viewer.
TEST_F(WorkbookWindowTest, ViewerShowsAWorkbookOfAnotherWriterWithItsColours) {
    const fs::path file = m_dir / "other.xlsx";
    const fs::path script = m_dir / "write.py";
    std::ofstream(script) << R"(import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Color
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S1"
s2 = wb.create_sheet("S2")
s2["A1"] = 1.5
s2["A1"].font = Font(italic=True, color=Color(indexed=10))
s2["A1"].fill = PatternFill("solid", fgColor=Color(theme=4, tint=0.4))
s2["A1"].number_format = "0.0%"
s2.column_dimensions["B"].width = 25
s2.row_dimensions[3].height = 30
wb.active = 1
wb.save(sys.argv[1])
)";
    // The exit status is zero only if the script ran to its end, so a failure to write the file
    // stops the test here.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + file.string()).c_str()), 0);
    auto app = spreadsheet::Application::create();
    app->setVisible(true);
    app->workbooks().open(file, false, true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->sheetTabs()->count(), 2);
    // wb.active counts from 0, so the script's 1 is S2, the second tab.
    EXPECT_EQ(w->sheetTabs()->currentIndex(), 1);
    const QModelIndex a1 = w->grid()->model()->index(0, 0);
    EXPECT_EQ(a1.data().toString(), QStringLiteral("150.0%"));
    EXPECT_TRUE(a1.data(Qt::FontRole).value<QFont>().italic());
    // Index 10 of the indexed colours is pure red, the same entry that the colour conversion test
    // uses.
    EXPECT_EQ(a1.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    // The file's own theme (accent1 4F81BD), lightened by the tint.
    EXPECT_EQ(window::themePaletteFrom(w->workbook()->themeXml())[4], QColor(0x4F, 0x81, 0xBD));
    const QColor fill = a1.data(Qt::BackgroundRole).value<QBrush>().color();
    EXPECT_GT(fill.blue(), fill.red());
    // The tint acts on the lightness: 4F81BD has (189 + 79) / 510, about 0.525, and 0.525 * 0.6 +
    // 0.4 is about 0.715. Blue above red shows that the hue has survived.
    EXPECT_NEAR(fill.lightnessF(), 0.72, 0.03);
    EXPECT_GT(w->grid()->columnWidth(1), 2 * w->grid()->columnWidth(0));
    // Grid row 2 is sheet row 3, to which the script gave 30 points.
    EXPECT_EQ(w->grid()->rowHeight(2), window::rowHeightPixels(30, w->grid()->logicalDpiY()));
}

// Changes made through the engine while the window is open show when the window looks again (on activation).
TEST_F(WorkbookWindowTest, RefreshTakesInSheetsAndCellsAddedMeanwhile) {
    auto app = spreadsheet::Application::create();
    auto& book = addFixture(*app);
    app->setVisible(true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    // Well outside the used range the window opened with, so the refresh must enlarge the model
    // and not just repaint it.
    book.worksheets().item(2).setValue(500, 30, Value::fromText("far"));
    book.worksheets().add().setName("Added");
    w->refresh();
    ASSERT_EQ(w->sheetTabs()->count(), 4);
    EXPECT_EQ(w->sheetTabs()->tabText(1), QStringLiteral("Added")); // added before the active sheet
    // With the new tab at index 1, Second has moved from index 1 to 2.
    w->sheetTabs()->setCurrentIndex(2);
    ASSERT_EQ(w->currentModel()->sheet().name(), "Second");
    // The row count follows the new last row, 500, plus the usual margin.
    EXPECT_EQ(w->grid()->model()->rowCount(), 500 + window::SheetModel::kMarginRows);
    EXPECT_EQ(w->grid()->model()->index(499, 29).data().toString(), QStringLiteral("far"));
}

// A viewer is read-only: Save As onto the source it shows is refused, so the source keeps what the engine does not
// carry (charts, pictures, macros) and its bytes.
TEST_F(WorkbookWindowTest, AViewerIsNeverSavedOverItsOwnSource) {
    const fs::path source = m_dir / "source.xlsx";
    {
        auto book = spreadsheet::Workbook::createNew("source.xlsx", 1);
        // Runs in its own block, so this workbook is gone before the file is opened as a viewer.
        book->worksheets().item(1).setValue(1, 1, Value::fromNumber(5));
        book->saveAs(source);
    }
    std::ifstream before(source, std::ios::binary);
    // Taken before the viewer opens, as the reference for the byte comparison at the end.
    const std::string bytes(std::istreambuf_iterator<char>(before), {});
    auto app = spreadsheet::Application::create();
    app->setVisible(true);
    auto& book = app->workbooks().open(source, false, true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    m_dialogs.queueSave(source.string());
    // The same file spelt differently: a "." part in the path and no extension. The refusal must
    // therefore look at the final path with .xlsx added, and not compare the typed text.
    m_dialogs.queueSave((m_dir / "." / "source").string());
    // Each round uses up one queued name, in the order queued, and must be refused with one
    // message of its own.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_FALSE(w->save()) << attempt;
    ASSERT_EQ(m_boxes.count(), 2u);
    EXPECT_EQ(m_boxes.last().text, "“source.xlsx”是只读文件，请用其他文件名保存。");
    EXPECT_EQ(m_boxes.last().style, platform::mb::Ok + platform::mb::Exclamation);
    std::ifstream after(source, std::ios::binary);
    // Comparing bytes also catches a rewrite with equal cell contents, which rereading the cells
    // would not show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
    EXPECT_TRUE(book.readOnly());
    // Another name is saved, and the workbook is no longer read-only.
    m_dialogs.queueSave((m_dir / "other" / "copy.xlsx").string());
    EXPECT_TRUE(w->save());
    EXPECT_TRUE(fs::exists(m_dir / "other" / "copy.xlsx"));
    EXPECT_FALSE(book.readOnly());
}

// Sizes and hidden rows and columns belong to their sheet: another tab shows its own.
TEST_F(WorkbookWindowTest, EachTabShowsItsOwnSizesAndHiddenRowsAndColumns) {
    auto app = spreadsheet::Application::create();
    auto& book = addFixture(*app);
    auto& numbers = book.worksheets().item(1);
    // A size of 0 hides the row or column. Row 8 and column 5 are indexes 7 and 4 in the grid.
    numbers.setRowHeight(8, 0);
    numbers.setColumnWidth(5, 0);
    book.setActiveSheet(numbers);
    app->setVisible(true);
    WorkbookWindow* w = onlyWindow();
    ASSERT_NE(w, nullptr);
    QTableView* grid = w->grid();
    // Column C and row 6 have the fixture's own sizes; both are kept to compare with after the
    // tabs have changed.
    const int wide = grid->columnWidth(2);
    const int tall = grid->rowHeight(5);
    ASSERT_TRUE(grid->isRowHidden(7));
    ASSERT_TRUE(grid->isColumnHidden(4));
    w->sheetTabs()->setCurrentIndex(1);
    // The second sheet sets no widths, so its third column must be as wide as its first.
    EXPECT_EQ(grid->columnWidth(2), grid->columnWidth(0));
    EXPECT_LT(grid->columnWidth(2), wide);
    EXPECT_LT(grid->rowHeight(5), tall);
    // One grid serves all the tabs, so hidden flags left from the previous sheet must be cleared
    // on a change.
    EXPECT_FALSE(grid->isRowHidden(7));
    EXPECT_FALSE(grid->isColumnHidden(4));
    w->sheetTabs()->setCurrentIndex(0);
    // Going back must restore the first sheet's sizes and hidden rows, not just drop those of the
    // second.
    EXPECT_EQ(grid->columnWidth(2), wide);
    EXPECT_TRUE(grid->isRowHidden(7));
}
