#include "app/main/crochetsqt.h"

#include "shared/runtime.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {
// The display server's connection, where there is one: asked whether a key is really down.
std::atomic<xcb_connection_t*> gServeur{nullptr};

// Whether the server has that key down now; true when it cannot say.
bool BasSurLeServeur(uint32_t code) {
    xcb_connection_t* c = gServeur;
    if (!c || code < 8 || code > 255 || xcb_connection_has_error(c)) return true;
    xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!r) return true;
    const bool bas = (r->keys[code / 8] >> (code % 8)) & 1;
    std::free(r);
    return bas;
}

int64_t MicroSecondesSuivi() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A key the libraries poll: held while its press was seen, its release not, and the display server
// still has it down; pressed since the last poll (so that a short tap between two polls is not missed).
struct TToucheSuivie {
    std::atomic<bool> enfonce{false};
    std::atomic<bool> appuye{false};
    // The server's code of the key as last pressed (0: unknown), and when the server was last asked.
    std::atomic<uint32_t> code{0};
    std::atomic<int64_t> demande{0};
    bool Tenue() {
        if (!enfonce) return false;
        // Asked at most every 20 ms: a poll in a tight loop does not cost a round trip each time.
        const int64_t t = MicroSecondesSuivi();
        if (t - demande < 20000) return true;
        demande = t;
        if (BasSurLeServeur(code)) return true;
        // Its release went to another client: the key is up.
        enfonce = false;
        return false;
    }
    bool Lit() {
        const bool tape = appuye.exchange(false);
        return Tenue() || tape;
    }
    void Appui(uint32_t codeServeur) {
        code = codeServeur;
        demande = MicroSecondesSuivi();
        enfonce = true;
        appuye = true;
    }
    void Oublie() {
        enfonce = false;
        appuye = false;
    }
};
TToucheSuivie gEchap;    // stops runs and long computations
TToucheSuivie gMarqueur; // F12: places an acquisition marker
TToucheSuivie gAllonge;  // F10: lengthens a point-by-point or true-RMS run
// The program's own stop request (a window's stop button), apart from the key.
std::atomic<bool> gArretProgramme{false};

TToucheSuivie* Suivie(int touche) {
    if (touche == Qt::Key_Escape) return &gEchap;
    if (touche == Qt::Key_F12) return &gMarqueur;
    if (touche == Qt::Key_F10) return &gAllonge;
    return nullptr;
}

void OublieTouches() {
    gEchap.Oublie();
    gMarqueur.Oublie();
    gAllonge.Oublie();
}

// Where the work starts: nothing asked before it is for it.
void OublieAuDebut() {
    OublieTouches();
    gArretProgramme = false;
}

// A pop-up, a menu or a dialog: its opening or closing takes the keyboard from one window to another,
// and the key that closed it is no request for what comes next.
bool PopupOuDialogue(QObject* objet) {
    if (!objet->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objet);
    if (!w->isWindow()) return false;
    const Qt::WindowType t = w->windowType();
    return t == Qt::Popup || t == Qt::Dialog || t == Qt::Sheet || qobject_cast<QDialog*>(w);
}

class TFiltreEchap : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (auto* k = static_cast<QKeyEvent*>(e); TToucheSuivie* t = Suivie(k->key())) {
                // The repeats of a key that was forgotten while down do not bring it back.
                if (!k->isAutoRepeat() || t->enfonce) t->Appui(k->nativeScanCode());
            }
            break;
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (TToucheSuivie* t = Suivie(k->key()); t && !k->isAutoRepeat()) t->enfonce = false;
            break;
        }
        case QEvent::ApplicationDeactivate:
            // The keyboard is another program's: the releases will not reach us any more.
            OublieTouches();
            break;
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(e)->applicationState() != Qt::ApplicationActive)
                OublieTouches();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (PopupOuDialogue(objet)) OublieTouches();
            break;
        default:
            break;
        }
        return QObject::eventFilter(objet, e);
    }
};

QPointer<TFiltreEchap> gFiltre;

bool EchapEnfonce() { return gEchap.Lit() || gArretProgramme.exchange(false); }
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
    OublieAuDebut();
    auto* gui = qobject_cast<QGuiApplication*>(app);
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    gServeur = x11 ? x11->connection() : nullptr;
    PiroxSetEscapeHook(&EchapEnfonce);
    PiroxSetOublieTouchesHook(&OublieAuDebut);
    PiroxSetMarqueurHook(&MarqueurEnfonce);
    PiroxSetAllongementHook(&AllongementEnfonce);
    PiroxSetPumpHook(&TraiteEvenements);
}

void DemandeArretProgramme() { gArretProgramme = true; }
bool ArretProgrammeEnAttente() { return gArretProgramme; }

void RetireCrochetsQt() {
    PiroxSetEscapeHook(nullptr);
    PiroxSetMarqueurHook(nullptr);
    PiroxSetAllongementHook(nullptr);
    PiroxSetPumpHook(nullptr);
    PiroxSetOublieTouchesHook(nullptr);
    gServeur = nullptr;
    if (gFiltre) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(gFiltre);
        delete gFiltre;
    }
    OublieAuDebut();
}
