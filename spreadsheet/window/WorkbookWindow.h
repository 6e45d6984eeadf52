#pragma once

#include "platform/Services.h"
#include "spreadsheet/window/CellColors.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <vector>

class QTabBar;
class QTableView;

namespace spreadsheet {
class Application;
class Workbook;
} // namespace spreadsheet

namespace window {

class SheetModel;

// The window of one workbook of a visible instance: the sheets as tabs in workbook order (the active sheet
// selected), a read-only grid of the cells as their number formats show them, with column widths, row heights,
// bold, italic and fill colours; a File menu with Save, Save As and Close. It holds the instance, so the instance
// lives while the window is open. Its texts are English when the program's language is English when it opens.
//
// Object names for tests: the tab bar "sheetTabs", the grid "sheetGrid", the actions "actionSave",
// "actionSaveAs" and "actionClose".
class WorkbookWindow : public QMainWindow {
    Q_OBJECT
public:
    WorkbookWindow(std::shared_ptr<spreadsheet::Application> app, spreadsheet::Workbook& book,
                   platform::Services services);
    ~WorkbookWindow() override;

    // The workbook shown; nullptr once it has closed.
    spreadsheet::Workbook* workbook() const { return m_book; }
    const std::shared_ptr<spreadsheet::Application>& application() const { return m_app; }
    bool english() const { return m_english; }

    // File > Save: xlsx to the workbook's own path; a read-only workbook, one without a path, or a path that does
    // not end in .xlsx asks for a name as Save As does. False when nothing was saved.
    bool save();
    // File > Save As: asks for a name (".xlsx" added when it lacks it) and saves there. False when cancelled or
    // failed; a failure is shown. A read-only workbook (a viewer) is never written over its own file.
    bool saveAs();

    // The engine closes the workbook (Close, Quit): the window lets go of it and closes without asking.
    void releaseWorkbook();
    // Takes in changes of the workbook (sheets added, renamed, cells changed) made since the window last looked.
    void refresh();

    // The grid's model for the sheet on the current tab.
    SheetModel* currentModel() const { return m_model; }
    QTabBar* sheetTabs() const { return m_tabs; }
    QTableView* grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void rebuildTabs();
    void showSheet(int tabIndex);
    void applySizes();
    void updateTitle();
    QString text(const char* chinese, const char* english) const;

    std::shared_ptr<spreadsheet::Application> m_app;
    spreadsheet::Workbook* m_book;
    platform::Services m_services;
    bool m_english;
    ThemePalette m_palette;
    QTabBar* m_tabs = nullptr;
    QTableView* m_grid = nullptr;
    SheetModel* m_model = nullptr;
    std::vector<int> m_hiddenRows;    // 0-based, as the grid counts them
    std::vector<int> m_hiddenColumns; // 0-based
    std::uint64_t m_seenRevision = 0;
    bool m_rebuilding = false;
    bool m_closing = false;
};

// Pixels for a column width in characters, by the width of a digit of the grid's font; pixels for a height in
// points.
int columnWidthPixels(double characters, int digitWidth);
int rowHeightPixels(double points, double dotsPerInch);

} // namespace window
