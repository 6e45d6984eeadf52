/*
 * Drives Form1 over two real .xlsx files written into a temporary folder, with scripted dialogs
 * and message boxes. The fixture points HOME at that folder and installs the workbook windows
 * before the test body builds its form; the form is local to the body, so it is gone before
 * TearDown uninstalls them. The test follows the files from the open dialog through the sheet list
 * to a viewer window, which it inspects through m_windows.
 */
#include "app/MainWindow.h"

#include "platform/testing/CountingClipboard.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/window/WorkbookWindow.h"
#include "spreadsheet/window/WorkbookWindows.h"
#include "tests/sources/MinimalXlsx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// The window over real files: the engine reads the first file, the data-access stand-in every file, and a double
// click opens a read-only workbook window.
class MainWindowFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "app_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        m_dir = fs::temp_directory_path() / "sw_form1_files";
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const char* old = std::getenv("HOME");
        m_oldHome = old ? old : "";
        setenv("HOME", m_dir.c_str(), 1);
        m_services.messages = &m_messages;
        m_services.dialogs = &m_dialogs;
        m_services.clipboard = &m_clipboard;
        m_windows = &window::installWorkbookWindows(m_services);
    }
    void TearDown() override {
        window::uninstallWorkbookWindows();
        setenv("HOME", m_oldHome.c_str(), 1);
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
    std::string m_oldHome;
    platform::testing::ScriptedMessageBoxes m_messages;
    platform::testing::ScriptedFileDialogs m_dialogs;
    platform::testing::CountingClipboard m_clipboard;
    platform::Services m_services;
    window::WorkbookWindows* m_windows = nullptr;
};

TEST_F(MainWindowFilesTest, ScanAndViewerOverRealFiles) {
    const std::string a = (m_dir / "a.xlsx").string();
    const std::string b = (m_dir / "b.xlsx").string();
    testxlsx::writeXlsx(a, {"Sheet1", "Sheet2", "Sheet3"});
    // Both files have a Sheet1, and this one also carries a defined name. The scan must list
    // Sheet1 once and give the defined name no row, so 3 + 2 sheets become 4 rows.
    testxlsx::writeXlsx(b, {"Sheet1", "Extra"}, {{"_xlnm.Print_Titles", 1, "Extra!$1:$1"}});
    Form1 form(m_services);
    form.show();
    // The dialog text is the folder and then each file name, parted by zero characters. These are
    // added as one-character strings, because a "\0" literal would count as empty text and vanish.
    m_dialogs.queueOpen(m_dir.string() + std::string(1, '\0') + "a.xlsx" + std::string(1, '\0') + "b.xlsx");
    form.findChild<QAbstractButton*>("Command10")->click();

    auto* list2 = form.findChild<QListWidget*>("List2");
    QStringList names;
    for (int i = 0; i < list2->count(); ++i)
        names << list2->item(i)->text();
    EXPECT_EQ(names, (QStringList{"Sheet1", "Sheet2", "Sheet3", "Extra"}));
    EXPECT_EQ(form.findChild<QLineEdit*>("Text3")->text(), QString::fromUtf8("共选择-2-文件"));

    auto* files = form.findChild<QListWidget*>("List1");
    files->setCurrentRow(1);
    const QPoint centre = files->visualItemRect(files->item(1)).center();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre);
    // Row 1 is b.xlsx, which has two sheets where a.xlsx has three, so the count of 2 below also
    // shows that the clicked row was the one opened.
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(m_messages.shown().empty());
    ASSERT_EQ(m_windows->windows().size(), 1u);
    auto* book = m_windows->windows()[0]->workbook();
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->readOnly());
    EXPECT_EQ(book->worksheets().count(), 2);
}
