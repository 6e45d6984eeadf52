#include "app/MainWindow.h"
#include "platform/desktop/DesktopServices.h"
#include "spreadsheet/window/WindowRegistry.h"
#include "spreadsheet/window/WorkbookWindows.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::DesktopServices desktop;
    window::installWorkbookWindows(desktop.services());
    Form1 mainWindow(desktop.services());
    window::WindowRegistry::instance().addMainWindow(&mainWindow);
    mainWindow.show();
    return app.exec();
}
