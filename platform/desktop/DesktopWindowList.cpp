#include "platform/desktop/DesktopWindowList.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace platform {

DesktopWindowList::DesktopWindowList() {
    if (qApp)
        qApp->installEventFilter(this);
}

DesktopWindowList::~DesktopWindowList() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DesktopWindowList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            std::erase_if(m_activated, [&](const QPointer<QWidget>& w) { return w.isNull() || w == widget; });
            m_activated.insert(m_activated.begin(), widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

std::vector<QWidget*> DesktopWindowList::stackingOrder() const {
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow())
            shown.push_back(w);
    const auto rank = [&](QWidget* w) -> size_t {
        if (w == QApplication::activeWindow())
            return 0;
        for (size_t i = 0; i < m_activated.size(); ++i)
            if (m_activated[i] == w)
                return i + 1;
        return m_activated.size() + 1;
    };
    std::stable_sort(shown.begin(), shown.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    return shown;
}

std::vector<TopLevelWindow> DesktopWindowList::windows() {
    std::vector<TopLevelWindow> list;
    for (QWidget* w : stackingOrder())
        list.push_back({reinterpret_cast<std::uintptr_t>(w), w->windowTitle().toStdString()});
    return list;
}

std::uintptr_t DesktopWindowList::findWindow(const std::string& title) {
    for (const auto& w : windows())
        if (w.title == title)
            return w.handle;
    return 0;
}

QWidget* DesktopWindowList::widgetFor(std::uintptr_t handle) const {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (reinterpret_cast<std::uintptr_t>(w) == handle)
            return w;
    return nullptr;
}

void DesktopWindowList::postEnterKey(std::uintptr_t handle) {
    if (QWidget* w = widgetFor(handle)) {
        QWidget* target = w->focusWidget() ? w->focusWidget() : w;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    }
}

void DesktopWindowList::postClose(std::uintptr_t handle) {
    if (QWidget* w = widgetFor(handle))
        QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
}

} // namespace platform
