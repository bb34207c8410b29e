#include "app/processing/arretcalcul.h"

#include "app/main/crochetsqt.h"
#include "shared/runtime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace {
class TFiltreSaisie : public QObject {
public:
    bool Echap = false;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
            // Escape is taken here: the window under it must not close on it. The repeats of a key
            // held since before the computation are no request.
            if (auto* k = static_cast<QKeyEvent*>(e); k->key() == Qt::Key_Escape && !k->isAutoRepeat()) {
                Echap = true;
                // The libraries polling the key see it too.
                DemandeArretProgramme();
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return QObject::eventFilter(objet, e);
        }
    }
};
} // namespace

TArretCalcul::TArretCalcul() {
    // Filters installed last see the events first.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        fFiltre = std::make_unique<TFiltreSaisie>();
        app->installEventFilter(fFiltre.get());
    }
    // A key pressed before the computation began is not a stop of it.
    PiroxDebutTravail();
    if (fFiltre) static_cast<TFiltreSaisie*>(fFiltre.get())->Echap = false;
}

TArretCalcul::~TArretCalcul() {
    if (QCoreApplication* app = QCoreApplication::instance(); app && fFiltre) app->removeEventFilter(fFiltre.get());
    // A request that came after the last look is not for what comes next.
    PiroxOublieTouches();
}

bool TArretCalcul::Demande() {
    PiroxTraiterMessages();
    const bool echap = PiroxEscapeEnfonce();
    return echap || (fFiltre && static_cast<TFiltreSaisie*>(fFiltre.get())->Echap);
}

bool TArretCalcul::Arrete() const {
    return fFiltre && static_cast<TFiltreSaisie*>(fFiltre.get())->Echap && !ArretProgrammeEnAttente();
}
