// The one QApplication of the app test program, created on first use.
#pragma once

#include <QApplication>

inline QApplication* AssureApplication() {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char nom[] = "test_app";
        static char* argv[] = {nom, nullptr};
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QApplication::instance());
}
