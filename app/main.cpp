#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::Services services;
    Form1 window(services);
    window.show();
    return app.exec();
}
