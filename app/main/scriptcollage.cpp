/*
 * Fills the clipboard and replays paste commands given as text lines, then writes what the target
 * holds afterwards. A line is split into a window and a path; the window is opened through the
 * main menu where it has an entry, the paste goes through a button, a menu action or synthetic
 * keys, and the result is read back from the widget or the curve manager. Key paths first need the
 * target's window to be active: until it is, the line asks to be run again and writes nothing.
 */
#include "app/main/scriptcollage.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/fichefeuilledenote.h"
#include "app/main/fichemainbase.h"
#include "app/main/framelistecourbes.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "app/main/scriptpanneau.h"
#include "app/processing/fichecalcul.h"
#include "app/processing/fichetableur.h"
#include "app/processing/grilletableur.h"
#include "core/base/langue/i18n.h"
#include "shared/courbes.h"
#include "shared/feuillecalcul.h"
#include "shared/safecall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <sstream>

namespace {

// The clipboard filled with one kind of contents.
bool RemplitPressePapiers(const std::string& genre) {
    QClipboard* pp = QApplication::clipboard();
    if (genre == "vide") {
        pp->clear();
    } else if (genre == "image") {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        pp->setImage(image);
    } else if (genre == "riche") {
        // Only HTML is set, with no plain text beside it. The clipboard takes ownership of the
        // object in setMimeData, so it is not deleted here.
        auto* d = new QMimeData;
        d->setHtml("<html><body><p><b>Mesure</b> <i>riche</i></p><img src=\"file:///dev/zero\" width=\"900\">"
                   "<table><tr><td>1</td><td>2</td></tr></table></body></html>");
        pp->setMimeData(d);
    } else if (genre == "grand") {
        // 50 MB: lines of a long report.
        const QString ligne = QStringLiteral("Mesure de la tension aux bornes du condensateur : 12.5 V, "
                                             "intensité 7.25 mA, durée 0.5 s\n");
        // The loop adds whole lines only, so the text stops at or just under 50,000,000
        // characters; reserving that size first avoids repeated regrowth.
        QString t;
        t.reserve(50'000'000);
        while (t.size() + ligne.size() <= 50'000'000) t += ligne;
        pp->setText(t);
    } else if (genre == "nul") {
        // The length is given because the text holds NUL characters, which would otherwise end it
        // at the first one. "\000" uses all three octal digits, so the 4 after it stays a separate
        // character: 10 in all.
        pp->setText(QString::fromUtf16(u"1\0\t2\n3\t\0004\n", 10));
    } else if (genre.rfind("texte ", 0) == 0) {
        // 6 is the length of "texte ", so everything after that blank is kept, further blanks
        // included.
        pp->setText(QString::fromStdString(genre.substr(6)));
    } else {
        return false;
    }
    return true;
}

// At most n characters of the text, a line break as "/", another control character as "^".
std::string Debut(const QString& texte, int n = 24) {
    QString d = texte.left(n);
    for (QChar& c : d)
        if (c == u'\n' || c == QChar::ParagraphSeparator) c = u'/';
        else if (c.unicode() < 32) c = u'^';
    return d.toStdString();
}

std::string CourbesEtPoints() {
    int32_t n = 0;
    // The sum is 64-bit while each curve's count is 32-bit. A missing curve or Y adds 0, and
    // without a manager the report is 0 curves and 0 points.
    int64_t points = 0;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) {
        OleCheck(m->Get_NbElement(&n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<ICourbe2D> c;
            OleCheck(m->Get_Courbe(i, c.Put()));
            ComPtr<ICourbe1D> y;
            if (c) OleCheck(c->Get_Y(y.Put()));
            int32_t k = 0;
            if (y) OleCheck(y->Get_NbData(&k));
            points += k;
        }
    }
    return "courbes " + std::to_string(n) + " | points " + std::to_string(points);
}

// Keys go to the active window, as the user's: the target's window is made active first, the line
// run again meanwhile (30 s at most).
bool FenetreActive(QWidget* w) {
    // Static, so the deadline set on the first try survives the reruns of the line. It is cleared
    // on both ways out with true, so that the next wait starts with a full 30 s.
    static std::optional<QDeadlineTimer> attente;
    if (w->isActiveWindow()) {
        attente.reset();
        return true;
    }
    w->window()->activateWindow();
    if (!attente) attente = QDeadlineTimer(30000);
    // After the delay the answer is true although the window is not active: the keys are sent
    // anyway and the script goes on instead of rerunning for ever.
    if (attente->hasExpired()) {
        attente.reset();
        return true;
    }
    // On false the caller must stop without output and report the line as handled, since the same
    // line comes back later.
    TScriptPanneau::Rejoue(20);
    return false;
}

// Sends Ctrl+V straight to the widget, with the control character that this combination produces
// as its text. sendEvent is synchronous, so the widget has handled both events on return and its
// contents can be read at once.
void Touches(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    QKeyEvent appui(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QCoreApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QCoreApplication::sendEvent(w, &relache);
}

// Depth-first search on the action's data, which does not depend on the displayed language. A
// submenu's items are tried before the entry that opens it; null when nothing matches.
QAction* ActionDonnee(const QList<QAction*>& actions, const char* francais) {
    for (QAction* a : actions) {
        if (a->menu())
            if (QAction* b = ActionDonnee(a->menu()->actions(), francais)) return b;
        if (a->data().toString() == QString::fromUtf8(francais)) return a;
    }
    return nullptr;
}

// Same search on the displayed text, without the "&" of the shortcut letter, so callers pass the
// translated label.
QAction* ActionTexte(const QList<QAction*>& actions, const QString& texte) {
    for (QAction* a : actions) {
        if (a->menu())
            if (QAction* b = ActionTexte(a->menu()->actions(), texte)) return b;
        if (QString(a->text()).remove('&') == texte) return a;
    }
    return nullptr;
}

// The paste done; false when that path does not exist.
bool Colle(const std::string& fenetre, const std::string& chemin, std::ostream& sortie) {
    TFicheMainBase* principale = TFicheMainBase::Instance();
    TMenuPrincipal* menu = principale ? principale->MenuPrincipal() : nullptr;
    if (fenetre == "feuille") {
        // The menu action comes before the lookup, so that the window it opens can be found on the
        // next line.
        if (menu) menu->TraiterAction("Calcul1");
        TFicheCalcul* f = FicheCalculPlan();
        if (!f) return false;
        QPlainTextEdit* e = f->bsSkinRichEditLigneCalcul;
        if (chemin == "efface") {
            e->clear();
        } else if (chemin == "bouton") {
            auto* b = f->findChild<QAbstractButton*>("BoutonColler");
            if (!b) return false;
            b->click();
        } else if (chemin == "menu" || chemin == "popup") {
            QAction* a = ActionDonnee(chemin == "menu" ? f->MenuFiche->actions() : f->PopupEditeur->actions(), "Coller");
            if (!a) return false;
            a->trigger();
        } else if (chemin == "touches") {
            // True without a report: the line is only postponed and will run again from the start.
            if (!FenetreActive(e)) return true;
            Touches(e);
        } else {
            return false;
        }
        std::string lignes;
        if (IEdition* ed = EditionGraphe()) {
            ComPtr<IFeuilleCalcul> fc;
            OleCheck(ed->FeuilleCalcul(fc.Put()));
            if (fc) OleCheck(fc->Get_TouteLesLignes(&lignes));
        }
        size_t n = 0;
        // Counts line breaks in the calculation document, not in the editor: "a\nb\n" gives 2 and
        // "a\nb" gives 1.
        for (size_t p = lignes.find('\n'); p != std::string::npos; p = lignes.find('\n', p + 1)) ++n;
        const QString t = e->toPlainText();
        sortie << "coller " << fenetre << ' ' << chemin << " | texte " << t.size() << " | lignes " << n << " | debut "
               << Debut(t) << '\n';
        return true;
    }
    if (fenetre == "tableur") {
        if (menu) menu->TraiterAction("Tableur1");
        TFicheTableur* t = TFicheTableur::Instance();
        if (!t) return false;
        // Fixes the paste position, so the result does not depend on the cell left current by
        // earlier lines.
        t->StringGridTableur->SetCourante(0, 0);
        if (chemin == "bouton") {
            QAbstractButton* b = nullptr;
            for (QToolButton* o : t->findChildren<QToolButton*>())
                if (QString(o->text()).remove('&') == QString::fromStdString(i18n::_("Coller"))) b = o;
            if (!b) return false;
            b->click();
        } else if (chemin == "popup" || chemin == "valeurs") {
            // As the popup shows its items.
            emit t->PopupMenu->aboutToShow();
            QAction* a = ActionTexte(t->PopupMenu->actions(),
                                     QString::fromStdString(chemin == "popup" ? i18n::_("Coller") : i18n::_("Coller les valeurs")));
            if (!a) return false;
            // A disabled item is not an error: nothing is pasted and the unchanged counts are
            // still reported.
            if (a->isEnabled()) a->trigger();
        } else if (chemin == "touches") {
            if (!FenetreActive(t->StringGridTableur)) return true;
            Touches(t->StringGridTableur);
        } else if (chemin == "formule") {
            if (!FenetreActive(t->bsSkinEditFormule)) return true;
            Touches(t->bsSkinEditFormule);
            const QString f = t->bsSkinEditFormule->text();
            sortie << "coller " << fenetre << ' ' << chemin << " | texte " << f.size() << " | debut " << Debut(f)
                   << '\n';
            // Left without a change.
            t->bsSkinEditFormule->undo();
            // Takes the focus away from the formula field once its text has been undone.
            t->StringGridTableur->setFocus(Qt::OtherFocusReason);
            return true;
        } else {
            return false;
        }
        sortie << "coller " << fenetre << ' ' << chemin << " | " << CourbesEtPoints() << '\n';
        return true;
    }
    if (fenetre == "notes") {
        if (menu) menu->TraiterAction("Feuilledenotes1");
        // The cast gives null both for a window that does not exist and for one of another type;
        // both end as "absent".
        auto* n = dynamic_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
        if (!n) return false;
        if (chemin == "efface") {
            n->EditeurNotes->clear();
        } else if (chemin == "bouton") {
            n->BoutonColler->click();
        } else if (chemin == "menu") {
            QAction* a = ActionTexte(n->Menu->actions(), QString::fromStdString(i18n::_("Coller")));
            if (!a) return false;
            a->trigger();
        } else if (chemin == "touches") {
            if (!FenetreActive(n->EditeurNotes)) return true;
            Touches(n->EditeurNotes);
        } else {
            return false;
        }
        const QString t = n->EditeurNotes->toPlainText();
        sortie << "coller " << fenetre << ' ' << chemin << " | texte " << t.size() << " | debut " << Debut(t) << '\n';
        return true;
    }
    if (fenetre == "liste" && chemin == "touches") {
        TFrameListeCourbes* l = TFrameListeCourbes::Principale();
        if (!l) return false;
        if (!FenetreActive(l->EditFocus)) return true;
        Touches(l->EditFocus);
        sortie << "coller " << fenetre << ' ' << chemin << " | " << CourbesEtPoints() << '\n';
        return true;
    }
    return false;
}

} // namespace

// True means the line was recognised, even when it failed; the failure is written to the output.
// False leaves the line to other handlers, as does "presse-papiers" without a kind.
bool ExecuteLigneCollage(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action == "presse-papiers" && !reste.empty()) {
        if (!RemplitPressePapiers(reste)) sortie << "presse-papiers " << reste << " : inconnu\n";
        return true;
    }
    if (action != "coller") return false;
    // Words missing from the line stay empty, match no window or path, and so end as "absent".
    std::istringstream in(reste);
    std::string fenetre, chemin;
    in >> fenetre >> chemin;
    bool fait = false;
    try {
        fait = Colle(fenetre, chemin, sortie);
    } catch (const std::exception& e) {
        // Failures of the COM-style calls checked by OleCheck, like other standard exceptions,
        // become a line of the report here, so one failed paste does not end the script.
        sortie << "coller " << reste << " : erreur " << e.what() << '\n';
        return true;
    }
    if (!fait) sortie << "coller " << reste << " : absent\n";
    return true;
}
