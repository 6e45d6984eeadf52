/*
 * Opens a workbook of 200,000 rows in a real window and checks that the grid reads from the
 * engine's sheet instead of creating widgets per row. The sheet is filled before the application
 * becomes visible, and the window is then examined through its model, its child widgets and its
 * scroll bar. The scripted boxes and dialogs are locals whose addresses the window layer receives,
 * so it is uninstalled before they go out of scope.
 */
#include "QtTestApp.h"

#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/window/SheetModel.h"
#include "spreadsheet/window/WindowRegistry.h"
#include "spreadsheet/window/WorkbookWindow.h"
#include "spreadsheet/window/WorkbookWindows.h"

#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

using spreadsheet::Value;

// The grid is a view over the engine's sheet: 200,000 rows open with a handful of widgets, and the last row
// shows once scrolled to.
TEST(LargeSheetTest, TwoHundredThousandRowsOpenWithoutAWidgetPerRow) {
    windowtest::qtApp();
    // An empty quit function keeps the closing of windows from ending the application object
    // shared by the tests.
    window::WindowRegistry::instance().setQuitFunction([] {});
    platform::testing::ScriptedMessageBoxes boxes;
    platform::testing::ScriptedFileDialogs dialogs;
    auto& windows = window::installWorkbookWindows({&boxes, &dialogs, nullptr, nullptr});
    constexpr int kRows = 200000;
    auto app = spreadsheet::Application::create();
    auto book = spreadsheet::Workbook::createNew("big.xlsx", 1);
    auto& sheet = book->worksheets().item(1);
    for (int r = 1; r <= kRows; ++r) {
        sheet.setValue(r, 1, Value::fromNumber(r));
        sheet.setValue(r, 2, Value::fromText("row " + std::to_string(r)));
    }
    app->workbooks().adopt(std::move(book));
    app->setVisible(true);
    ASSERT_EQ(windows.windows().size(), 1u);
    auto* w = windows.windows().front();
    auto* grid = w->grid();
    // The model offers kMarginRows rows beyond the last used one.
    EXPECT_EQ(grid->model()->rowCount(), kRows + window::SheetModel::kMarginRows);
    // A fixed bound, far below the row count: it fails as soon as widgets grow with the rows.
    EXPECT_LT(w->findChildren<QWidget*>().size(), 100);

    grid->scrollToBottom();
    QCoreApplication::processEvents();
    // Probes a point just inside the bottom left corner of the viewport to learn which row is
    // really shown there.
    const QModelIndex last = grid->indexAt(QPoint(5, grid->viewport()->height() - 5));
    // The last row index is the row count minus 1, so this leaves two rows of leeway for the exact
    // scroll position.
    EXPECT_GE(last.row(), kRows + window::SheetModel::kMarginRows - 3);
    // Model indexes start at 0: row 199999, column 1 is sheet row 200000, column 2.
    EXPECT_EQ(grid->model()->index(kRows - 1, 1).data().toString(), QStringLiteral("row 200000"));
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    window::uninstallWorkbookWindows();
}
