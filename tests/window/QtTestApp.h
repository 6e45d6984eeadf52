#pragma once

#include <QApplication>

namespace windowtest {

// The one QApplication of the window tests, made offscreen on first use.
inline QApplication& qtApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace windowtest
