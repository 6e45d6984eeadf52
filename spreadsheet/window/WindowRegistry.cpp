/*
 * Tracks the open windows and ends the process once the last of them is gone. A registered window
 * gets an event filter and a connection to its destroyed signal; both lead to closed(), which
 * removes its entry. When that empties the list, lastWindowClosed is emitted first and the quit
 * function runs after it.
 */
#include "spreadsheet/window/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>

#include <algorithm>

namespace window {

WindowRegistry& WindowRegistry::instance() {
    static WindowRegistry* registry = new WindowRegistry();
    return *registry;
}

WindowRegistry::WindowRegistry() : m_quit([] { QCoreApplication::quit(); }) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
}

void WindowRegistry::setQuitFunction(std::function<void()> quit) {
    m_quit = std::move(quit);
}

void WindowRegistry::addMainWindow(QWidget* window) {
    add(window, false);
}

void WindowRegistry::addWorkbookWindow(QWidget* window) {
    add(window, true);
}

void WindowRegistry::add(QWidget* window, bool workbook) {
    if (!window || std::any_of(m_open.begin(), m_open.end(), [&](const Entry& e) { return e.key == window; }))
        return;
    // Repeated here because the registry may have been made before the application object, when
    // the constructor found none to set.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    // key keeps the bare address for comparing, since the QPointer is already null when destroyed
    // is emitted.
    m_open.push_back({window, window, workbook});
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject* gone) { closed(gone); });
}

bool WindowRegistry::isWorkbookWindow(const QWidget* window) const {
    return std::any_of(m_open.begin(), m_open.end(), [&](const Entry& e) { return e.key == window && e.workbook; });
}

int WindowRegistry::openMainWindows() const {
    return static_cast<int>(std::count_if(m_open.begin(), m_open.end(), [](const Entry& e) { return !e.workbook; }));
}

int WindowRegistry::openWorkbookWindows() const {
    return static_cast<int>(std::count_if(m_open.begin(), m_open.end(), [](const Entry& e) { return e.workbook; }));
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        // The window handles the close here and now, so that its outcome is known however the window decides it
        // (a question with an event loop of its own included); an accepted close hides the window right after.
        QPointer<QObject> window = watched;
        watched->event(event);
        // A window that ignored the close stays registered; one deleted by its own handler was
        // already removed through destroyed.
        if (window && event->isAccepted())
            closed(window);
        // Returning true keeps Qt from delivering the same close a second time.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void WindowRegistry::closed(QObject* window) {
    const auto before = m_open.size();
    std::erase_if(m_open, [&](const Entry& e) { return e.key == window; });
    // A window that is closed and later destroyed arrives here twice; the unchanged size stops the
    // second call from quitting again.
    if (before == m_open.size() || !m_open.empty())
        return;
    emit lastWindowClosed();
    if (m_quit)
        m_quit();
}

void WindowRegistry::closeProgramWindows(QWidget* except) {
    const WindowRegistry& registry = instance();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == except || !w->isVisible() || registry.isWorkbookWindow(w))
            continue;
        w->close();
    }
}

} // namespace window
