/*
 * Tests Form1 through its named child widgets, with test doubles for the dialogs, message boxes,
 * clipboard and sheet readers. A test registers sheet names with book(), queues dialog answers,
 * clicks a button and then reads lists, ticks and messages back. The readers look into the
 * fixture's maps at call time, so names booked after SetUp has built the window still count. A
 * dialog with no queued answer acts as a cancel, which several tests use on purpose. Each test
 * gets its own HOME folder, since the form's default folders lie under it.
 */
#include "app/MainWindow.h"

#include "platform/testing/CountingClipboard.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Error.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The window tests need one application object for the whole run, offscreen.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Qt reads the platform name while the application object is built, so it has to be set
        // first. argc and argv are static because QApplication keeps referring to them after SetUp
        // returns.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_app = new QApplication(argc, argv);
    }

private:
    QApplication* m_app = nullptr;
};
// Registration happens during static initialisation, so the environment's SetUp runs before the
// first fixture builds a widget. Googletest takes ownership of the environment object and deletes
// it.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

QStringList rowsOf(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

std::vector<bool> ticksOf(QListWidget* list) {
    std::vector<bool> ticks;
    for (int i = 0; i < list->count(); ++i)
        ticks.push_back(list->item(i)->checkState() == Qt::Checked);
    return ticks;
}

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, for example sw_form1_StartValues, so tests do not
        // share files. Removing the folder first clears what an aborted run may have left.
        m_home = fs::temp_directory_path() /
                 ("sw_form1_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / "data");
        const char* old = std::getenv("HOME");
        m_oldHome = old ? old : "";
        // HOME has to change before the window is made below, because the tests expect its default
        // folders under m_home/QLX.
        setenv("HOME", m_home.c_str(), 1);

        platform::Services services;
        services.messages = &m_messages;
        services.dialogs = &m_dialogs;
        services.clipboard = &m_clipboard;
        sources::SheetNameReaders readers;
        readers.worksheetNames = [this](const std::string& path) {
            auto it = m_sheets.find(path);
            if (it == m_sheets.end())
                throw spreadsheet::Error("cannot open " + path);
            return it->second;
        };
        // The argument is a connection text, not a path, so the lookup builds the text for the
        // booked paths in turn and compares until one matches.
        readers.tableNames = [this](const std::string& text) {
            for (const auto& [path, tables] : m_tables) {
                if (text == sources::connectionTextFor(path))
                    return tables;
            }
            throw spreadsheet::Error("External table is not in the expected format.");
        };
        m_window = std::make_unique<Form1>(services, readers);
        m_window->show();
    }
    void TearDown() override {
        // The window goes first, while HOME still points at the test folder and the doubles it was
        // given still exist.
        m_window.reset();
        setenv("HOME", m_oldHome.c_str(), 1);
        fs::remove_all(m_home);
    }

    template <typename T> T* child(const char* name) {
        auto* w = m_window->findChild<T*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, because ASSERT compiles only in functions that return void. A
        // wrong name is reported with the name itself, and null is returned.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* list(const char* name) { return child<QListWidget>(name); }
    // click() runs the connected slots before it returns, so results can be checked on the next
    // line. A disabled button ignores it.
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    QString text3() { return child<QLineEdit>("Text3")->text(); }
    std::string data(const std::string& rel) { return (m_home / "data" / rel).string(); }
    void touch(const std::string& rel) {
        fs::create_directories(fs::path(data(rel)).parent_path());
        std::ofstream(data(rel)) << "x";
    }
    // A workbook the stand-in readers know: its worksheets in order and its catalogue.
    void book(const std::string& path, std::vector<std::string> sheets, std::vector<std::string> tables) {
        m_sheets[path] = std::move(sheets);
        m_tables[path] = std::move(tables);
    }
    void chooseFiles(const std::string& dialogText) {
        // The answer must be queued before the click, since the dialog is opened and answered
        // within it.
        m_dialogs.queueOpen(dialogText);
        click("Command10");
    }

    fs::path m_home;
    std::string m_oldHome;
    platform::testing::ScriptedMessageBoxes m_messages;
    platform::testing::ScriptedFileDialogs m_dialogs;
    platform::testing::CountingClipboard m_clipboard;
    std::map<std::string, std::vector<std::string>> m_sheets;
    std::map<std::string, std::vector<std::string>> m_tables;
    std::unique_ptr<Form1> m_window;
};

} // namespace

TEST_F(MainWindowTest, StartValues) {
    EXPECT_EQ(m_window->windowTitle(), u8("NorvikSheetwright ZORVA9.2"));
    auto* tabs = child<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 7);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabText(1), u8("2）同名表接龙"));
    EXPECT_FALSE(tabs->isTabVisible(5));
    EXPECT_TRUE(tabs->isTabVisible(6));

    for (const char* name : {"Combo4", "Combo5"}) {
        auto* combo = child<QComboBox>(name);
        ASSERT_EQ(combo->count(), 31) << name;
        for (int i = 0; i <= 30; ++i)
            EXPECT_EQ(combo->itemText(i), QString::number(i));
        EXPECT_EQ(combo->currentText(), u8("0"));
    }
    EXPECT_EQ(m_window->combo4Text(), "0");
    for (const char* name : {"jielonglist", "charulist"}) {
        auto* positions = list(name);
        ASSERT_EQ(positions->count(), 31) << name;
        EXPECT_EQ(positions->item(0)->text(), u8("第-1-工作表"));
        EXPECT_EQ(positions->item(30)->text(), u8("第-31-工作表"));
        EXPECT_FALSE(positions->isEnabled());
        EXPECT_EQ(ticksOf(positions), std::vector<bool>(31, false));
    }
    for (const char* name : {"shuju", "baoliu", "Option1", "chi", "quanbu", "quanbu0"})
        EXPECT_TRUE(child<QRadioButton>(name)->isChecked()) << name;
    for (const char* name : {"shujugs", "quchu", "Option2", "Option3", "eng", "bufen", "bufen0"})
        EXPECT_FALSE(child<QRadioButton>(name)->isChecked()) << name;
    EXPECT_TRUE(m_window->shuju());
    EXPECT_FALSE(m_window->quchu());
    EXPECT_EQ(m_window->outputFolder(), (m_home / "QLX" / "OUT").string() + "/");
    EXPECT_EQ(m_window->workFolder(), (m_home / "QLX" / "TEMP").string() + "/");
    EXPECT_EQ(list("List1")->count(), 0);
    EXPECT_TRUE(text3().isEmpty());
    EXPECT_EQ(list("List12")->count(), 10);
    EXPECT_EQ(list("List12")->item(2)->text(), u8("    按表名合并（数据求和）"));

    struct MenuCase {
        const char* name;
        const char* caption;
        bool visible;
    };
    for (const auto& m : std::vector<MenuCase>{{"lianxi", "QQ联系", true},
                                               {"viewfile", "查看合并文件", false},
                                               {"view", "查看报表", true},
                                               {"visit", "访问我们", true},
                                               {"hhhhh", "帮助", true},
                                               {"about", "关于", false},
                                               {"exit", "退出", true}}) {
        auto* action = m_window->findChild<QAction*>(QString::fromLatin1(m.name));
        ASSERT_NE(action, nullptr) << m.name;
        EXPECT_EQ(action->text(), u8(m.caption));
        EXPECT_EQ(action->isVisible(), m.visible) << m.name;
    }
    EXPECT_FALSE(m_window->findChild<QAction*>("viewfile")->isEnabled());
}

TEST_F(MainWindowTest, FilesFromTheDialog) {
    book("/in/a.xlsx", {"Sheet1", "Sheet2", "Sheet3"}, {"Sheet1$", "Sheet2$", "Sheet3$"});
    chooseFiles("/in/a.xlsx");
    EXPECT_EQ(m_dialogs.openCalls().back(), "(*.xlsx,*.xls,*.csv,*.txt)|*.xlsx;*.xls;*.csv;*.txt");
    EXPECT_EQ(rowsOf(list("List1")), QStringList{"/in/a.xlsx"});
    for (const char* name : {"List2", "caiwu00", "tianchong00"}) {
        EXPECT_EQ(rowsOf(list(name)), (QStringList{"Sheet1", "Sheet2", "Sheet3"})) << name;
        EXPECT_EQ(ticksOf(list(name)), std::vector<bool>(3, false));
    }
    EXPECT_EQ(text3(), u8("共选择-1-文件"));

    // Several files replace the list, sorted without regard to case; a .txt file goes in the scan.
    chooseFiles(std::string("/in\0b.xls\0A.xlsx\0c.txt", 22));
    EXPECT_EQ(rowsOf(list("List1")), (QStringList{"/in/A.xlsx", "/in/b.xls"}));
    EXPECT_EQ(ticksOf(list("List1")), (std::vector<bool>{true, true}));
    EXPECT_EQ(m_window->fileTicks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(text3(), u8("共选择-2-文件"));
    EXPECT_EQ(list("List2")->count(), 0); // none of the first set's names stay

    // A cancelled dialog empties the list.
    click("Command10");
    EXPECT_EQ(list("List1")->count(), 0);
    EXPECT_EQ(text3(), u8("共选择-0-文件"));
}

// Names of later files follow the first file's, each once; a mixed-case .Xls row goes, a .CSV row stays; the
// choices made from the lists survive a scan.
TEST_F(MainWindowTest, ScanAcrossFiles) {
    // The first file's rows follow its worksheet order, Sheet10 then Data, although its catalogue
    // has them the other way round. The Print_Titles entry gives no row.
    book("/in/a.xls", {"Sheet10", "Data"}, {"Data$", "Sheet10$", "Sheet10$Print_Titles"});
    // This file has no worksheets booked, so its names can come only from the catalogue: 'Q1
    // Sales$' loses its quotes and dollar sign, Sheet1$ becomes Sheet1, and Total, which has no
    // dollar sign, is left out. Sheet1 has to appear although Sheet10 is already listed, so
    // duplicates are judged on whole names.
    book("/in/b.CSV", {}, {"'Q1 Sales$'", "Sheet1$", "A_B$", "Total"});
    list("sheetchoose")->addItem("Kept");
    list("caiwu11")->addItem("Kept");
    list("tianchong11")->addItem("Kept");
    chooseFiles(std::string("/in\0a.xls\0b.CSV\0c.Xls", 21));
    EXPECT_EQ(rowsOf(list("List1")), (QStringList{"/in/a.xls", "/in/b.CSV"}));
    const QStringList expected{"Sheet10", "Data", "Q1 Sales", "Sheet1", "A_B"};
    for (const char* name : {"List2", "caiwu00", "tianchong00"})
        EXPECT_EQ(rowsOf(list(name)), expected) << name;
    for (const char* name : {"sheetchoose", "caiwu11", "tianchong11"})
        EXPECT_EQ(rowsOf(list(name)), QStringList{"Kept"}) << name;
    EXPECT_EQ(text3(), u8("共选择-2-文件"));
}

TEST_F(MainWindowTest, FolderChoice) {
    touch("a.xls");
    touch("b.xlsx");
    touch("sub/c.csv");
    touch("sub/d.txt");
    // data("") ends in a separator, yet the expected rows have a single one before the file name.
    // The two answers serve the first two clicks; the third click finds the queue empty and so
    // counts as a cancel.
    m_dialogs.queueFolder(data(""));
    m_dialogs.queueFolder(data(""));
    click("Command11");
    const QStringList once{QString::fromStdString(data("a.xls")), QString::fromStdString(data("b.xlsx")),
                           QString::fromStdString(data("sub/c.csv"))};
    EXPECT_EQ(rowsOf(list("List1")), once);
    EXPECT_EQ(m_dialogs.folderCalls().back(), "");

    // The same folder again lists every file twice.
    click("Command11");
    EXPECT_EQ(list("List1")->count(), 6);
    EXPECT_EQ(text3(), u8("共选择-6-文件"));

    // Cancel: a message and no change.
    click("Command11");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, "请选择目录");
    EXPECT_EQ(m_messages.shown()[0].title, "");
    EXPECT_EQ(list("List1")->count(), 6);
}

// A real drop: the folder's row goes in the scan and its files stay; a dropped .xlsx file comes once.
TEST_F(MainWindowTest, DropOfFolderAndFile) {
    touch("in/a.xls");
    touch("in/deep/b.csv");
    touch("x.xlsx");
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(data("in"))),
                   QUrl::fromLocalFile(QString::fromStdString(data("x.xlsx")))});
    auto* target = list("List1");
    // Drag events go to the viewport, the widget that receives them in an item view, and a drop
    // follows only an accepted enter event. Both events merely point at mime, so it must outlive
    // them and is deleted by hand afterwards.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &drop);
    delete mime;
    EXPECT_EQ(rowsOf(target),
              (QStringList{QString::fromStdString(data("in/a.xls")), QString::fromStdString(data("in/deep/b.csv")),
                           QString::fromStdString(data("x.xlsx"))}));
    EXPECT_EQ(ticksOf(target), std::vector<bool>(3, true));
}

TEST_F(MainWindowTest, MovesTickTheMovedRowAndCount) {
    chooseFiles(std::string("/in\0a.xls\0b.xls\0c.xls", 21));
    auto* files = list("List1");
    // The ticks go from on, on, on to on, off, off. Moving c.xls up ticks it, although it was off,
    // while b.xls stays off in the last row. That gives on, on, off and a count of 2.
    files->item(2)->setCheckState(Qt::Unchecked);
    files->item(1)->setCheckState(Qt::Unchecked);
    files->setCurrentRow(2);
    click("up");
    EXPECT_EQ(rowsOf(files), (QStringList{"/in/a.xls", "/in/c.xls", "/in/b.xls"}));
    EXPECT_EQ(ticksOf(files), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(files->currentRow(), 1);
    EXPECT_EQ(text3(), u8("共选择-2-文件"));
    EXPECT_EQ(m_window->filePaths(), (std::vector<std::string>{"/in/a.xls", "/in/c.xls", "/in/b.xls"}));

    files->setCurrentRow(2);
    click("down"); // the last row: nothing moves
    EXPECT_EQ(rowsOf(files), (QStringList{"/in/a.xls", "/in/c.xls", "/in/b.xls"}));
    files->setCurrentRow(0);
    click("up");
    EXPECT_EQ(rowsOf(files), (QStringList{"/in/a.xls", "/in/c.xls", "/in/b.xls"}));

    // A click on the list shows the ticked count.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    EXPECT_EQ(text3(), u8("共选择-2-文件"));
}

TEST_F(MainWindowTest, ClearKeepsSumAndFillLists) {
    book("/in/a.xls", {"S1"}, {"S1$"});
    chooseFiles("/in/a.xls");
    list("sheetchoose")->addItem("S1");
    list("biaotoulist")->addItem("0");
    list("biaoweilist")->addItem("0");
    click("Command12");
    for (const char* name : {"List1", "List2", "sheetchoose", "biaotoulist", "biaoweilist"})
        EXPECT_EQ(list(name)->count(), 0) << name;
    EXPECT_TRUE(m_window->fileList().empty());
    EXPECT_EQ(rowsOf(list("caiwu00")), QStringList{"S1"});
    EXPECT_EQ(rowsOf(list("tianchong00")), QStringList{"S1"});
    // The text still shows the count from the earlier choice; Command12 does not renew it.
    EXPECT_EQ(text3(), u8("共选择-1-文件"));
}

TEST_F(MainWindowTest, SourceFolderSetting) {
    // An empty list: the message, then the default folders.
    click("Option2");
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, "请先选择EXCEL文件");
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(m_window->outputFolder(), (m_home / "QLX" / "OUT").string() + "/");

    // The first row's folder, ticked or not, with its final separator.
    chooseFiles(std::string("/in/sub\0a.xls\0b.xls", 19));
    list("List1")->item(0)->setCheckState(Qt::Unchecked);
    click("Option2");
    EXPECT_EQ(m_window->outputFolder(), "/in/sub/");
    EXPECT_EQ(m_window->workFolder(), (m_home / "QLX" / "TEMP").string());
    click("Option1");
    EXPECT_EQ(m_window->outputFolder(), (m_home / "QLX" / "OUT").string() + "/");
}

TEST_F(MainWindowTest, ChosenOutputFolder) {
    // Cancel at first use: the default folders.
    click("Option3");
    EXPECT_EQ(m_dialogs.folderCalls().back(), "请选择PDF文件保存目录");
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(m_window->outputFolder(), (m_home / "QLX" / "OUT").string() + "/");

    m_dialogs.queueFolder("/srv/out");
    click("Option3");
    EXPECT_EQ(m_window->outputFolder(), "/srv/out/");
    // Cancel after a choice keeps it.
    click("Option3");
    EXPECT_EQ(m_window->outputFolder(), "/srv/out/");
    // A root folder already ends in a separator and gets no second one, while /srv/out above gains
    // one.
    m_dialogs.queueFolder("/");
    click("Option3");
    EXPECT_EQ(m_window->outputFolder(), "/");
}

TEST_F(MainWindowTest, ViewerReportsAFileItCannotOpen) {
    auto* files = list("List1");
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(m_messages.shown().empty()); // an empty list: nothing

    std::ofstream(data("broken.xlsx"), std::ios::binary) << std::string("PK\x03\x04", 4) << "truncated";
    chooseFiles(data("broken.xlsx"));
    // The row is unticked first, so the tick found at the end must have come from the clicks.
    files->item(0)->setCheckState(Qt::Unchecked);
    files->setCurrentRow(0);
    const QPoint centre = files->visualItemRect(files->item(0)).center();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, centre);
    // shown() gathers messages over the whole test, so a count of 1 also rules out an extra
    // message from choosing the file.
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.find(data("broken.xlsx")), std::string::npos);
    EXPECT_TRUE(m_window->fileTicks()[0]);
}

TEST_F(MainWindowTest, ModeListBringsUpTabs) {
    auto* tabs = child<QTabWidget>("SSTab1");
    struct Case {
        int row, tab;
    };
    // Each pair is a row of the mode list and the tab it brings up. Several rows can share a tab:
    // 0 and 1 lead to tab 0, 3 and 4 to tab 1, 2 and 9 to tab 6. The window starts on tab 1, so
    // the first case already needs a switch.
    for (const auto& c : std::vector<Case>{{0, 0}, {1, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 3}, {8, 4}, {2, 6}, {9, 6}}) {
        m_window->ShowModeTab(c.row);
        EXPECT_EQ(tabs->currentIndex(), c.tab) << "row " << c.row;
    }
}

TEST_F(MainWindowTest, PositionListsFollowTheSheetChoice) {
    // The two position lists are switched separately: bufen and quanbu act on jielonglist, bufen0
    // on charulist.
    click("bufen");
    EXPECT_TRUE(list("jielonglist")->isEnabled());
    EXPECT_TRUE(m_window->bufen());
    click("quanbu");
    EXPECT_FALSE(list("jielonglist")->isEnabled());
    click("bufen0");
    EXPECT_TRUE(list("charulist")->isEnabled());
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndClipboardIsErased) {
    m_window->EraseClipboard();
    EXPECT_EQ(m_clipboard.eraseCount(), 1);
    m_window->findChild<QAction*>("exit")->trigger();
    // Closing only hides the window; the fixture's pointer still owns the object, so it can be
    // asked here.
    EXPECT_FALSE(m_window->isVisible());
}

// A tick changed by the user, with the mouse on its box or with the space key, shows the new ticked count.
TEST_F(MainWindowTest, TickChangesShowTheTickedCount) {
    chooseFiles(std::string("/in\0a.xls\0b.xls\0c.xls", 21));
    auto* files = list("List1");
    const QRect box = files->visualItemRect(files->item(0));
    // The check box sits at the left end of the row, so the click goes half a row height in from
    // the left edge: 10 pixels in a row 20 pixels high.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, QPoint(box.left() + box.height() / 2, box.center().y()));
    EXPECT_EQ(m_window->fileTicks(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(text3(), u8("共选择-2-文件"));
    // Space toggles the current row. Without this line that would be row 0 from the mouse click,
    // which would be ticked again and give a count of 3 instead of 1.
    files->setCurrentRow(1);
    QTest::keyClick(files->viewport(), Qt::Key_Space);
    EXPECT_EQ(m_window->fileTicks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(text3(), u8("共选择-1-文件"));
}
