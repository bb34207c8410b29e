/*
 * Runs script lines against the graphs: it plays mouse gestures, opens menus and writes the state
 * of curves, tools and labels as text. ExecuteLigneGraphe hands each line to LigneGraphe, which
 * finds the graph by number and then branches on the next word. Gestures are sent as Qt events to
 * the panes and menu items are triggered, so the tools run their ordinary handlers. Actions that
 * may open a modal window are put off to the event loop, and the submenu wait keeps its state in
 * statics between runs of the same line.
 */
#include "app/graph/scriptgraphe.h"

#include "app/graph/ensembleadaptation.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "app/graph/pointeur.h"
#include "app/graph/reticule.h"
#include "app/graph/traceurcommentaire.h"
#include "app/graph/traceurcourbe.h"
#include "shared/affichages.h"
#include "shared/commentaires.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/main/scriptpanneau.h"
#include "app/processing/depotcourbe.h"
#include "shared/constantes.h"
#include "shared/courbes.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <iomanip>
#include <sstream>

namespace {

// Scripts count graphs from 1 and the plan from 0, so graph 1 is index 0. Numbers below 1,
// including the 0 left by an unreadable number, give null, as does a missing window or plan.
TFrameGraphique2D* Graphe(int n) {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    TFicheGraphique* g = plan && n >= 1 ? plan->FournirGraphique(n - 1) : nullptr;
    return g ? g->FrameGraphique2D1 : nullptr;
}

// The item of that name in the frame's menus, with the menu that holds it.
QAction* ItemMenu(TFrameGraphique2D* f, const QString& nom, QMenu** menu) {
    // The first action with that object name wins. The menu pointer is written only on a match, so
    // callers set it to null beforehand.
    for (QMenu* m : f->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->objectName() == nom) {
                *menu = m;
                return a;
            }
    return nullptr;
}

// Takes x and y in the graph's own units, on the principal ordinate, and sends the event at the
// matching pixel of the central pane. sendEvent returns once the event is handled, so the local
// event object lives long enough.
void Souris(TFrameGraphique2D* f, QEvent::Type type, double x, double y) {
    TEnsembleAdaptation& a = *f->FeuilleGraphique->FAdaptation;
    const QPointF p(a.AbscisseReelToPixel(x), a.OrdonneeReelToPixel(y, true));
    TImageFlicker* c = f->ImageFlickerCentre;
    const Qt::MouseButton bouton = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Kept between calls because a drag is spread over several script lines: the moves between a
    // press and a release have to report the left button as held.
    static Qt::MouseButtons enfonces;
    if (type == QEvent::MouseButtonPress) enfonces = Qt::LeftButton;
    if (type == QEvent::MouseButtonRelease) enfonces = Qt::NoButton;
    // Follows Qt's rules: a move names no button of its own, a press counts its button among those
    // held, and a release no longer does.
    QMouseEvent e(type, p, c->mapToGlobal(p), bouton, enfonces, Qt::NoModifier);
    QCoreApplication::sendEvent(c, &e);
}

// Writes a dash for a missing curve or an empty name, so the field is never blank in the report.
std::string Nom(const ComPtr<ICourbe2D>& c) {
    std::string nom;
    ComPtr<ICourbe1D> y;
    if (c) OleCheck(c->Get_Y(y.Put()));
    if (y) OleCheck(y->Get_Nom(&nom));
    return nom.empty() ? "-" : nom;
}

std::string Etiquette(const TMonHint* h) {
    // A label that is not on screen counts as absent, even if it still holds an old text.
    return h && h->isVisible() ? h->Texte().toStdString() : "-";
}

// The curves shown by the graph, its arrows and lines, and its comments as they read.
void Annotations(TFeuilleGraphique& g, int n, std::ostream& sortie) {
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    sortie << "graphe " << n << " courbes";
    int32_t nb = 0;
    if (aff) OleCheck(aff->NbAffichage(g.IDF(), &nb));
    for (int32_t i = 0; i < nb; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(aff->Get_AffichageGraphique(g.IDF(), i, a.Put()));
        TGUID c{};
        if (a) OleCheck(a->Get_IDFCourbe2D(&c));
        ComPtr<ICourbe2D> courbe;
        // A display whose curve can't be found is left out, so the list may be shorter than nb.
        if (courbes && courbes->RechercherCourbeParIDF(c, courbe.Put()) == S_OK) sortie << " | " << Nom(courbe);
    }
    sortie << '\n';
    IEdition* e = EditionGraphe();
    ComPtr<IFleches> fl;
    ComPtr<ICommentaires> co;
    if (e) OleCheck(e->Fleches(fl.Put()));
    if (e) OleCheck(e->Commentaires(co.Put()));
    int32_t nf = 0, nc = 0;
    if (fl) OleCheck(fl->Get_NbElement(&nf));
    if (co) OleCheck(co->Get_NbElement(&nc));
    for (int32_t i = 0; i < nf; ++i) {
        ComPtr<IFleche> f;
        OleCheck(fl->Get_Fleche(i, f.Put()));
        TGUID gf{};
        OleCheck(f->Get_IDFGraphique(&gf));
        // The edition holds the arrows of all graphs in one list, so those of other graphs are
        // skipped. The comments below are filtered in the same way.
        if (gf != g.IDF()) continue;
        double x1, y1, x2, y2;
        WordBool d = WB_FALSE;
        OleCheck(f->Get_X1(&x1));
        OleCheck(f->Get_Y1(&y1));
        OleCheck(f->Get_X2(&x2));
        OleCheck(f->Get_Y2(&y2));
        OleCheck(f->Get_Droite(&d));
        sortie << "graphe " << n << (d ? " droite " : " fleche ") << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << '\n';
    }
    for (int32_t i = 0; i < nc; ++i) {
        ComPtr<ICommentaire> c;
        OleCheck(co->Get_Commentaire(i, c.Put()));
        TGUID gc{};
        OleCheck(c->Get_IDFGraphiqueGuid(&gc));
        if (gc != g.IDF()) continue;
        std::string t;
        OleCheck(c->Get_Texte(&t));
        std::string affiche;
        // A comment of several lines is written on a single report line: "a" and "b" become "a /
        // b".
        for (const std::string& l : TTraceurCommentaire::Lignes(TTraceurCommentaire::TexteAffiche(t)))
            affiche += (affiche.empty() ? "" : " / ") + l;
        sortie << "graphe " << n << " commentaire " << affiche << '\n';
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        OleCheck(c->Get_XDepart(&x1));
        OleCheck(c->Get_YDepart(&y1));
        OleCheck(c->Get_XFin(&x2));
        OleCheck(c->Get_YFin(&y2));
        // The pane's width and height go with the frame's corners, so a reader can judge where the
        // frame lies in the pane.
        sortie << "graphe " << n << " cadre " << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << " volet "
               << g.FAdaptation->LargeurCentre() << ' ' << g.FAdaptation->HauteurCentre() << '\n';
    }
}

// Returns false only for an action that is not handled here. A missing graph, item or curve is
// written to the output and still returns true, since the line has been dealt with.
bool LigneGraphe(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action == "constante") {
        ComPtr<IConstantes> k;
        if (IEdition* e = EditionGraphe()) OleCheck(e->Constantes(k.Put()));
        // Stays at -1 when there is no edition or no list of constants, so those cases are
        // reported like an unknown name.
        int32_t i = -1;
        if (k) OleCheck(k->IndexConstante(reste, &i));
        if (i < 0) {
            sortie << "constante " << reste << " absente\n";
            return true;
        }
        double v = 0;
        std::string u;
        OleCheck(k->ListeValeur(i, &v));
        OleCheck(k->Get_Unite(i, &u));
        sortie << "constante " << reste << ' ' << v << ' ' << u << '\n';
        return true;
    }
    if (action != "graphe") return false;
    std::istringstream in(reste);
    int n = 0;
    std::string quoi;
    in >> n >> quoi;
    TFrameGraphique2D* f = Graphe(n);
    if (!f) {
        sortie << "graphe " << n << " absent\n";
        return true;
    }
    TFeuilleGraphique& g = *f->FeuilleGraphique;
    if (quoi == "menu") {
        std::string nom;
        in >> nom;
        QMenu* m = nullptr;
        QAction* a = ItemMenu(f, QString::fromStdString(nom), &m);
        if (a && m) {
            // The menu's opening first (from the outermost menu), then its item as it now stands.
            QMenu* haut = m;
            while (auto* p = qobject_cast<QMenu*>(haut->parentWidget())) haut = p;
            // The signals are sent by hand because the menus are not really shown, yet their
            // handlers still have to fill in and enable the items.
            emit haut->aboutToShow();
            if (haut != m) emit m->aboutToShow();
            // Looked up again because an opening handler may have deleted and rebuilt the items,
            // as the cross-hair's curve submenu does. The earlier pointer can't be used after the
            // signals.
            a = ItemMenu(f, QString::fromStdString(nom), &m);
        }
        if (!a)
            sortie << "graphe " << n << " menu " << nom << " : absent\n";
        else if (!a->isVisible())
            sortie << "graphe " << n << " menu " << nom << " : caché\n";
        else if (!a->isEnabled())
            sortie << "graphe " << n << " menu " << nom << " : désactivé (" << a->toolTip().toStdString() << ")\n";
        else
            // Once this line is over, so that a modal window it opens runs the next lines.
            QTimer::singleShot(0, f, [a = QPointer<QAction>(a)] {
                // The QPointer becomes null if the action is deleted before the timer fires, for
                // instance when its menu is rebuilt.
                if (a) a->trigger();
            });
    } else if (quoi == "presse" || quoi == "deplace" || quoi == "relache") {
        double x = 0, y = 0;
        in >> x >> y;
        // Any word other than presse or deplace can only be relache here, because of the test on
        // the branch.
        Souris(f,
               quoi == "presse"    ? QEvent::MouseButtonPress
               : quoi == "deplace" ? QEvent::MouseMove
                                   : QEvent::MouseButtonRelease,
               x, y);
    } else if (quoi == "axe") {
        std::string cote;
        in >> cote;
        TImageFlicker* p = cote == "bas"      ? f->ImageFlickerBas
                           : cote == "gauche" ? f->ImageFlickerGauche
                           : cote == "droite" ? f->ImageFlickerDroite
                                              : nullptr;
        if (!p) {
            sortie << "graphe " << n << " axe " << cote << " : absent\n";
            return true;
        }
        // Once this line is over, so that the modal dialog runs the next lines.
        QTimer::singleShot(0, f, [p = QPointer<TImageFlicker>(p)] {
            // The pane may be gone by the time the event loop gets here, and the QPointer is then
            // null.
            if (!p) return;
            const QPointF c(p->width() / 2.0, p->height() / 2.0);
            // A double click in the middle of the axis pane, sent without the single press that
            // comes first with a real mouse.
            QMouseEvent e(QEvent::MouseButtonDblClick, c, p->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(p, &e);
        });
    } else if (quoi == "courbe") {
        std::string courbe;
        // Takes the rest of the line after the blanks, so a curve name may contain spaces.
        std::getline(in >> std::ws, courbe);
        // The first pixel of the top pane that holds that curve's name.
        TImageFlicker* haut = f->ImageFlickerHaut;
        int x = -1;
        // Walks along the pane one pixel at a time and stops at the first match. Comparing names
        // this way uses the same lookup by position as the top pane's tracer offers.
        for (int i = 0; i < haut->width() && x < 0; ++i)
            if (ComPtr<ICourbe2D> c = g.TraceurCourbe()->RetrouveCourbe(i); c && Nom(c) == courbe) x = i;
        if (x < 0) {
            sortie << "graphe " << n << " courbe " << courbe << " : absent\n";
            return true;
        }
        const QPointF p(x, haut->height() / 2.0);
        // A full click: the press reports the left button as held and the release reports none.
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, haut->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(haut, &e);
        }
    } else if (quoi == "depose") {
        std::string courbe;
        std::getline(in >> std::ws, courbe);
        if (!DeposeCourbeDeLaListe(f->ImageFlickerCentre, courbe))
            sortie << "graphe " << n << " depose " << courbe << " : refusé\n";
    } else if (quoi == "sous-menu") {
        // The general menu opened on the middle of the plot, then that submenu as the pointer
        // resting on its item opens it; both closed once looked at.
        static QElapsedTimer depuis;
        // The two statics carry the wait from one run of this line to the next. The first run
        // starts the clock and opens the general menu, a later one activates the submenu's item
        // once, and the following ones only check whether it has appeared.
        static bool demande = false;
        std::string nom;
        // Stays at 10 when the line gives no limit, because reading past the end leaves the number
        // untouched.
        int secondes = 10;
        in >> nom >> secondes;
        QMenu* sous = f->findChild<QMenu*>(QString::fromStdString(nom));
        QMenu* general = f->PopupMenuGeneral;
        if (!sous) {
            sortie << "graphe " << n << " sous-menu " << nom << " : absent\n";
            return true;
        }
        if (!sous->isVisible()) {
            if (!depuis.isValid()) {
                // A valid clock means that a wait is under way, so the general menu is opened once
                // and not at each run.
                depuis.start();
                demande = false;
                TImageFlicker* c = f->ImageFlickerCentre;
                general->popup(c->mapToGlobal(QPoint(c->width() / 2, c->height() / 2)));
            }
            if (!demande && general->isVisible()) {
                demande = true;
                general->setActiveAction(sous->menuAction());
            }
            // Until the limit, 10 * 1000 = 10000 ms by default, the line asks to be replayed and
            // leaves without writing anything. After the limit it goes on and reports the submenu
            // as closed.
            if (depuis.elapsed() < secondes * 1000LL) {
                TScriptPanneau::Rejoue(50);
                return true;
            }
        }
        // Resets the wait, whether it succeeded or ran out, so the next sous-menu line starts
        // afresh.
        depuis.invalidate();
        if (!sous->isVisible()) {
            sortie << "graphe " << n << " sous-menu " << nom << " : fermé\n";
        } else {
            const QRect cadre = sous->geometry();
            const QRect ecran = sous->screen()->availableGeometry();
            const QList<QAction*> items = sous->actions();
            QList<int> colonnes;
            // Counts the columns by the distinct left edges of the items: edges at 0, 0 and 150
            // make 2 columns.
            for (QAction* a : items)
                if (!colonnes.contains(sous->actionGeometry(a).x())) colonnes << sous->actionGeometry(a).x();
            sortie << "sous-menu " << nom << ' ' << cadre.x() << ' ' << cadre.y() << ' ' << cadre.width() << ' '
                   << cadre.height() << " | ecran " << ecran.x() << ' ' << ecran.y() << ' ' << ecran.width() << ' '
                   << ecran.height() << " | lignes " << items.size() << " | colonnes " << colonnes.size();
            if (!items.isEmpty()) {
                // The item's rectangle is relative to the submenu, so its corner is mapped to the
                // screen, where it can be compared with the screen area written above.
                const QRect d(sous->mapToGlobal(sous->actionGeometry(items.back()).topLeft()),
                              sous->actionGeometry(items.back()).size());
                sortie << " | derniere " << d.x() << ' ' << d.y() << ' ' << d.width() << ' ' << d.height() << ' '
                       << items.back()->text().toStdString();
            }
            sortie << '\n';
        }
        // Both menus are closed whatever the outcome, so none stays open for the lines that
        // follow.
        sous->hide();
        general->hide();
    } else if (quoi == "calibre") {
        f->CalibrageGlobal1->trigger();
    } else if (quoi == "traces") {
        // The steady clock's milliseconds beside the counts: a test sets the redraws against a span.
        static QElapsedTimer horloge;
        // Starts at the first traces line of the program, so a time only has meaning as a
        // difference between two of these lines.
        if (!horloge.isValid()) horloge.start();
        const TImageFlicker* c = f->ImageFlickerCentre;
        sortie << "graphe " << n << " traces " << c->NombreFusions() << ' ' << c->NombrePeintures() << ' '
               << horloge.elapsed() << " ms\n";
    } else if (quoi == "rapport") {
        sortie << "graphe " << n << " | x " << g.MinAbscisse() << ' ' << g.MaxAbscisse() << " | y "
               << g.MinOrdonneePrincipale() << ' ' << g.MaxOrdonneePrincipale() << " | y2 "
               << g.MinOrdonneeSecondaire() << ' ' << g.MaxOrdonneeSecondaire() << " | outils";
        // The names follow the order of the tools' indexes, so a change to that order has to be
        // made here too. Too many names fail to compile, but too few leave null pointers that the
        // loop below would print.
        static const char* const noms[TFeuilleGraphique::NombreOutils] = {
            "reticule", "loupe", "tangente", "selection", "copie", "courbes",
            "grille", "fleche", "commentaire", "methode", "marqueurs", "pointeur"};
        bool un = false;
        for (int i = 0; i < TFeuilleGraphique::NombreOutils; ++i)
            if (g.Outil(i)->Actif()) {
                sortie << ' ' << noms[i];
                un = true;
            }
        sortie << (un ? "" : " -") << '\n';
    } else if (quoi == "abscisse") {
        const TGestionCourbes* gc = g.GestionCourbes();
        const std::string titre = gc ? gc->fParametreAffichage.NomX : std::string();
        sortie << "graphe " << n << " abscisse " << (titre.empty() ? "-" : titre) << '\n';
    } else if (quoi == "legendes") {
        if (const TTraceurCourbe* t = g.TraceurCourbe())
            for (const auto& e : t->ListeEmplacementCourbe().Liste())
                if (e->NomAffiche)
                    sortie << "graphe " << n << " legende " << (e->OrdonneePrincipale ? "main" : "second") << ' '
                           << e->Texte.toStdString() << '\n';
    } else if (quoi == "lie") {
        std::string courbe;
        std::getline(in, courbe);
        // Only the one blank that separates the word from the name is removed; any other blank is
        // compared as part of the name.
        if (!courbe.empty() && courbe.front() == ' ') courbe.erase(0, 1);
        // Sent before the search, because opening the menu can replace the items that are compared
        // below.
        emit f->PopupMenuReticule->aboutToShow();
        QAction* item = nullptr;
        // The loop has no early exit, so when two curves share a name the last one is taken.
        for (QAction* a : f->R_LieUneCourbe->actions())
            if (a->text().toStdString() == courbe) item = a;
        if (item && item->isEnabled())
            item->trigger();
        else
            sortie << "graphe " << n << " lie " << courbe << " : absent\n";
    } else if (quoi == "reticule") {
        TReticule* r = g.Reticule();
        // Writes the true values beside the label texts, so that the formatting can be checked
        // against the numbers. A free cross shows a dash for its curve.
        sortie << "reticule " << Nom(r->CourbeLiee()) << " | x " << r->ValeurXVraie() << " | y " << r->ValeurYVraie()
               << " | y2 " << r->ValeurY2Vraie() << " | " << Etiquette(r->HintX) << " | " << Etiquette(r->HintY)
               << '\n';
    } else if (quoi == "pointeur") {
        TPointeur* p = g.Pointeur();
        // During a drag x1okreel and y1okreel keep the values read when the point was grabbed,
        // while the text of HintY already follows the dragged one.
        sortie << "pointeur " << Nom(p->CourbeLiee()) << " | " << Etiquette(p->HintX) << " | "
               << Etiquette(p->HintY) << " | point " << p->fPointEnCours << " | x " << p->x1okreel << " | y "
               << p->y1okreel << '\n';
    } else if (quoi == "point") {
        std::string geste, nom;
        // Aims at a stored point by its index instead of by coordinates. An index that is missing
        // from the line stays at -1 and is refused below.
        int32_t indice = -1;
        in >> geste >> indice;
        std::getline(in, nom);
        if (!nom.empty() && nom.front() == ' ') nom.erase(0, 1);
        ComPtr<ICourbes2D> courbes = ManagerCourbes();
        ComPtr<ICourbe2D> c;
        if (courbes && courbes->RechercherCourbe(nom, c.Put()) != S_OK) c = nullptr;
        // Start as NaN, so a missing curve, a missing variable or an index outside 0..nb-1 all
        // reach the same test below.
        double x = NaNGraphe(), y = NaNGraphe();
        if (c) {
            ComPtr<ICourbe1D> vx, vy;
            OleCheck(c->Get_X(vx.Put()));
            OleCheck(c->Get_Y(vy.Put()));
            int32_t nb = 0;
            if (vx && vy) OleCheck(vy->Get_NbData(&nb));
            if (indice >= 0 && indice < nb) {
                OleCheck(vx->Get_Valeur(indice, &x));
                OleCheck(vy->Get_Valeur(indice, &y));
            }
        }
        const QEvent::Type t = geste == "presse"    ? QEvent::MouseButtonPress
                               : geste == "relache" ? QEvent::MouseButtonRelease
                               : geste == "deplace" ? QEvent::MouseMove
                                                    : QEvent::None;
        // A NaN is the only value that differs from itself. A point whose stored value is NaN is
        // thus refused as well, since it has no pixel to click on.
        if (x != x || y != y || t == QEvent::None)
            sortie << "graphe " << n << " point " << geste << ' ' << indice << ' ' << nom << " : absent\n";
        else
            Souris(f, t, x, y);
    } else if (quoi == "annotations") {
        Annotations(g, n, sortie);
    } else {
        sortie << "graphe " << n << " " << quoi << " : inconnu\n";
    }
    return true;
}
} // namespace

bool ExecuteLigneGraphe(const std::string& action, const std::string& reste, std::ostream& sortie) {
    // Values in full, without touching the report's own format.
    std::ostringstream o;
    // With the default of 6 digits, 1.23456789 would be written as 1.23457. The setting lives in
    // the local stream, and the text reaches the report in one piece once the line is done.
    o << std::setprecision(12);
    const bool fait = LigneGraphe(action, reste, o);
    sortie << o.str();
    return fait;
}
