/*
 * Shows one workbook in a tabbed grid and handles its saving and closing. rebuildTabs() fills the
 * tab bar and ends in showSheet(), which swaps the grid's model and calls applySizes() for widths,
 * heights and hidden sections. refresh() repeats that path when the workbook's revision number has
 * moved. Closing runs through closeEvent() or releaseWorkbook(), which call each other; a null
 * m_book and the m_closing flag keep them from going round in circles. After release m_book stays
 * null, so the methods that use it test it first.
 */
#include "spreadsheet/window/WorkbookWindow.h"

#include "platform/Language.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/window/SheetModel.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace window {

namespace {

// Ignores case, so "Report.XLSX" counts too. The lambda takes unsigned char because tolower is
// undefined for negative char values.
bool endsWithXlsx(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".xlsx";
}

// Whether two paths name the same file (also through "." or a link); a path that cannot be resolved is compared
// as written.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    // equivalent() reports an error when a file does not exist, as with a new save target; the
    // comparison then falls through to the resolved paths.
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
    return ca == cb;
}

} // namespace

// With digits 7 pixels wide, a width of 8.43 gives 8.43 * 7 + 5 = 64.01, so 64 pixels. Widths
// above 255 characters are cut to 255, and zero or less gives 0 without the margin.
int columnWidthPixels(double characters, int digitWidth) {
    if (characters <= 0)
        return 0;
    // The spreadsheet's rule: the width of that many digits plus a margin of five pixels.
    return static_cast<int>(std::lround(std::min(characters, 255.0) * digitWidth + 5));
}

int rowHeightPixels(double points, double dotsPerInch) {
    if (points <= 0)
        return 0;
    // At 96 dots per inch, 15 points give 15 * 96 / 72 = 20 pixels. Heights are capped at 409
    // points, and a tiny positive height still gets one pixel so that it differs from the 0 of an
    // absent one.
    return std::max(1, static_cast<int>(std::lround(std::min(points, 409.0) * dotsPerInch / 72.0)));
}

WorkbookWindow::WorkbookWindow(std::shared_ptr<spreadsheet::Application> app, spreadsheet::Workbook& book,
                               platform::Services services)
    : m_app(std::move(app)), m_book(&book), m_services(services), m_english(platform::languageIsEnglish()),
      m_palette(themePaletteFrom(book.themeXml())) {
    setObjectName(QStringLiteral("WorkbookWindow"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("sheetGrid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->horizontalHeader()->setMinimumSectionSize(2);
    m_grid->verticalHeader()->setMinimumSectionSize(2);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("sheetTabs"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_tabs);
    setCentralWidget(central);
    // rebuildTabs() changes the current tab several times while it works; m_rebuilding mutes those
    // signals, and only a later tab change loads a sheet from here.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_rebuilding)
            showSheet(index);
    });

    buildMenus();
    rebuildTabs();
    // Noted once the tabs stand, so the first activation does not rebuild them unless the revision
    // differs from this one.
    m_seenRevision = book.revision();
    updateTitle();
    resize(960, 640);
}

WorkbookWindow::~WorkbookWindow() {
    // The grid lets go of the model before the workbook (and the instance, with its last window) may go.
    m_grid->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

QString WorkbookWindow::text(const char* chinese, const char* english) const {
    return QString::fromUtf8(m_english ? english : chinese);
}

void WorkbookWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(text("文件(&F)", "&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    QAction* save = file->addAction(text("保存(&S)", "&Save"));
    save->setObjectName(QStringLiteral("actionSave"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { this->save(); });
    QAction* saveAs = file->addAction(text("另存为(&A)...", "Save &As..."));
    saveAs->setObjectName(QStringLiteral("actionSaveAs"));
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, this, [this] { this->saveAs(); });
    file->addSeparator();
    QAction* close = file->addAction(text("关闭(&C)", "&Close"));
    close->setObjectName(QStringLiteral("actionClose"));
    close->setShortcut(QKeySequence::Close);
    // Goes through closeEvent(), so the menu asks about unsaved changes just as the window's own
    // close button does.
    connect(close, &QAction::triggered, this, &QWidget::close);
}

void WorkbookWindow::updateTitle() {
    if (!m_book)
        return;
    QString title = QString::fromStdString(m_book->name());
    if (m_book->readOnly())
        title += text("  [只读]", "  [Read-Only]");
    setWindowTitle(title);
}

// Keeps the sheet on show if the workbook still lists it and turns to the active sheet otherwise.
// Sheets are compared by address, so a renamed or moved sheet stays selected.
void WorkbookWindow::rebuildTabs() {
    if (!m_book)
        return;
    const spreadsheet::Worksheet* wanted = nullptr;
    if (m_model && m_tabs->count() > 0)
        wanted = &m_model->sheet();
    try {
        if (!wanted || m_book->worksheets().indexOf(*wanted) < 1)
            wanted = &m_book->activeSheet();
    } catch (const std::exception&) {
        // Without a wanted sheet the first tab is chosen below.
        wanted = nullptr;
    }
    m_rebuilding = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    int selected = -1;
    auto& sheets = m_book->worksheets();
    for (int i = 1; i <= sheets.count(); ++i) {
        auto& sheet = sheets.item(i);
        // Hidden sheets get no tab, except the wanted one, which must have a tab to be selected.
        if (sheet.visibility() != spreadsheet::SheetVisibility::Visible && &sheet != wanted)
            continue;
        const int tab = m_tabs->addTab(QString::fromStdString(sheet.name()));
        // Tab numbers and sheet numbers drift apart once a sheet is skipped: with sheet 2 of 3
        // hidden, tabs 0 and 1 carry the sheet numbers 1 and 3.
        m_tabs->setTabData(tab, i);
        if (&sheet == wanted)
            selected = tab;
    }
    if (selected < 0 && m_tabs->count() > 0)
        selected = 0;
    m_tabs->setCurrentIndex(selected);
    m_rebuilding = false;
    // Called directly because the signal was muted, and because selecting an already current tab
    // would emit none.
    showSheet(selected);
}

// Replaces the grid's model with one for the given tab; a negative index leaves the grid empty.
void WorkbookWindow::showSheet(int tabIndex) {
    if (!m_book)
        return;
    SheetModel* old = m_model;
    m_model = nullptr;
    // The grid keeps hidden rows and columns across models: the previous sheet's are shown again first.
    m_grid->verticalHeader()->setUpdatesEnabled(false);
    m_grid->horizontalHeader()->setUpdatesEnabled(false);
    for (int row : m_hiddenRows)
        m_grid->setRowHidden(row, false);
    for (int column : m_hiddenColumns)
        m_grid->setColumnHidden(column, false);
    m_grid->verticalHeader()->setUpdatesEnabled(true);
    m_grid->horizontalHeader()->setUpdatesEnabled(true);
    m_hiddenRows.clear();
    m_hiddenColumns.clear();
    if (tabIndex >= 0) {
        const int sheetIndex = m_tabs->tabData(tabIndex).toInt();
        // The number stored in the tab may be out of date if sheets were removed since the tabs
        // were built, so it is checked against the present count.
        if (sheetIndex >= 1 && sheetIndex <= m_book->worksheets().count()) {
            auto& sheet = m_book->worksheets().item(sheetIndex);
            m_model = new SheetModel(sheet, m_palette, this);
            // The workbook's active sheet follows the tab, so rebuildTabs() finds the same sheet
            // again when it falls back to the active one.
            m_book->setActiveSheet(sheet);
        }
    }
    m_grid->setModel(m_model);
    // Deleted only after the grid has the new model, so the grid never points at a freed one.
    delete old;
    applySizes();
}

void WorkbookWindow::applySizes() {
    if (!m_model)
        return;
    const auto& sheet = m_model->sheet();
    // At least 1, so that a font without a usable digit width does not reduce the columns to their
    // margin.
    const int digit = std::max(1, m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    QHeaderView* columns = m_grid->horizontalHeader();
    // The default comes first and the runs below then override it for their own columns. The floor
    // of 2 matches the header's minimum section size.
    columns->setDefaultSectionSize(std::max(2, columnWidthPixels(sheet.defaultColumnWidth(), digit)));
    const int columnCount = m_model->columnCount();
    columns->setUpdatesEnabled(false);
    for (const auto& run : sheet.columnRuns()) {
        // A custom width of zero hides the column just like the hidden flag. A zero width that is
        // not custom leaves the default in place.
        const bool hidden = run.info.hidden || (run.info.customWidth && run.info.width <= 0);
        // A run may reach far beyond the columns of the model, so it is cut at the column count.
        // Runs count from 1 and the grid from 0: a run from 2 to 4 sets sections 1 to 3.
        for (int c = run.first; c <= std::min(run.last, columnCount); ++c) {
            if (hidden) {
                m_grid->setColumnHidden(c - 1, true);
                // Remembered so that showSheet() can show the column again before the next sheet
                // comes in.
                m_hiddenColumns.push_back(c - 1);
            }
            else if (run.info.width > 0)
                m_grid->setColumnWidth(c - 1, columnWidthPixels(run.info.width, digit));
        }
    }
    columns->setUpdatesEnabled(true);
    QHeaderView* rows = m_grid->verticalHeader();
    const double dpi = m_grid->logicalDpiY();
    const int defaultHeight = std::max(2, rowHeightPixels(sheet.defaultRowHeight(), dpi));
    rows->setDefaultSectionSize(defaultHeight);
    const int rowCount = m_model->rowCount();
    // A header that does not update skips its position pass on each resize: without this, setting the heights of
    // many rows takes time in the square of the row count.
    rows->setUpdatesEnabled(false);
    sheet.forEachRow([&](const spreadsheet::RowView& row) {
        if (!row.info || row.row > rowCount)
            return;
        if (row.info->hidden) {
            m_grid->setRowHidden(row.row - 1, true);
            m_hiddenRows.push_back(row.row - 1);
        } else if (row.info->height > 0) {
            const int height = rowHeightPixels(row.info->height, dpi);
            // Rows of the default height are left alone, which saves a resize call for each of
            // them.
            if (height != defaultHeight)
                m_grid->setRowHeight(row.row - 1, height);
        }
    });
    rows->setUpdatesEnabled(true);
}

void WorkbookWindow::refresh() {
    if (!m_book || m_book->revision() == m_seenRevision)
        return;
    m_seenRevision = m_book->revision();
    m_palette = themePaletteFrom(m_book->themeXml());
    rebuildTabs();
    updateTitle();
}

bool WorkbookWindow::save() {
    if (!m_book)
        return false;
    // saveAs() also covers the read-only case, where it refuses the workbook's own path.
    if (m_book->readOnly() || m_book->fullName().empty() || !endsWithXlsx(m_book->fullName()))
        return saveAs();
    try {
        m_book->save();
    } catch (const std::exception& e) {
        // Without a message service the failure is told by the return value alone.
        if (m_services.messages)
            m_services.messages->show(
                (text("无法保存“%1”：", "Cannot save \"%1\": ").arg(QString::fromStdString(m_book->name())) +
                 QString::fromUtf8(e.what()))
                    .toStdString(),
                platform::mb::Ok + platform::mb::Critical);
        return false;
    }
    updateTitle();
    return true;
}

bool WorkbookWindow::saveAs() {
    if (!m_book || !m_services.dialogs)
        return false;
    std::filesystem::path suggested =
        m_book->fullName().empty() ? std::filesystem::path(m_book->name()) : m_book->fullName();
    // Only the suggestion changes: "report.xls" is offered as "report.xlsx".
    suggested.replace_extension(".xlsx");
    const std::string chosen = m_services.dialogs->saveFile(
        text("Excel 工作簿 (*.xlsx)|*.xlsx", "Excel Workbook (*.xlsx)|*.xlsx").toStdString(), suggested.string());
    if (chosen.empty())
        return false;
    std::filesystem::path target(chosen);
    // Appended, not replaced, so a typed "data.xls" is written as "data.xls.xlsx". This has to
    // come before the read-only check, which must compare the path that is really written.
    if (!endsWithXlsx(target))
        target += ".xlsx";
    if (m_book->readOnly() && samePath(target, m_book->fullName())) {
        if (m_services.messages)
            m_services.messages->show(
                text("“%1”是只读文件，请用其他文件名保存。", "\"%1\" is read-only; save it under another name.")
                    .arg(QString::fromStdString(m_book->name()))
                    .toStdString(),
                platform::mb::Ok + platform::mb::Exclamation);
        return false;
    }
    try {
        m_book->saveAs(target);
    } catch (const std::exception& e) {
        if (m_services.messages)
            m_services.messages->show(
                (text("无法保存“%1”：", "Cannot save \"%1\": ").arg(QString::fromStdString(target.string())) +
                 QString::fromUtf8(e.what()))
                    .toStdString(),
                platform::mb::Ok + platform::mb::Critical);
        return false;
    }
    updateTitle();
    return true;
}

void WorkbookWindow::releaseWorkbook() {
    if (!m_book)
        return;
    // Cleared before close(), so that closeEvent() neither asks about changes nor closes the
    // workbook again.
    m_book = nullptr;
    m_grid->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    // When closeEvent() is the caller the window is closing already, and a nested close() is left
    // out.
    if (!m_closing)
        close();
}

void WorkbookWindow::closeEvent(QCloseEvent* event) {
    if (m_book && !m_book->saved()) {
        const std::string question =
            text("是否保存对“%1”的更改？", "Do you want to save the changes you made to \"%1\"?")
                .arg(QString::fromStdString(m_book->name()))
                .toStdString();
        // With nobody to ask, the answer counts as Cancel and the window stays open with its
        // unsaved changes.
        const platform::Answer answer =
            m_services.messages
                ? m_services.messages->show(question, platform::mb::YesNoCancel + platform::mb::Exclamation)
                : platform::Answer::Cancel;
        // Yes followed by a failed or cancelled save also keeps the window open, so the changes
        // are not lost.
        if (answer == platform::Answer::Cancel || (answer == platform::Answer::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    m_closing = true;
    // The pointer is copied because releaseWorkbook() clears m_book. The grid lets go of its model
    // before the workbook closes, and a releaseWorkbook() call coming back during book->close()
    // ends at its first test.
    if (spreadsheet::Workbook* book = m_book) {
        releaseWorkbook();
        try {
            book->close(false);
        } catch (const std::exception&) {
            // The instance has quit already: the workbook is gone with it.
        }
    }
    event->accept();
}

void WorkbookWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Code outside the window may have changed the workbook while another window was in front, so
    // the check is made on activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
}

} // namespace window
