#include "app/MainWindow.h"
#include "platform/desktop/DesktopServices.h"
#include "spreadsheet/window/WindowRegistry.h"
#include "spreadsheet/window/WorkbookWindows.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt takes the user's locale for the C library; numbers in files and formulas are always written with a point.
    std::setlocale(LC_NUMERIC, "C");
    platform::DesktopServices desktop;
    window::installWorkbookWindows(desktop.services());
    Form1 mainWindow(desktop.services());
    window::WindowRegistry::instance().addMainWindow(&mainWindow);
    mainWindow.show();
    return app.exec();
}
