#pragma once

#include "platform/Services.h"
#include "spreadsheet/Application.h"

#include <QPointer>

#include <vector>

namespace window {

class WorkbookWindow;

// The engine's instance observer: a window for each workbook of a visible instance, made when the instance
// becomes visible or a workbook opens while it is visible (a workbook that has a window already gets it raised),
// and closed when the workbook closes. Each window registers with the WindowRegistry.
class WorkbookWindows : public spreadsheet::InstanceObserver {
public:
    explicit WorkbookWindows(platform::Services services) : m_services(services) {}
    ~WorkbookWindows() override;

    void showWorkbook(const std::shared_ptr<spreadsheet::Application>& app, spreadsheet::Workbook& book) override;
    void workbookClosing(spreadsheet::Workbook& book) override;

    // The open windows, in the order they were made.
    std::vector<WorkbookWindow*> windows() const;
    WorkbookWindow* windowFor(const spreadsheet::Workbook& book) const;

private:
    struct Entry {
        const spreadsheet::Workbook* book;
        QPointer<WorkbookWindow> window;
    };
    void prune();

    platform::Services m_services;
    std::vector<Entry> m_windows;
};

// Installs the workbook windows as the engine's instance observer, with the services their Save, Save As and
// close questions use (messages and dialogs must be set). main() calls it once, after the QApplication is made;
// a second call replaces the first (its windows stay open).
WorkbookWindows& installWorkbookWindows(platform::Services services);
// Takes the observer away again and closes its windows without asking (tests).
void uninstallWorkbookWindows();

} // namespace window
