#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace window {

// The process rule: the workbook windows stand for another program and outlive the program's own windows.
// Quitting the main window closes the program's own windows (closeProgramWindows); the process ends when no main
// window and no workbook window is open any more.
//
// In main():
//     QApplication app(argc, argv);           // the registry turns quitOnLastWindowClosed off itself
//     platform::DesktopServices desktop;
//     window::installWorkbookWindows(desktop.services());
//     Form1 mainWindow(desktop.services());
//     window::WindowRegistry::instance().addMainWindow(&mainWindow);
//     mainWindow.show();
//     return app.exec();
// and in the main window's quit command / closeEvent: window::WindowRegistry::closeProgramWindows(this).
//
// A window counts as open from its registration until it is closed (a close that was accepted, so that the
// window is no longer shown) or destroyed; hiding a window (as the merges hide the main window) does not count.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    static WindowRegistry& instance();

    void addMainWindow(QWidget* window);
    // Workbook windows register themselves (WorkbookWindows does it).
    void addWorkbookWindow(QWidget* window);
    bool isWorkbookWindow(const QWidget* window) const;

    int openMainWindows() const;
    int openWorkbookWindows() const;

    // What happens when the last window closes; QCoreApplication::quit() unless a test sets another.
    void setQuitFunction(std::function<void()> quit);

    // Closes every shown top-level window of the program except the workbook windows and `except` (the main
    // window that is closing), so that its dialogs and secondary windows go with it.
    static void closeProgramWindows(QWidget* except = nullptr);

signals:
    void lastWindowClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowRegistry();
    void add(QWidget* window, bool workbook);
    void closed(QObject* window);

    struct Entry {
        QPointer<QWidget> window;
        QObject* key = nullptr;
        bool workbook = false;
    };
    std::vector<Entry> m_open;
    std::function<void()> m_quit;
};

} // namespace window
