#include "spreadsheet/window/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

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
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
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
    if (event->type() == QEvent::Close) {
        // Whether the close was accepted shows once the window has handled it: an accepted close hides it.
        QPointer<QWidget> window = qobject_cast<QWidget*>(watched);
        // A window destroyed meanwhile has gone through `destroyed` already; its address may be a new window's.
        QTimer::singleShot(0, this, [this, window] {
            if (window && !window->isVisible())
                closed(window);
        });
    }
    return QObject::eventFilter(watched, event);
}

void WindowRegistry::closed(QObject* window) {
    const auto before = m_open.size();
    std::erase_if(m_open, [&](const Entry& e) { return e.key == window; });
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
