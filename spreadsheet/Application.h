#pragma once

#include "spreadsheet/Range.h"
#include "spreadsheet/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace spreadsheet {

class Application;

// Application.Workbooks.
class Workbooks {
public:
    explicit Workbooks(Application& app) : m_app(&app) {}
    int count() const { return static_cast<int>(m_books.size()); }
    Workbook& item(int index); // 1-based
    // Workbooks.Open(path, UpdateLinks:=False). The format is sniffed from the content. A path that is already
    // open in this instance returns that workbook. The file is only read. Throws Error when it cannot be opened.
    Workbook& open(const std::filesystem::path& path, bool updateLinks = false, bool readOnly = false);
    // Takes a detached workbook into this instance (tests, new workbooks).
    Workbook& adopt(std::unique_ptr<Workbook> book);
    // Removes and destroys one workbook (Workbook.Close).
    void remove(Workbook& book);

private:
    Application* m_app;
    std::vector<std::unique_ptr<Workbook>> m_books;
};

// Application.WorksheetFunction.
class WorksheetFunction {
public:
    // CountA over a range: numbers, texts, booleans, errors and formulas (also those that show "").
    double countA(const Range& range) const;
};

// Tells the window layer when an instance's workbooks are to be seen. The engine knows no windows; the window
// library installs an observer at start-up.
class InstanceObserver {
public:
    virtual ~InstanceObserver() = default;
    // The instance became visible with `book` open, or `book` was opened while it is visible.
    virtual void showWorkbook(const std::shared_ptr<Application>& app, Workbook& book) = 0;
    // `book` is about to close (Close or Quit); windows on it must let go of it.
    virtual void workbookClosing(Workbook& book) = 0;
};
void setInstanceObserver(InstanceObserver* observer);
InstanceObserver* instanceObserver();

// What "create from excel.application" gives: an in-process instance with its own workbooks. Created shared, so
// that the windows of a visible instance keep it alive after its creator lets go.
class Application : public std::enable_shared_from_this<Application> {
public:
    static std::shared_ptr<Application> create();
    ~Application();

    std::string version() const { return "16.0"; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool displayAlerts() const { return m_displayAlerts; }
    void setDisplayAlerts(bool v) { m_displayAlerts = v; }
    bool askToUpdateLinks() const { return m_askToUpdateLinks; }
    void setAskToUpdateLinks(bool v) { m_askToUpdateLinks = v; }
    // CutCopyMode = False empties the process clipboard; True changes nothing.
    void setCutCopyMode(bool mode);

    Workbooks& workbooks() { return m_workbooks; }
    const WorksheetFunction& worksheetFunction() const { return m_function; }

    Workbook* activeWorkbook() const { return m_active; }
    void setActiveWorkbook(Workbook* book) { m_active = book; }

    // Closes every workbook without saving and ends the instance; later calls on it throw Error.
    void quit();
    bool hasQuit() const { return m_quit; }

private:
    Application();
    Workbooks m_workbooks;
    WorksheetFunction m_function;
    Workbook* m_active = nullptr;
    bool m_visible = false;
    bool m_displayAlerts = true;
    bool m_askToUpdateLinks = true;
    bool m_quit = false;
};

} // namespace spreadsheet
