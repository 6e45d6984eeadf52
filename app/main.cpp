#include "app/MainWindow.h"
#include "platform/desktop/DesktopServices.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::DesktopServices desktop;
    Form1 window(desktop.services());
    window.show();
    return app.exec();
}
