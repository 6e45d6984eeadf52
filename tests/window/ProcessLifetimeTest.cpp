#include "QtTestApp.h"

#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/window/WindowRegistry.h"
#include "spreadsheet/window/WorkbookWindow.h"
#include "spreadsheet/window/WorkbookWindows.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Steps {
    bool workbookWindowOpenAfterMainClosed = false;
    bool dialogClosedWithMain = false;
    int openMainWindows = -1;
};

} // namespace

// The real event loop and the real quit: exec() returns only once the last workbook window has closed, not when
// the main window does.
TEST(ProcessLifetimeTest, ProcessEndsWithTheLastWorkbookWindowNotWithTheMainWindow) {
    QApplication& qt = windowtest::qtApp();
    platform::testing::ScriptedMessageBoxes boxes;
    platform::testing::ScriptedFileDialogs dialogs;
    auto& windows = window::installWorkbookWindows({&boxes, &dialogs, nullptr, nullptr});
    auto& registry = window::WindowRegistry::instance();
    registry.setQuitFunction([] { QCoreApplication::quit(); });
    ASSERT_EQ(registry.openMainWindows() + registry.openWorkbookWindows(), 0);

    auto* mainWindow = new QMainWindow;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    auto* dialog = new QDialog(nullptr); // a modeless secondary window of the program
    QPointer<QDialog> dialogAlive = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    registry.addMainWindow(mainWindow);
    mainWindow->show();
    dialog->show();

    {
        auto app = spreadsheet::Application::create();
        auto book = spreadsheet::Workbook::createNew("result.xlsx", 1);
        book->setSaved(true);
        app->workbooks().adopt(std::move(book));
        app->setVisible(true);
    }
    ASSERT_EQ(windows.windows().size(), 1u);
    QPointer<window::WorkbookWindow> workbookWindow = windows.windows().front();

    Steps steps;
    bool timedOut = false;
    QTimer::singleShot(0, [&] {
        window::WindowRegistry::closeProgramWindows(mainWindow);
        mainWindow->close();
        // Once the loop has seen the main window go: the workbook window is still there and the loop still runs.
        QTimer::singleShot(10, [&] {
            steps.openMainWindows = registry.openMainWindows();
            steps.dialogClosedWithMain = dialogAlive.isNull() || !dialogAlive->isVisible();
            steps.workbookWindowOpenAfterMainClosed = workbookWindow && workbookWindow->isVisible();
            if (workbookWindow)
                workbookWindow->close();
        });
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        qt.exit(2);
    });
    guard.start(20000);
    const int rc = qt.exec();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(steps.openMainWindows, 0);
    EXPECT_TRUE(steps.dialogClosedWithMain);
    EXPECT_TRUE(steps.workbookWindowOpenAfterMainClosed);
    EXPECT_EQ(registry.openWorkbookWindows(), 0);
    window::uninstallWorkbookWindows();
}

// Hiding the main window (as a merge does) is not closing it.
TEST(ProcessLifetimeTest, HidingTheMainWindowKeepsItOpen) {
    windowtest::qtApp();
    auto& registry = window::WindowRegistry::instance();
    int quits = 0;
    registry.setQuitFunction([&] { ++quits; });
    QMainWindow mainWindow;
    registry.addMainWindow(&mainWindow);
    mainWindow.show();
    mainWindow.hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.openMainWindows(), 1);
    mainWindow.show();
    mainWindow.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.openMainWindows(), 0);
    EXPECT_EQ(quits, 1);
    registry.setQuitFunction([] { QCoreApplication::quit(); });
}

namespace {
// A main window that asks before it closes: its question runs an event loop of its own, as a modal box does.
class AskingMainWindow : public QMainWindow {
protected:
    void closeEvent(QCloseEvent* event) override {
        QEventLoop question;
        QTimer::singleShot(0, &question, &QEventLoop::quit);
        question.exec();
        event->setAccepted(accept);
    }

public:
    bool accept = true;
};
} // namespace

// The outcome of a close counts, however long the window takes to decide it.
TEST(ProcessLifetimeTest, ACloseDecidedInsideAQuestionCounts) {
    windowtest::qtApp();
    auto& registry = window::WindowRegistry::instance();
    int quits = 0;
    registry.setQuitFunction([&] { ++quits; });
    AskingMainWindow mainWindow;
    registry.addMainWindow(&mainWindow);
    mainWindow.show();
    mainWindow.accept = false;
    mainWindow.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(registry.openMainWindows(), 1);
    EXPECT_EQ(quits, 0);
    mainWindow.accept = true;
    mainWindow.close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(registry.openMainWindows(), 0);
    EXPECT_EQ(quits, 1);
    registry.setQuitFunction([] { QCoreApplication::quit(); });
}
