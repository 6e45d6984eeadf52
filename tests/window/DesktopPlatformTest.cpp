/*
 * Exercises the Qt side of the platform layer: message boxes, file dialog texts and filters, shell
 * targets, the clipboard and the list of open windows. The message box and dialog tests look at
 * what is built or translated and never show a dialog, so nothing waits for a user. The clipboard
 * and window list tests work on the live application object, which qtApp() must have made first.
 * Window closes are posted, so their effect appears after events have been processed by hand.
 */
#include "QtTestApp.h"

#include "platform/ApplicationTitle.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/DesktopFileDialogs.h"
#include "platform/desktop/DesktopMessageBoxes.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/desktop/DesktopWindowList.h"
#include "spreadsheet/Clipboard.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using platform::Answer;
namespace mb = platform::mb;

TEST(DesktopPlatformTest, MessageBoxHasTheButtonsIconAndTitleOfItsStyle) {
    windowtest::qtApp();
    // One style number with the box it must produce. escape is the button that the Escape key
    // stands for, and escapeAnswer is what the caller then receives.
    struct Case {
        int style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton escape;
        Answer escapeAnswer;
    };
    // A style is a sum of a button set, an icon and a default button. DefaultButton2 on
    // Yes/No/Cancel selects No, the second button. Sets without Cancel still have an escape
    // button: No for Yes/No, Ignore for Abort/Retry/Ignore.
    const std::vector<Case> cases = {
        {mb::Ok, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, Answer::Ok},
        {mb::YesNo + mb::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::Information, QMessageBox::Yes,
         QMessageBox::No, Answer::No},
        {mb::YesNoCancel + mb::Exclamation + mb::DefaultButton2,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::No,
         QMessageBox::Cancel, Answer::Cancel},
        {mb::OkCancel + mb::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, QMessageBox::Ok,
         QMessageBox::Cancel, Answer::Cancel},
        {mb::AbortRetryIgnore + mb::Critical + mb::DefaultButton3,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Critical, QMessageBox::Ignore,
         QMessageBox::Ignore, Answer::Ignore},
        {mb::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Retry,
         QMessageBox::Cancel, Answer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The CR LF in the text must come out as a single newline, and the empty title must be
        // replaced by the application title.
        auto box = platform::DesktopMessageBoxes::build("a\r\nb", c.style, "");
        EXPECT_EQ(box->standardButtons(), c.buttons);
        EXPECT_EQ(box->icon(), c.icon);
        // Pointers are compared, so it must be the very button that belongs to this box.
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(c.defaultButton));
        EXPECT_EQ(box->escapeButton(), box->button(c.escape));
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(platform::kApplicationTitle));
        EXPECT_EQ(box->text(), QStringLiteral("a\nb"));
        EXPECT_EQ(platform::DesktopMessageBoxes::answerFor(box->button(c.escape), *box, c.style), c.escapeAnswer);
    }
    auto titled = platform::DesktopMessageBoxes::build("x", mb::YesNo, "提示");
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("提示"));
    // Closed without a button: a Yes/No box answers No.
    EXPECT_EQ(platform::DesktopMessageBoxes::answerFor(nullptr, *titled, mb::YesNo), Answer::No);
}

TEST(DesktopPlatformTest, OpenDialogTextIsThePathOrTheFolderAndNames) {
    struct Case {
        QStringList files;
        std::string text;
    };
    // Several files become the common folder, then the names relative to it, separated by NUL
    // characters. The lengths are given because a NUL would otherwise end the literal: "/in",
    // "a.xls" and "b.xlsx" with two NULs make 3 + 5 + 6 + 2 = 16. The common folder is cut at
    // whole path parts, so /data/in and /data/inner share /data and not /data/in.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"/in/a.xls"}, "/in/a.xls"},
        {{"/in/a.xls", "/in/b.xlsx"}, std::string("/in\0a.xls\0b.xlsx", 16)},
        {{"/a.xls", "/b.xls"}, std::string("/\0a.xls\0b.xls", 13)},
        {{"/in/x/a.xls", "/in/y/b.xls"}, std::string("/in\0x/a.xls\0y/b.xls", 19)},
        {{"/data/in/a.xls", "/data/inner/b.xls"}, std::string("/data\0in/a.xls\0inner/b.xls", 26)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::DesktopFileDialogs::openDialogText(c.files), c.text) << c.files.join(",").toStdString();
}

TEST(DesktopPlatformTest, FiltersAndShellTargetsAreTranslated) {
    // Labels and patterns alternate between bars. Semicolons between patterns become blanks, and
    // label and pattern pairs are joined with ";;". A label keeps its own parentheses, so the
    // patterns may appear twice.
    EXPECT_EQ(platform::DesktopFileDialogs::qtFilter("(*.xlsx,*.xls,*.csv,*.txt)|*.xlsx;*.xls;*.csv;*.txt"),
              QStringLiteral("(*.xlsx,*.xls,*.csv,*.txt) (*.xlsx *.xls *.csv *.txt)"));
    EXPECT_EQ(platform::DesktopFileDialogs::qtFilter("Excel (*.xlsx)|*.xlsx|All|*"),
              QStringLiteral("Excel (*.xlsx) (*.xlsx);;All (*)"));
    // Absolute paths become file URLs and targets with a scheme pass through unchanged. A relative
    // path gets the scheme without slashes and so stays relative.
    struct Case {
        const char* target;
        const char* url;
    };
    for (const auto& c : std::vector<Case>{{"/home/u/QLX/OUT/", "file:///home/u/QLX/OUT/"},
                                           {"/opt/app/软件使用说明.chm", "file:///opt/app/软件使用说明.chm"},
                                           {"https://example.com/page", "https://example.com/page"},
                                           {"tencent://message/?uin=1", "tencent://message/?uin=1"},
                                           {"relative/file.txt", "file:relative/file.txt"}})
        EXPECT_EQ(platform::DesktopShell::urlFor(c.target).toString().toStdString(), c.url) << c.target;
}

TEST(DesktopPlatformTest, EraseClipboardEmptiesTheEngineAndTheDesktopClipboard) {
    windowtest::qtApp();
    auto& engine = spreadsheet::Clipboard::instance();
    // Even a snapshot without content makes the engine's clipboard count as filled, which is
    // enough for this test.
    engine.set(std::make_shared<spreadsheet::ClipboardSnapshot>());
    QGuiApplication::clipboard()->setText(QStringLiteral("copied"));
    platform::DesktopClipboard clipboard;
    clipboard.clearToolkitClipboard();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    // Clearing the toolkit clipboard leaves the engine's copy alone; eraseClipboard below is the
    // call that empties both.
    EXPECT_FALSE(engine.empty());
    // Filled again, because otherwise the last check would pass on the text already cleared above.
    QGuiApplication::clipboard()->setText(QStringLiteral("again"));
    clipboard.eraseClipboard();
    EXPECT_TRUE(engine.empty());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST(DesktopPlatformTest, WindowListGivesShownWindowsAndPostsCloses) {
    windowtest::qtApp();
    platform::DesktopWindowList list;
    // On the heap because WA_DeleteOnClose lets Qt delete it when it closes. second has no such
    // attribute and is deleted at the end of the test.
    auto* first = new QWidget;
    first->setWindowTitle(QStringLiteral("软件更新"));
    auto* second = new QWidget;
    second->setWindowTitle(QStringLiteral("second"));
    QWidget hidden;
    hidden.setWindowTitle(QStringLiteral("hidden"));
    QPointer<QWidget> firstAlive = first;
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    second->show();
    const auto titles = [&] {
        std::vector<std::string> t;
        for (const auto& w : list.windows())
            t.push_back(w.title);
        return t;
    };
    auto shown = titles();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "hidden"), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "second"), 1);
    const auto handle = list.findWindow("软件更新");
    // Zero means that no window has the title, so a found window must have another handle.
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(list.findWindow("nothing"), 0u);
    list.postClose(handle);
    EXPECT_TRUE(firstAlive); // posted: nothing happens before the event loop runs
    QCoreApplication::processEvents();
    // processEvents carries out the close but does not run deferred deletions posted at this
    // level, so they are sent explicitly. Without this the widget would still exist at the next
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstAlive.isNull());
    EXPECT_EQ(list.findWindow("软件更新"), 0u);
    list.postClose(handle); // a stale handle is ignored
    list.postEnterKey(handle);
    // Gives anything posted for the stale handle the chance to run before the test ends.
    QCoreApplication::processEvents();
    delete second;
}
