// Shows a 200,000-row sheet in the workbook window and scrolls it to its end; prints the times and peak memory.
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/window/WindowRegistry.h"
#include "spreadsheet/window/WorkbookWindow.h"
#include "spreadsheet/window/WorkbookWindows.h"

#include <QApplication>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using spreadsheet::Value;

namespace {

// Uses the steady clock, so the result is elapsed real time and a change of the system time during
// a run cannot distort it.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication below, which picks its platform plugin while it is
    // constructed; "offscreen" lets the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    window::WindowRegistry::instance().setQuitFunction([] {});
    platform::testing::ScriptedMessageBoxes boxes;
    platform::testing::ScriptedFileDialogs dialogs;
    auto& windows = window::installWorkbookWindows({&boxes, &dialogs, nullptr, nullptr});

    constexpr int kRows = 200000;
    constexpr int kColumns = 8;
    auto app = spreadsheet::Application::create();
    auto book = spreadsheet::Workbook::createNew("big.xlsx", 1);
    auto& sheet = book->worksheets().item(1);
    auto fill = std::chrono::steady_clock::now();
    for (int r = 1; r <= kRows; ++r) {
        // Odd columns get numbers and even ones text: row 10 holds 10 * 0.5 + 3 = 8 in column 3
        // and "t10" in column 4.
        for (int c = 1; c <= kColumns; ++c)
            sheet.setValue(r, c, c % 2 ? Value::fromNumber(r * 0.5 + c) : Value::fromText("t" + std::to_string(r)));
        if (r % 10 == 0)
            sheet.setRowHeight(r, 24); // every tenth row has a height of its own
        // Hides rows 1001, 2001 and so on, which are never the rows given a height above. The last
        // pass marks row 200001, just below the filled ones.
        if (r % 1000 == 0) {
            spreadsheet::RowInfo hidden;
            hidden.hidden = true;
            sheet.setRowInfo(r + 1, hidden);
        }
    }
    std::printf("build sheet: %d rows x %d columns in %.3f s\n", kRows, kColumns, secondsSince(fill));
    app->workbooks().adopt(std::move(book));

    // The clock starts after the workbook was adopted, so the adoption counts in neither the build
    // time nor this one.
    auto show = std::chrono::steady_clock::now();
    app->setVisible(true);
    auto* w = windows.windows().front();
    w->grid()->repaint();
    QCoreApplication::processEvents();
    std::printf("show window: %.3f s\n", secondsSince(show));

    auto scroll = std::chrono::steady_clock::now();
    w->grid()->scrollToBottom();
    w->grid()->viewport()->repaint();
    QCoreApplication::processEvents();
    std::printf("scroll to end: %.3f s\n", secondsSince(scroll));

    auto page = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
        // Model rows count from 0. The jumps go to 0, 1999, 3998 and so on down to 99 * 1999 =
        // 197901, so the first one returns from the end to the top.
        w->grid()->scrollTo(w->grid()->model()->index((i * 1999) % kRows, 0));
        w->grid()->viewport()->repaint();
    }
    std::printf("100 jumps with repaint: %.3f s\n", secondsSince(page));

    // A sheet whose one cell is the last cell of the grid: the model reaches the sheet's full size.
    auto corner = spreadsheet::Workbook::createNew("corner.xlsx", 1);
    corner->worksheets().item(1).setValue(1048576, 16384, Value::fromNumber(1));
    // Here the adoption is inside the measured time, unlike that of the first workbook.
    auto cornerShow = std::chrono::steady_clock::now();
    app->workbooks().adopt(std::move(corner));
    auto* cw = windows.windows().back();
    cw->grid()->scrollToBottom();
    cw->grid()->viewport()->repaint();
    QCoreApplication::processEvents();
    std::printf("show and scroll a sheet used to XFD1048576: %.3f s\n", secondsSince(cornerShow));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 prints as 200.0 MB. It is the peak of the
    // whole process, with both workbooks in it.
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    // Must run before main returns: the windows were given pointers to boxes and dialogs, which
    // are destroyed on return.
    window::uninstallWorkbookWindows();
    return 0;
}
