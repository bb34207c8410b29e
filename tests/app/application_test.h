// The one QApplication of the app test program, created on first use.
#pragma once

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include <dlfcn.h>

// fontconfig, loaded by Qt's platform, keeps blocks that only FcFini frees: freed at exit, they leave
// the leak check nothing to match against its suppressions (matching symbolizes every library).
inline void LibereFontconfig() {
    using TFini = void (*)();
    if (const auto fini = reinterpret_cast<TFini>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
}

inline QApplication* AssureApplication() {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char nom[] = "test_app";
        static char* argv[] = {nom, nullptr};
        new QApplication(argc, argv);
        // Registered once the application exists: runs after the exit handlers of what the tests make,
        // before those of what Qt made on its start.
        std::atexit(LibereFontconfig);
    }
    return qobject_cast<QApplication*>(QApplication::instance());
}

// Runs `commande`; the first window of class F it shows modally is handed to `regle`, then closed
// unless `regle` closed it. True when such a window was shown.
template <class F>
bool PendantFenetreModale(const std::function<void()>& commande, const std::function<void(F&)>& regle) {
    bool vu = false;
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* f = qobject_cast<F*>(QApplication::activeModalWidget());
        if (vu || !f) return;
        vu = true;
        regle(*f);
        if (QApplication::activeModalWidget() == f) f->reject();
    });
    t.start();
    commande();
    QCoreApplication::processEvents();
    t.stop();
    return vu;
}
