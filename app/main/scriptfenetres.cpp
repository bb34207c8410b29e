/*
 * Runs text commands that drive the main window, its work-plan windows and the dialogs it opens,
 * and writes their state as text lines. ExecuteLigneFenetres tries its own commands and passes the
 * rest to ExecuteLignePlan on the way; both return true once a command is recognised, even if its
 * target is absent, and false otherwise. Windows are found by exact title, and gestures go through
 * synthetic mouse events or the widgets' own handlers. Clicks that may open or close a modal
 * window are posted with a zero timer, so the current line ends before they take effect.
 */
#include "app/main/scriptfenetres.h"

#include "app/main/fichemainbase.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "app/main/fichefeuilledenote.h"
#include "app/main/dialoguefichier.h"
#include "app/main/ficheimpression.h"
#include "app/main/fichemosaique.h"
#include "app/main/gestionfiche.h"
#include "app/main/icone.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "app/processing/gestionobjetcom.h"
#include "app/processing/scripttraitement.h"
#include "core/program/gestionmanager.h"
#include "shared/marqueurs.h"
#include "shared/moteurcalcul.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QThread>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QListWidget>

#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

// The last two button arguments differ on purpose: the press reports the left button as held,
// while on release no button is held any more. Both events are delivered before the function
// returns.
void EnvoieClicGauche(QWidget* w, const QPointF& p) {
    QMouseEvent presse(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(w, &presse);
    QMouseEvent relache(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &relache);
}

namespace {

// The first window with exactly this title wins. Null when there is no such window or no work
// plan, so callers need no separate check of the plan.
TFicheBaseSkinPlanDeTravail* FichePlanNommee(TFicheMainBase& fiche, const std::string& titre) {
    if (TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail())
        for (TFicheBaseSkinPlanDeTravail* f : plan->ListeFiche())
            if (f->windowTitle().toStdString() == titre) return f;
    return nullptr;
}

// Pixels of the program icon's curve colour in the title bar's icon place of a work-plan window.
int PixelsIconeTitre(TFicheBaseSkinPlanDeTravail* f) {
    // -1 stands for "not measurable", apart from 0, which means that no pixel of the colour was
    // found.
    if (f->isMaximized()) return -1;
    // Rebuilds the option a title bar is painted from, so that the style itself says where the
    // icon goes; the place is not hard-coded and follows the style in use.
    QStyleOptionTitleBar option;
    option.initFrom(f);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = f->windowFlags();
    option.titleBarState = static_cast<int>(f->windowState());
    option.text = f->windowTitle();
    option.icon = f->windowIcon();
    const int hauteur = f->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, f);
    option.rect = QRect(0, 0, f->width(), hauteur);
    const QRect zone = f->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarSysMenu, f);
    if (zone.isEmpty()) return 0;
    // grab renders the widget itself, so windows lying over it do not disturb the count.
    const QImage image = f->grab(zone).toImage();
    const QColor voulu = QColor::fromRgb(CouleurCourbeIconeProgramme);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by up to 39: a wanted red of 100 accepts 61 to 139. All
            // three channels must fit for the pixel to count.
            if (std::abs(c.red() - voulu.red()) < 40 && std::abs(c.green() - voulu.green()) < 40 &&
                std::abs(c.blue() - voulu.blue()) < 40)
                ++n;
        }
    return n;
}

// Serves the events until the condition holds or the seconds run out.
template <typename F>
void AttendsEtat(F atteint, int secondes) {
    // The condition is tested before the clock, so a state already reached costs no waiting. A
    // timeout is not reported: callers go on either way and the state they print shows what
    // happened.
    QElapsedTimer chrono;
    chrono.start();
    while (!atteint() && chrono.elapsed() < secondes * 1000LL) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    // One more round after the condition holds serves the events that the change itself has
    // queued, such as layouts and repaints.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The left button pressed and released at that point of the control, then the events served.
void ClicGauche(QWidget* w, const QPoint& point) {
    EnvoieClicGauche(w, QPointF(point));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

// Handles the commands about work-plan windows, the main window and a few program states. The plan
// may be null; "plan" reports that itself, and the lookups by title then find nothing.
bool ExecuteLignePlan(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                      std::ostream& sortie) {
    TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail();
    if (action == "plan") {
        if (!plan) {
            sortie << "plan absent\n";
            return true;
        }
        QMdiArea* zone = fiche.ZoneTravail();
        // StackingOrder lists the windows from bottom to top, so the last visible plan window met
        // is the one on top.
        TFicheBaseSkinPlanDeTravail* dessus = nullptr;
        for (QMdiSubWindow* w : zone->subWindowList(QMdiArea::StackingOrder))
            for (TFicheBaseSkinPlanDeTravail* f : plan->ListeFiche())
                if (f == w && f->GetVisible()) dessus = f;
        QTabBar* onglets = fiche.ClasseurFenetre;
        sortie << "plans " << plan->NombreFicheVisible() << '\n';
        // The walk ends at the first null, so the index k needs no count beforehand.
        for (int k = 0; TFicheBaseSkinPlanDeTravail* f = plan->FicheVisible(k); ++k) {
            const QRect r = f->geometry();
            int onglet = -1;
            // Tabs are matched by title and the last match is kept; -1 when there is no tab or no
            // tab bar.
            for (int t = 0; onglets && t < onglets->count(); ++t)
                if (onglets->tabText(t) == f->windowTitle()) onglet = t;
            // A shown window may still lie wholly outside the work area. It counts as visible only
            // if its rectangle meets the viewport, both being in viewport coordinates.
            const bool visible = f->isVisible() && QRect(QPoint(0, 0), zone->viewport()->size()).intersects(r);
            sortie << "plan " << f->windowTitle().toStdString() << " | " << r.x() << ' ' << r.y() << ' ' << r.width()
                   << ' ' << r.height() << " | " << (f->isMaximized() ? "max" : "normal") << " | visible "
                   << visible << " | dessus " << (f == dessus) << " | active " << (zone->activeSubWindow() == f)
                   << " | onglet " << onglet << " courant " << (onglets && onglet >= 0 && onglets->currentIndex() == onglet)
                   << " | icone " << PixelsIconeTitre(f) << '\n';
        }
        return true;
    }
    if (action == "etat") {
        // "etat <title> max|normal": the window's state as its title bar's buttons set it.
        const size_t blanc = reste.rfind(' ');
        // The split is at the last blank, because titles may contain some: "Graphe 1 max" gives
        // "Graphe 1" and "max". Without a blank the whole text is the title and the state is
        // empty, which is treated as normal.
        const std::string titre = reste.substr(0, blanc);
        const std::string etat = blanc == std::string::npos ? std::string() : reste.substr(blanc + 1);
        TFicheBaseSkinPlanDeTravail* f = FichePlanNommee(fiche, titre);
        if (!f) {
            sortie << "etat " << titre << " : absent\n";
            return true;
        }
        // The click on its title bar makes it the active window first.
        if (f->GetVisible()) fiche.ZoneTravail()->setActiveSubWindow(f);
        if (etat == "max")
            f->showMaximized();
        else
            f->showNormal();
        // Waits up to 5 s, so that the next line sees the window in its new state.
        AttendsEtat([f, etat] { return f->isMaximized() == (etat == "max"); }, 5);
        return true;
    }
    if (action == "onglet") {
        // "onglet <title>": the left button pressed and released on that window's tab.
        QTabBar* onglets = fiche.ClasseurFenetre;
        int tab = -1;
        for (int t = 0; onglets && t < onglets->count(); ++t)
            if (onglets->tabText(t).toStdString() == reste) tab = t;
        if (tab < 0) {
            sortie << "onglet " << reste << " : absent\n";
            return true;
        }
        ClicGauche(onglets, onglets->tabRect(tab).center());
        return true;
    }
    if (action == "clique") {
        // "clique <title>": the left button pressed and released on the control in the middle of
        // that window's contents; reports "clique <title> <class of that control>".
        TFicheBaseSkinPlanDeTravail* f = FichePlanNommee(fiche, reste);
        // A missing or hidden window and one without contents all give null, hence the same
        // "absent" answer.
        QWidget* contenu = f && f->GetVisible() ? f->widget() : nullptr;
        if (!contenu) {
            sortie << "clique " << reste << " : absent\n";
            return true;
        }
        // A click gives the focus only in the active window.
        fiche.activateWindow();
        AttendsEtat([&fiche] { return fiche.isActiveWindow(); }, 5);
        const QPoint milieu = contenu->rect().center();
        // childAt returns the innermost visible child at the point, or null when only the
        // background is there; the contents then take the click themselves.
        QWidget* cible = contenu->childAt(milieu);
        if (!cible) cible = contenu;
        sortie << "clique " << reste << ' ' << cible->metaObject()->className() << '\n';
        // The focus as the application gives it on a real click (a sent event moves none): to the
        // first control up from the one clicked that takes it on a click.
        for (QWidget* w = cible; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
                // The climb stops at the first widget that accepts the focus, or after the
                // enclosing window, so the focus never leaves that window's own hierarchy.
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
        // The point is converted to the clicked control's coordinates: in contents of 400 x 300
        // the middle is (199, 149), and a child placed at (100, 50) gets (99, 99).
        ClicGauche(cible, cible->mapFrom(contenu, milieu));
        return true;
    }
    if (action == "ferme") {
        // "ferme <title>": the window's close button.
        TFicheBaseSkinPlanDeTravail* f = FichePlanNommee(fiche, reste);
        if (!f)
            sortie << "ferme " << reste << " : absent\n";
        else
            f->close();
        return true;
    }
    if (action == "principale") {
        // "principale max|normal [s]": the main window's state asked of the window manager, then its
        // geometry once it holds (s seconds at most); "principale" alone reports it.
        std::istringstream in(reste);
        // "principale" alone leaves the state empty and falls through to the report. If the
        // seconds are omitted, reading at the end of the text leaves the 10 in place.
        std::string etat;
        int secondes = 10;
        in >> etat >> secondes;
        if (etat == "max" || etat == "normal") {
            const bool max = etat == "max";
            if (max)
                fiche.showMaximized();
            else
                fiche.showNormal();
            // Taken after the state is requested but before any event is served, so it is the size
            // to compare with while the window manager answers.
            const QSize avant = fiche.size();
            // Restored under a window manager, once it has given the window its size back.
            const bool gere = fiche.frameGeometry() != fiche.geometry();
            // The state flag can change before the size does. For a maximised or framed window the
            // wait therefore also asks for a size other than the one noted; without a frame, a
            // return to normal needs the flag alone.
            AttendsEtat(
                [&] { return fiche.isMaximized() == max && (!(max || gere) || fiche.size() != avant); },
                secondes);
            return true;
        }
        const QRect r = fiche.geometry();
        const QRect c = fiche.frameGeometry();
        sortie << "principale " << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << " | cadre "
               << c.x() << ' ' << c.y() << ' ' << c.width() << ' ' << c.height() << " | "
               << (fiche.isMaximized() ? "max" : "normal") << '\n';
        return true;
    }
    if (action == "item") {
        TMenuPrincipal* m = fiche.MenuPrincipal();
        // Availability is brought up to date first, so the visible and enabled flags read below
        // are current.
        if (m) m->MAJDisponibilite();
        QAction* a = m ? m->ParChemin(reste) : nullptr;
        if (!a)
            sortie << "item " << reste << " : absent\n";
        else
            sortie << "item " << reste << " : " << (a->isVisible() ? "visible" : "caché") << ' '
                   << (a->isEnabled() ? "activé" : "désactivé") << '\n';
        return true;
    }
    if (action == "fichier") {
        // In the open file dialog: its title reported, the name typed and the dialog accepted.
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The cast gives null when no modal window is open and also when the open one is not a
        // file dialog.
        if (!d) {
            sortie << "fichier : aucun dialogue\n";
            return true;
        }
        sortie << "fichier " << d->windowTitle().toStdString() << '\n';
        // The field and the button box are looked up by the object names they have in Qt's own
        // file dialog. If the field is not found, the dialog is accepted with the name it already
        // holds.
        if (auto* nom = d->findChild<QLineEdit*>("fileNameEdit")) nom->setText(QString::fromStdString(reste));
        QPushButton* ok = nullptr;
        if (auto* boutons = d->findChild<QDialogButtonBox*>("buttonBox"))
            for (QAbstractButton* b : boutons->buttons())
                if (boutons->buttonRole(b) == QDialogButtonBox::AcceptRole) ok = qobject_cast<QPushButton*>(b);
        // Once this line is over: the dialog's answer runs the next lines outside it.
        QTimer::singleShot(0, d, [d, ok] {
            // accept is protected in QFileDialog, so without a usable button it is called by name
            // through the meta-object. The dialog is the timer's context: if it is destroyed
            // first, this does not run.
            if (ok && ok->isEnabled())
                ok->click();
            else
                QMetaObject::invokeMethod(d, "accept");
        });
        return true;
    }
    if (action == "notifie") {
        // "notifie <code> <p1> [<p2> [<p3>]]": a document notification as the libraries send it.
        std::istringstream in(reste);
        // Numbers left out stay 0: "notifie 12 3" gives code 12, p1 3, p2 0 and an empty p3.
        int32_t code = 0, p1 = 0, p2 = 0;
        std::string p3;
        in >> code >> p1 >> p2;
        // The blanks before the text are dropped, then the rest of the line is taken whole, so p3
        // may contain blanks.
        std::getline(in >> std::ws, p3);
        // The code comes first on the line but last in the call.
        fiche.Execute([&] { AvertirGraphe(p1, p2, p3, code); });
        return true;
    }
    if (action == "jauge") {
        QProgressBar* j = fiche.bsSkinGaugeAcquisition;
        if (!j)
            sortie << "jauge absente\n";
        else
            sortie << "jauge " << j->value() << ' ' << (j->isVisible() ? "visible" : "cachee") << '\n';
        return true;
    }
    if (action == "points-defaut") {
        // -1 is what gets reported when there is no calculation engine to ask.
        int32_t n = -1;
        if (TGestionObjetCOM* objets = GestionObjetCOM(); objets && objets->fMoteurCalcul)
            OleCheck(objets->fMoteurCalcul->Get_NbPointDefaut(&n));
        sortie << "points-defaut " << n << '\n';
        return true;
    }
    if (action == "modifie") {
        // The flag says "saved", the report says "modified", hence the inversion.
        sortie << "modifie " << (fiche.fSauvegardeOk ? 0 : 1) << '\n';
        return true;
    }
    return false;
}

// A true result ends the handling of the line. A "graphe" line with a further word matches nothing
// here and ends in false, so its own handler can take it.
bool ExecuteLigneFenetres(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                          std::ostream& sortie) {
    // "graphe n <line>" belongs to the graph tools' lines (app/graph/scriptgraphe.h).
    std::string sousLigne;
    if (action == "graphe") {
        std::istringstream mots(reste);
        int n = 0;
        // "graphe 2" leaves sousLigne empty and is answered below; "graphe 2 zoom" fills it and is
        // left alone.
        mots >> n >> sousLigne;
    }
    if (action == "graphe" && sousLigne.empty()) {
        const int numero = std::atoi(reste.c_str());
        TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail();
        // Graph numbers on the line start at 1, while FournirGraphique counts from 0. atoi gives 0
        // for text that is not a number, which is refused like any number below 1.
        TFicheGraphique* g = plan && numero > 0 ? plan->FournirGraphique(numero - 1) : nullptr;
        TGestionManager* hub = fiche.GestionManager();
        if (!g || !hub) {
            sortie << "graphe " << numero << " : absent\n";
            return true;
        }
        sortie << "graphe " << numero << " | courbes";
        if (ComPtr<ICourbes2D> courbes = hub->FManagerCourbe2D()) {
            int32_t n = 0;
            OleCheck(courbes->Get_NbElement(&n));
            for (int32_t i = 0; i < n; ++i) {
                ComPtr<ICourbe2D> c;
                OleCheck(courbes->Get_Courbe(i, c.Put()));
                TGUID idf;
                OleCheck(c->Get_IDF(&idf));
                // The manager holds the curves of the whole document; the identifier's script
                // number keeps those of this graph.
                if (NumeroGrapheScript(idf) != numero) continue;
                ComPtr<ICourbe1D> y;
                OleCheck(c->Get_Y(y.Put()));
                std::string nom;
                int32_t points = 0;
                OleCheck(y->Get_NomAvecIndex(&nom));
                OleCheck(y->Get_NbData(&points));
                sortie << ' ' << nom << ':' << points;
            }
        }
        sortie << " | marqueurs";
        if (ComPtr<IMarqueurs> marqueurs = hub->FManagerMarqueurAcquisition()) {
            int32_t n = 0;
            OleCheck(marqueurs->Get_NbElement(&n));
            const std::string idfGraphe = g->FrameGraphique2D1->Get_IDF();
            for (int32_t i = 0; i < n; ++i) {
                ComPtr<IMarqueur> m;
                OleCheck(marqueurs->Get_Marqueur(i, m.Put()));
                // Preset to false, then filled by the marker itself, which decides whether it
                // shows on the graph with this identifier.
                WordBool affiche = WB_FALSE;
                OleCheck(m->AfficheSurGraphique(idfGraphe, &affiche));
                if (!affiche) continue;
                std::string nom;
                double temps = 0;
                OleCheck(m->Get_Nom(&nom));
                OleCheck(m->Get_Temps(&temps));
                sortie << ' ' << nom << '@' << temps;
            }
        }
        sortie << '\n';
        return true;
    }
    if (action == "icone") {
        TIcone* barre = BarreIcones();
        const int t = TypeBoutonDepuisNom(reste);
        // A negative type means that the name is unknown. It is tested before the cast, so no
        // invalid enumeration value reaches the bar.
        QToolButton* b = barre && t >= 0 ? barre->Bouton(static_cast<TTypeBouton>(t)) : nullptr;
        if (!b)
            sortie << "icone " << reste << " : absent\n";
        else if (!b->isVisibleTo(barre->Panneau()))
            sortie << "icone " << reste << " : cachée\n";
        else if (!b->isEnabled())
            sortie << "icone " << reste << " : désactivée\n";
        else
            // Clicked once this line is over, so that a modal window it opens runs the next lines.
            QTimer::singleShot(0, &fiche, [b] { b->click(); });
        return true;
    }
    if (action == "icones") {
        std::vector<std::pair<int, std::string>> vus;
        if (TIcone* barre = BarreIcones())
            for (int i = 0; i < barre->Nombre(); ++i)
                if (QToolButton* b = barre->Item(i).Button; b && b->isVisibleTo(barre->Panneau()))
                    vus.emplace_back(b->x(), NomTypeBouton(static_cast<TTypeBouton>(i)));
        // Sorted by horizontal position, so the names come out from left to right as shown; being
        // stable, the sort leaves buttons at the same x in type order.
        std::stable_sort(vus.begin(), vus.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        sortie << "icones";
        for (const auto& v : vus) sortie << ' ' << v.second;
        sortie << '\n';
        return true;
    }
    if (action == "liste") {
        // "double-clic <courbe|constante> <name>": the list's row of that item, on its page.
        std::istringstream in(reste);
        std::string geste, genre;
        in >> geste >> genre;
        std::string nom;
        std::getline(in >> std::ws, nom);
        TListeDetailCourbe* liste = fiche.FrameListeCourbes1 ? fiche.FrameListeCourbes1->fListeDetailCourbe.get() : nullptr;
        // A word other than "constante" selects the curves.
        const TTypeGestion zone = genre == "constante" ? TG_Constante : TG_Courbe;
        int index = -1;
        // Without a document or a list, or with another gesture, index stays at -1 and the line is
        // reported as absent.
        if (IEdition* e = EditionGraphe(); e && liste && (geste == "double-clic" || geste == "supprime")) {
            if (zone == TG_Courbe) {
                ComPtr<ICourbes2D> m;
                OleCheck(e->Courbes(m.Put()));
                int32_t n = 0;
                OleCheck(m->Get_NbElement(&n));
                // The test on index stops the loop at the first curve bearing the name.
                for (int32_t i = 0; i < n && index < 0; ++i) {
                    ComPtr<ICourbe2D> c;
                    ComPtr<ICourbe1D> y;
                    OleCheck(m->Get_Courbe(i, c.Put()));
                    OleCheck(c->Get_Y(y.Put()));
                    std::string texte;
                    OleCheck(y->Get_NomAvecIndex(&texte));
                    if (texte == nom) index = i;
                }
            } else {
                ComPtr<IConstantes> c;
                OleCheck(e->Constantes(c.Put()));
                int32_t i = -1;
                OleCheck(c->IndexConstante(nom, &i));
                index = i;
            }
        }
        if (index < 0) {
            sortie << "liste " << reste << " : absent\n";
            return true;
        }
        if (!fiche.FrameListeCourbes1->isVisible()) {
            sortie << "liste " << reste << " : cachée\n";
            return true;
        }
        // The list laid out at its shown size.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        TInfoGestion g = liste->InfoGestion(zone);
        // At least 1, as the divisions below would fail on a list too low to show a row. With 10
        // rows per page, item 23 is on page 2, row 3, both counted from 0.
        const int parPage = std::max(1, g.NbLigneParPage);
        // Pages the list with its own arrow until the item shows.
        for (int essai = 0; essai < 1000 && liste->InfoGestion(zone).PageCourante != index / parPage; ++essai) {
            // Read again on each turn, since the click changes the current page and may move the
            // arrows. The limit of 1000 turns ends the loop if the page never gets there.
            g = liste->InfoGestion(zone);
            const QRect& fleche = g.PageCourante < index / parPage ? g.RectSuivant : g.RectPrecedent;
            liste->Flicker_Click(fleche.center().x(), fleche.center().y());
        }
        g = liste->InfoGestion(zone);
        // One pixel inside the row: with PositionY 10, a title of 20, rows of 15 and row 3, y is
        // 10 + 20 + 45 + 1 = 76.
        const int y = g.PositionY + g.HauteurTitre + (index % parPage) * g.HauteurLigne + 1;
        if (geste == "supprime") {
            // The pointer on the row, then the Delete key: the list's own question and deletion.
            liste->Flicker_MouseMove(20, y, Qt::NoModifier);
            liste->Flicker_KeyDown(Qt::Key_Delete);
            return true;
        }
        // Once this line is over, so that the window it opens runs the next lines.
        QTimer::singleShot(0, &fiche, [liste, y] { liste->Flicker_DblClick(20, y); });
        return true;
    }
    if (action == "coche") {
        std::istringstream in(reste);
        std::string nom;
        // An omitted value means "check"; an omitted row stays at -1, for which the list has no
        // item. Rows count from 0.
        int ligne = -1, valeur = 1;
        in >> nom >> ligne >> valeur;
        QWidget* racine = QApplication::activeModalWidget();
        auto* liste = racine ? racine->findChild<QListWidget*>(QString::fromStdString(nom)) : nullptr;
        if (!liste || !liste->item(ligne))
            sortie << "coche " << nom << " : absent\n";
        else
            liste->item(ligne)->setCheckState(valeur ? Qt::Checked : Qt::Unchecked);
        return true;
    }
    if (action == "mosaique") {
        auto* m = qobject_cast<TFicheMosaique*>(QApplication::activeModalWidget());
        if (!m) {
            sortie << "mosaique absente\n";
            return true;
        }
        std::istringstream in(reste);
        int disposition = 0, source = 0, cible = 0;
        // Layouts 1 to 12 map to buttons 0 to 11; another number clicks nothing but still lets a
        // source and a target be read. With no number at all, the line only reports the current
        // state.
        if (in >> disposition && disposition >= 1 && disposition <= 12) m->Boutons[static_cast<size_t>(disposition - 1)]->click();
        // Places are numbered from 1 on the line and from 0 in the window. A refused drop is
        // reported, and the state follows all the same.
        if (in >> source >> cible && !m->Depose(source - 1, cible - 1)) sortie << "mosaique depot refusé\n";
        sortie << "mosaique " << m->NbFenetres << ' ' << m->MosaiqueSelectionnee;
        // Shows at most 8 titles, whatever the number of windows.
        for (int k = 0; k < m->NbFenetres && k < 8; ++k)
            sortie << " | " << m->Panels[static_cast<size_t>(k)]->title().toStdString();
        sortie << '\n';
        return true;
    }
    if (action == "fenetres") {
        const QSize fond = TFicheMosaique::TailleFond();
        sortie << "fenetres " << fond.width() << 'x' << fond.height() << '\n';
        if (TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail())
            for (int k = 0; TFicheBaseSkinPlanDeTravail* f = plan->FicheVisible(k); ++k) {
                const QRect r = f->geometry();
                sortie << "fenetre " << f->windowTitle().toStdString() << ' ' << r.x() << ' ' << r.y() << ' '
                       << r.width() << ' ' << r.height() << '\n';
            }
        return true;
    }
    // Tried before "notes" and "imprime", so a command of that name added to ExecuteLignePlan
    // would hide the ones below.
    if (ExecuteLignePlan(fiche, action, reste, sortie)) return true;
    if (action == "notes") {
        // Without text the line only reports, opening nothing; line breaks become " / " to keep
        // the report on one line.
        if (reste.empty()) {
            auto* n = dynamic_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
            if (!n)
                sortie << "notes absente\n";
            else
                sortie << "notes " << (n->isVisible() ? "visible" : "cachee") << " | "
                       << n->EditeurNotes->toPlainText().replace('\n', " / ").toStdString() << '\n';
            return true;
        }
        if (TMenuPrincipal* menu = fiche.MenuPrincipal()) menu->TraiterAction("Feuilledenotes1");
        auto* n = dynamic_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4));
        if (!n) {
            sortie << "notes absente\n";
            return true;
        }
        // textCursor returns a copy, so it must be set back to take effect. Moving it to the end
        // also drops any selection, which the inserted text would otherwise replace.
        QTextCursor c = n->EditeurNotes->textCursor();
        c.movePosition(QTextCursor::End);
        n->EditeurNotes->setTextCursor(c);
        n->EditeurNotes->insertPlainText(QString::fromStdString(reste));
        return true;
    }
    if (action == "imprime") {
        std::istringstream in(reste);
        // The file is the first word, so its name cannot contain blanks; the words after it are
        // options in any order.
        std::string fichier;
        in >> fichier;
        std::vector<std::string> mots;
        for (std::string m; in >> m;) mots.push_back(m);
        // The PDF file of the printer choice, its name given to the file dialog.
        const TDialogueFichier::TRepondeur repondeur = TDialogueFichier::RepondeurInstalle();
        // The answerer captures the name by value and replaces the installed one, which is kept in
        // repondeur and put back after the print.
        TDialogueFichier::InstalleRepondeur([fichier](const TDemandeFichier&) { return fichier; });
        auto coche = [&](const char* m) { return std::find(mots.begin(), mots.end(), m) != mots.end(); };
        // -1 also marks a print window not yet handled, so it must not be negative once the timer
        // has found one.
        int feuilles = -1;
        bool imprime = true;
        // The window is set once it shows (the print is modal); the timer goes with this line.
        QTimer minuterie;
        minuterie.setInterval(10);
        // The print call below blocks in the window's own event loop; this timer fires inside that
        // loop and plays the user's part.
        QObject::connect(&minuterie, &QTimer::timeout, [&] {
            auto* f = qobject_cast<TFicheImpression*>(QApplication::activeModalWidget());
            if (!f || feuilles >= 0) return;
            // Set before any control is touched: a later tick, even one fired while the print is
            // running, returns at once instead of filling in the window a second time.
            feuilles = 0;
            const struct {
                const char* Mot;
                QCheckBox* Case;
            } cases[] = {{"plan", f->CasePlanDeTravail}, {"notes", f->CaseFeuilleDeNote}, {"calcul", f->CaseFDC}};
            for (const auto& c : cases)
                if (c.Case->isEnabled() && c.Case->isChecked() != coche(c.Mot)) {
                    // setChecked does not emit clicked, so the window's click handler is called by
                    // hand to bring the rest of the form in line.
                    c.Case->setChecked(coche(c.Mot));
                    f->CasePlanDeTravailClick(c.Case);
                }
            // The graphs are unticked only when the plan is off and the notes or the calculation
            // sheet remain, so that something is left to print. "notes" alone drops them; a line
            // without options keeps them.
            if (!coche("graphes") && f->CaseGraphique->isChecked() && !f->CasePlanDeTravail->isChecked() &&
                (f->CaseFeuilleDeNote->isChecked() || f->CaseFDC->isChecked())) {
                f->CaseGraphique->setChecked(false);
                f->CasePlanDeTravailClick(f->CaseGraphique);
            }
            f->ComboBoxChoixImprimante->setCurrentIndex(
                f->ComboBoxChoixImprimante->findText(TImprimantes::NomFichierPdf()));
            f->RadioPaysage->setChecked(coche("paysage"));
            f->RadioPortrait->setChecked(!coche("paysage"));
            // The number is the word after "copies"; as the last word, "copies" has no number and
            // leaves the field as it is.
            if (auto it = std::find(mots.begin(), mots.end(), "copies"); it != mots.end() && it + 1 != mots.end())
                f->SpinNbCopie->setValue(std::atoi((it + 1)->c_str()));
            // A print that fails says why and leaves the window open: it is closed with "Quitter".
            f->BoutonImprimer->click();
            // Read after the click, which returns once the print has been attempted. A window
            // still visible at this point means that the print did not go through.
            feuilles = f->NBFeuille;
            if (f->isVisible()) {
                imprime = false;
                f->BoutonQuitter->click();
            }
        });
        minuterie.start();
        // Returns once the window is closed. The timer is stopped and the former answerer restored
        // only then, because both serve during the print.
        ImprimerPlanDeTravail(false);
        minuterie.stop();
        TDialogueFichier::InstalleRepondeur(repondeur);
        // Still -1 when no print window was seen during the call.
        if (feuilles < 0)
            sortie << "imprime : aucune fenêtre\n";
        else if (!imprime)
            sortie << "imprime : non imprimé\n";
        else
            sortie << "imprime " << feuilles << " feuilles\n";
        return true;
    }
    return false;
}
