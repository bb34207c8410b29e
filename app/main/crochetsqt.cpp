#include "app/main/crochetsqt.h"

#include "shared/runtime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>

namespace {
std::atomic<bool> gEchapEnfonce{false};
// A press seen since the last poll, so that a short tap between two polls is not missed.
std::atomic<bool> gEchapAppuye{false};

class TFiltreEchap : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                gEchapEnfonce = true;
                gEchapAppuye = true;
            }
            break;
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape && !k->isAutoRepeat()) gEchapEnfonce = false;
            break;
        }
        case QEvent::ApplicationDeactivate:
            // The release will not reach us any more.
            gEchapEnfonce = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(objet, e);
    }
};

QPointer<TFiltreEchap> gFiltre;

bool EchapEnfonce() {
    const bool appuye = gEchapAppuye.exchange(false);
    return gEchapEnfonce || appuye;
}

void TraiteEvenements() {
    QCoreApplication* app = QCoreApplication::instance();
    // Only the thread of the event loop may pump it.
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}
} // namespace

void InstalleCrochetsQt() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (!gFiltre) {
        gFiltre = new TFiltreEchap(app);
        app->installEventFilter(gFiltre);
    }
    gEchapEnfonce = false;
    gEchapAppuye = false;
    PiroxSetEscapeHook(&EchapEnfonce);
    PiroxSetPumpHook(&TraiteEvenements);
}

void RetireCrochetsQt() {
    PiroxSetEscapeHook(nullptr);
    PiroxSetPumpHook(nullptr);
    if (gFiltre) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(gFiltre);
        delete gFiltre;
    }
    gEchapEnfonce = false;
    gEchapAppuye = false;
}
