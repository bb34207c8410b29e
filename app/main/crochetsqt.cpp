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
// A key the libraries poll: held, and pressed since the last poll (so that a short tap between two
// polls is not missed).
struct TToucheSuivie {
    std::atomic<bool> enfonce{false};
    std::atomic<bool> appuye{false};
    bool Lit() {
        const bool tape = appuye.exchange(false);
        return enfonce || tape;
    }
    void Oublie() {
        enfonce = false;
        appuye = false;
    }
};
TToucheSuivie gEchap;    // stops runs and long computations
TToucheSuivie gMarqueur; // F12: places an acquisition marker
TToucheSuivie gAllonge;  // F10: lengthens a point-by-point or true-RMS run

TToucheSuivie* Suivie(int touche) {
    if (touche == Qt::Key_Escape) return &gEchap;
    if (touche == Qt::Key_F12) return &gMarqueur;
    if (touche == Qt::Key_F10) return &gAllonge;
    return nullptr;
}

class TFiltreEchap : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (TToucheSuivie* t = Suivie(static_cast<QKeyEvent*>(e)->key())) {
                t->enfonce = true;
                t->appuye = true;
            }
            break;
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (TToucheSuivie* t = Suivie(k->key()); t && !k->isAutoRepeat()) t->enfonce = false;
            break;
        }
        case QEvent::ApplicationDeactivate:
            // The releases will not reach us any more.
            gEchap.enfonce = false;
            gMarqueur.enfonce = false;
            gAllonge.enfonce = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(objet, e);
    }
};

QPointer<TFiltreEchap> gFiltre;

bool EchapEnfonce() { return gEchap.Lit(); }
bool MarqueurEnfonce() { return gMarqueur.Lit(); }
bool AllongementEnfonce() { return gAllonge.Lit(); }

int gPompes = 0;

void TraiteEvenements() {
    QCoreApplication* app = QCoreApplication::instance();
    // Only the thread of the event loop may pump it.
    if (!app || QThread::currentThread() != app->thread()) return;
    ++gPompes;
    struct TFin {
        ~TFin() { --gPompes; }
    } fin;
    QCoreApplication::processEvents();
}
} // namespace

int PompesEnCours() { return gPompes; }

void InstalleCrochetsQt() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (!gFiltre) {
        gFiltre = new TFiltreEchap(app);
        app->installEventFilter(gFiltre);
    }
    gEchap.Oublie();
    gMarqueur.Oublie();
    gAllonge.Oublie();
    PiroxSetEscapeHook(&EchapEnfonce);
    PiroxSetMarqueurHook(&MarqueurEnfonce);
    PiroxSetAllongementHook(&AllongementEnfonce);
    PiroxSetPumpHook(&TraiteEvenements);
}

void DemandeArretProgramme() { gEchap.appuye = true; }

void RetireCrochetsQt() {
    PiroxSetEscapeHook(nullptr);
    PiroxSetMarqueurHook(nullptr);
    PiroxSetAllongementHook(nullptr);
    PiroxSetPumpHook(nullptr);
    if (gFiltre) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(gFiltre);
        delete gFiltre;
    }
    gEchap.Oublie();
    gMarqueur.Oublie();
    gAllonge.Oublie();
}
