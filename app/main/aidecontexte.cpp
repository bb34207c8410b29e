/*
 * Turns a press of F1 into a help page: an event filter on the application finds the context from
 * the widget that receives the key and passes it to the main window. AppuieF1 sends the same key
 * events from code, so its press goes through that filter as a real one does. InstalleAideF1 must
 * therefore have run first, while an application object exists.
 */
#include "app/main/aidecontexte.h"

#include "app/main/fichemainbase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

int ContexteAideDe(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        for (const char* nom : {"ContexteAide", "AideContexte", "HelpContext"}) {
            // A value of 0 or less, or text that is no number, is passed over and the search goes
            // on with the next name, then the parent.
            const QVariant v = w->property(nom);
            if (v.isValid() && v.toInt() > 0) return v.toInt();
        }
        // A dialog can have the window that opened it as parent widget; stopping here keeps it
        // from taking that window's context.
        if (w->isWindow()) break;
    }
    return 0;
}

namespace {
class TFiltreAideF1 : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        // The key reaches the window's handle first, then the focused widget: only the widget counts.
        if (e->type() != QEvent::KeyPress || !objet->isWidgetType()) return QObject::eventFilter(objet, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_F1 || k->modifiers() != Qt::NoModifier) return QObject::eventFilter(objet, e);
        const int contexte = ContexteAideDe(static_cast<QWidget*>(objet));
        TFicheMainBase* m = TFicheMainBase::Instance();
        if (contexte <= 0 || !m) return QObject::eventFilter(objet, e);
        m->AfficheAide(contexte, static_cast<QWidget*>(objet));
        return true;
    }
};
} // namespace

void InstalleAideF1(QObject* proprietaire) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new TFiltreAideF1(proprietaire));
}

bool AppuieF1(QWidget* controle) {
    QWidget* cible = controle;
    if (cible) {
        cible->setFocus(Qt::OtherFocusReason);
    } else {
        // The open modal window, else the active one, else the main window.
        QWidget* fenetre = QApplication::activeModalWidget();
        if (!fenetre || !fenetre->isVisible()) fenetre = QApplication::activeWindow();
        if (!fenetre || !fenetre->isVisible()) fenetre = TFicheMainBase::Instance();
        cible = QApplication::focusWidget();
        // Focus held in a window other than the chosen one is ignored, so with a modal window open
        // the key goes to that window.
        if (!cible || cible->window() != fenetre) cible = fenetre;
    }
    if (!cible) return false;
    QKeyEvent appui(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &relache);
    return true;
}
