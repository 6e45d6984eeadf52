#pragma once

#include "platform/WindowList.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

// The program's own top-level widgets. Qt does not tell the stacking order, so the list keeps the order in which
// windows were activated (it watches activations from its construction on) and puts the active window first.
class DesktopWindowList : public QObject, public WindowList {
    Q_OBJECT
public:
    DesktopWindowList();
    ~DesktopWindowList() override;

    std::vector<TopLevelWindow> windows() override;
    std::uintptr_t findWindow(const std::string& title) override;
    void postEnterKey(std::uintptr_t handle) override;
    void postClose(std::uintptr_t handle) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widgetFor(std::uintptr_t handle) const;
    std::vector<QWidget*> stackingOrder() const;

    std::vector<QPointer<QWidget>> m_activated; // most recently activated first
};

} // namespace platform
