/*
 * Links the engine's workbooks to their windows, with a single installed observer owned by this
 * file. showWorkbook() reuses a live window or makes and registers a new one, and
 * workbookClosing() takes the entry out and releases the window. Windows are held through QPointer
 * because they delete themselves on closing.
 */
#include "spreadsheet/window/WorkbookWindows.h"

#include "spreadsheet/window/WindowRegistry.h"
#include "spreadsheet/window/WorkbookWindow.h"

#include <algorithm>
#include <memory>

namespace window {

namespace {
std::unique_ptr<WorkbookWindows> g_installed;
}

WorkbookWindows::~WorkbookWindows() {
    // When a second install replaces this observer, the new one is already set and must stay.
    if (spreadsheet::instanceObserver() == this)
        spreadsheet::setInstanceObserver(nullptr);
}

void WorkbookWindows::prune() {
    // Stale entries must go, since a new workbook may get the address of an old one.
    std::erase_if(m_windows, [](const Entry& e) { return e.window.isNull() || !e.window->workbook(); });
}

void WorkbookWindows::showWorkbook(const std::shared_ptr<spreadsheet::Application>& app, spreadsheet::Workbook& book) {
    prune();
    if (WorkbookWindow* existing = windowFor(book)) {
        existing->refresh();
        existing->show();
        existing->raise();
        existing->activateWindow();
        return;
    }
    auto* w = new WorkbookWindow(app, book, m_services);
    m_windows.push_back({&book, w});
    // Registered before it is shown, so the registry already counts it as open.
    WindowRegistry::instance().addWorkbookWindow(w);
    w->show();
}

void WorkbookWindows::workbookClosing(spreadsheet::Workbook& book) {
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if (it->book == &book) {
            // The pointer is copied and the entry erased before the release, because releasing
            // closes the window and erasing invalidates the iterator.
            QPointer<WorkbookWindow> w = it->window;
            m_windows.erase(it);
            if (w)
                w->releaseWorkbook();
            return;
        }
    }
}

std::vector<WorkbookWindow*> WorkbookWindows::windows() const {
    std::vector<WorkbookWindow*> list;
    for (const auto& e : m_windows)
        if (e.window && e.window->workbook())
            list.push_back(e.window);
    return list;
}

WorkbookWindow* WorkbookWindows::windowFor(const spreadsheet::Workbook& book) const {
    for (const auto& e : m_windows)
        if (e.book == &book && e.window && e.window->workbook())
            return e.window;
    return nullptr;
}

WorkbookWindows& installWorkbookWindows(platform::Services services) {
    WindowRegistry::instance();
    auto next = std::make_unique<WorkbookWindows>(services);
    spreadsheet::setInstanceObserver(next.get());
    // Destroys the former observer, if there is one, after the engine has been pointed at the new
    // one.
    g_installed = std::move(next);
    return *g_installed;
}

void uninstallWorkbookWindows() {
    if (!g_installed)
        return;
    const auto open = g_installed->windows();
    // Taken away first, so that closing the windows sends no calls to the observer.
    spreadsheet::setInstanceObserver(nullptr);
    for (WorkbookWindow* w : open) {
        w->releaseWorkbook();
        // Deleted at once, without waiting for the event loop to carry out the delete on close.
        delete w;
    }
    g_installed.reset();
}

} // namespace window
