/*
 * Shows the progress and the report lines of a merge in a window tied to the main window, and
 * starts the chain merge that fills it. forMainWindow finds the window by its object name or makes
 * it, so the merge and the report menu share one. The merge runs as a direct call, so the list and
 * caption setters repaint at once instead of waiting for the event loop. The button only hides the
 * window and keeps its lines, while closing it discards them.
 */
#include "app/ReportWindow.h"

#include "core/OutputWorkbook.h"
#include "platform/Language.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <exception>

namespace {
// 9360 x 6090 twips at 15 twips a pixel.
constexpr int kClientWidth = 624;
constexpr int kClientHeight = 406;
constexpr int kHorizontalExtent = 1500;

// Narrows without wrapping: a negative value becomes 0, and 3000000000 becomes 2147483647, the
// largest int.
int asInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX));
}
} // namespace

// Qt::Window gives it a frame of its own although it is a child, so the main window owns it and
// findChild can still reach it.
Form3::Form3(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window), m_mainWindow(mainWindow) {
    setObjectName("Form3");
    setWindowTitle("QLX");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    m_ft = new QGroupBox(this);
    m_ft->setObjectName("Ft");
    auto* ftLayout = new QVBoxLayout(m_ft);
    m_pbar1 = new QProgressBar(m_ft);
    m_pbar1->setObjectName("PBar1");
    m_pbar1->setRange(0, 100);
    m_pbar1->setValue(0);
    ftLayout->addWidget(m_pbar1);
    layout->addWidget(m_ft);

    m_list1 = new QListWidget(this);
    m_list1->setObjectName("List1");
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list1, 1);

    m_command2 = new QPushButton(QString::fromUtf8("返回主界面"), this);
    m_command2->setObjectName("Command2");
    m_command2->setMinimumHeight(49);
    layout->addWidget(m_command2);
    connect(m_command2, &QPushButton::clicked, this, &Form3::ReturnToMainWindow);

    InitReportDialog();
    if (platform::languageIsEnglish())
        switchToEnglish();
}

void Form3::switchToEnglish() {
    m_command2->setText(QStringLiteral("Back to main "));
}

// The list scrolls sideways over 1500 pixels of text.
void Form3::InitReportDialog() {
    m_list1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list1->setUniformItemSizes(true);
    m_list1->setMinimumWidth(0);
    m_list1->setProperty("horizontalExtent", kHorizontalExtent);
}

Form3* Form3::forMainWindow(QWidget* mainWindow) {
    // Depends on the name given in the constructor. A closed window has lost that name, so it is
    // passed over even while it still waits for deletion.
    if (auto* existing = mainWindow->findChild<Form3*>("Form3", Qt::FindDirectChildrenOnly))
        return existing;
    auto* window = new Form3(mainWindow);
    if (const QScreen* screen = mainWindow->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window in the usable screen area. On a free area of 1920 x 1080 at the
        // origin the centres are (959, 539) and (311, 202), so it moves to (648, 337).
        window->move(area.center() - window->rect().center());
    }
    return window;
}

void Form3::viewReport(QWidget* mainWindow) {
    forMainWindow(mainWindow)->showReportWindow();
}

void Form3::clearLines() {
    m_list1->clear();
    m_list1->viewport()->repaint();
}

void Form3::addLine(const std::string& line) {
    m_list1->addItem(QString::fromStdString(line));
    if (m_list1->isVisible())
        m_list1->viewport()->repaint();
}

void Form3::setCurrentRow(int64_t row) {
    if (row < 0 || row >= m_list1->count())
        return;
    m_list1->setCurrentRow(static_cast<int>(row));
    if (m_list1->isVisible())
        m_list1->viewport()->repaint();
}

// A maximum of 0 (an empty file list) would turn the bar into a busy indicator; the bar keeps its range, as a bar
// whose maximum must lie above its minimum refuses it.
void Form3::setProgressMaximum(int64_t maximum) {
    if (maximum < 1)
        return;
    m_pbar1->setRange(0, asInt(maximum));
}

// QProgressBar paints at once when the shown bar changes, and not otherwise.
void Form3::setProgressValue(int64_t value) {
    // QProgressBar ignores a value outside its range, so a larger one is cut down: with a maximum
    // of 5, a value of 7 fills the bar.
    m_pbar1->setValue(std::min(asInt(value), m_pbar1->maximum()));
}

void Form3::setCaption(const std::string& caption) {
    m_ft->setTitle(QString::fromStdString(caption));
    if (m_ft->isVisible())
        m_ft->repaint();
}

void Form3::hideMainWindow() {
    if (m_mainWindow)
        m_mainWindow->hide();
}

void Form3::showReportWindow() {
    // English chosen while this window already existed: its caption follows, as the switch to English sets it.
    if (platform::languageIsEnglish())
        switchToEnglish();
    show();
    raise();
    repaint();
}

void Form3::ReturnToMainWindow() {
    // The window is hidden and not closed, so viewReport can bring back the same lines.
    hide();
    if (m_mainWindow)
        m_mainWindow->show();
}

void Form3::closeEvent(QCloseEvent* event) {
    hide();
    // hideMainWindow may have hidden the main window, and this brings it back when the report is
    // closed by its title bar.
    if (m_mainWindow)
        m_mainWindow->show();
    event->accept();
    // The closed window is gone; the next use makes a fresh one.
    setObjectName(QString());
    // Deletion waits for the event loop, because the window is still inside its own close handler
    // here.
    deleteLater();
}

namespace app {

void runChainAllMerge(const merges::chain::ChainAllInput& input, QWidget* mainWindow,
                      const platform::Services& services) {
    merges::chain::ChainAllEnvironment env;
    env.output.programFolder = core::programFolder();
    // The main window owns the report window; env only borrows the pointer for this run.
    env.report = Form3::forMainWindow(mainWindow);
    env.services = services;
    // The merge is started from a button's slot, and an exception must not pass through Qt's event
    // handling, so a std::exception stops here and its text goes to the message service if there
    // is one.
    try {
        merges::chain::MergeChainAll(input, env);
    } catch (const std::exception& e) {
        if (services.messages)
            services.messages->show(e.what());
    }
}

} // namespace app
