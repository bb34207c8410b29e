// The graph frame's menus: the general menu's calibrations, undo, orthonormal frame, copies,
// removal of all curves, own abscissas, new window and mosaic, the acquisition-marker submenu and
// the items the configuration or the work plan hide; the curve menu of the name band and the
// overflow menu whose submenus list the curves behind an overflow marker.
#include "app/graph/choixmosaique.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/traceurcourbe.h"
#include "core/base/langue/i18n.h"
#include "shared/marqueurs.h"
#include "tests/app/graph_attente.h"
#include "tests/app/graph_environnement.h"
#include "tests/app/graph_plage.h"
#include "tests/app/registre_fiches_essai.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

namespace {

// Drives the graph frame through its popup menus and checks what each action leaves behind: axis
// ranges, displayed curves, marker visibility, clipboard content and notifications received by the
// callback. Actions are triggered directly, and emitting aboutToShow on the general menu stands in
// for opening it, so enabled and checked states are read after that signal. Tests on the name band
// first call TraceCourbe, because the presses are aimed at name or overflow-marker positions taken
// from the curve tracer's list after that drawing. Settings reached through ReglagesGraphe() must
// be written before the call or signal that applies them to the menus.
class MenusGraphe : public EnvironnementGraphe, protected PlageGraphe {
protected:
    // Names of the visible items of a menu, separators as "-".
    static std::vector<std::string> Visibles(QMenu* m) {
        // Object names are compared rather than texts, so the result does not depend on the
        // language. isVisible reads the action's own flag: a separator that the menu merely
        // collapses on screen would still be listed.
        std::vector<std::string> r;
        for (QAction* a : m->actions())
            if (a->isVisible()) r.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
        return r;
    }
    static void Appui(TImageFlicker* p, int x, int y, Qt::MouseButton b = Qt::RightButton) {
        // sendEvent delivers the press synchronously, so the popup flags and menu items it changes
        // can be checked as soon as the helper returns.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), p->mapToGlobal(QPointF(x, y)), b, b,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(p, &e);
    }
    static void Souris(TImageFlicker* p, QEvent::Type t, int x, int y, Qt::MouseButtons enfonces) {
        // A move names no button of its own, since in Qt only a press or release has a button that
        // changed; the buttons held are passed apart in enfonces, which is empty for a release.
        QMouseEvent e(t, QPointF(x, y), p->mapToGlobal(QPointF(x, y)),
                      t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, enfonces, Qt::NoModifier);
        QCoreApplication::sendEvent(p, &e);
    }
    static bool Principale(const ComPtr<IAffichage>& d) {
        // Starts at false so that the value tested comes from the getter; a WordBool counts as
        // true when it differs from WB_FALSE, not when it equals one particular value.
        WordBool p = WB_FALSE;
        OleCheck(d->Get_OrdonneePrincipale(&p));
        return p != WB_FALSE;
    }
    std::vector<TAvertissement> Avis(int32_t type) const {
        // Keeps the order of reception and leaves the callback's own list untouched; a test that
        // counts notifications has to clear Recus first.
        std::vector<TAvertissement> r;
        for (const TAvertissement& a : callback->Recus)
            if (a.Type == type) r.push_back(a);
        return r;
    }
    ComPtr<IMarqueurs> Marqueurs() {
        ComPtr<IMarqueurs> m;
        OleCheck(edition->Marqueurs(m.Put()));
        return m;
    }
};

// Every item in the stored order; neighbouring separators collapse.
TEST_F(MenusGraphe, MenuGeneralSansItemMort) {
    TFrameGraphique2D* f = Frame();
    // Written before GereFonctionDispo, which turns this setting into the visibility of the marker
    // submenu, the last entry expected below.
    ReglagesGraphe().FctMarqueurAcquisition = true;
    f->GereFonctionDispo(true);
    // The whole list is compared, so it pins presence and order together: an item added, renamed,
    // hidden or moved in the general menu has to be changed here too.
    const std::vector<std::string> attendu = {"CalibrageGlobal1",
                                              "CalibrerOrdonneprincipale1",
                                              "CalibrerOrdonneSecondaire1",
                                              "caliberlesordonnes1",
                                              "Clibrerabscisse1",
                                              "CalibrageParPlage1",
                                              "AnnulerCalibrage1",
                                              "-",
                                              "R_Reticule",
                                              "P_Pointeur",
                                              "L_Loupe",
                                              "L_LoupeMoins",
                                              "-",
                                              "Repreothonom1",
                                              "-",
                                              "F_Fleche",
                                              "D_Droite",
                                              "Cr_Commentaire",
                                              "CG_CopieGraphiqueItem",
                                              "-",
                                              "T_Tangente",
                                              "M_MethodeDesTangente",
                                              "-",
                                              "Vider1",
                                              "Afficherlescourbeavecleursabscisses1",
                                              "-",
                                              "NouvelleFentre1",
                                              "MosaqueUtilisateur1",
                                              "-",
                                              "Marqueurdacquisition1Item"};
    EXPECT_EQ(Visibles(f->PopupMenuGeneral), attendu);
    EXPECT_TRUE(f->PopupMenuGeneral->separatorsCollapsible());
    EXPECT_EQ(Visibles(f->CG_CopieGraphique),
              (std::vector<std::string>{"CG_CopierLaFenetre", "CG_CopierUneSelection"}));
    // "&&" shows as one ampersand.
    EXPECT_EQ(f->caliberlesordonnes1->text().toStdString(), i18n::_("Calibrer les ordonnées (1 && 2)"));
}

// Each calibration item changes its own axes only, and "Annuler calibrage" brings the ranges back.
TEST_F(MenusGraphe, CalibrationsEtAnnulation) {
    TFrameGraphique2D* f = Frame();
    // The two curves sit on different ordinates with far apart values, 100 to 200 and -50 to 50,
    // so a calibration applied to the wrong axis shows in the ranges.
    Affiche(f, Courbe("A", {0, 5, 10}, {100, 150, 200}));
    Affiche(f, Courbe("B", {0, 5, 10}, {-50, 0, 50}), false);
    // Pointers to members let a row name an action without a frame at hand; the three flags tell
    // which axes must move. CalibrageParPlage1, for example, moves both ordinates and must leave
    // the abscissa alone.
    struct Cas {
        QAction* TFrameGraphique2D::*item;
        bool x, y1, y2;
    } cas[] = {
        {&TFrameGraphique2D::CalibrageGlobal1, true, true, true},
        {&TFrameGraphique2D::CalibrerOrdonneprincipale1, false, true, false},
        {&TFrameGraphique2D::CalibrerOrdonneSecondaire1, false, false, true},
        {&TFrameGraphique2D::caliberlesordonnes1, false, true, true},
        {&TFrameGraphique2D::Clibrerabscisse1, true, false, false},
        {&TFrameGraphique2D::CalibrageParPlage1, false, true, true},
    };
    for (const Cas& c : cas) {
        QAction* item = f->*(c.item);
        SCOPED_TRACE(item->objectName().toStdString());
        // Each row restarts from ranges that do not fit the curves, such as -2 to 2 for values
        // from 100 to 200; an axis already calibrated by the previous row would not move and its
        // check would fail.
        f->AffectePlage(-1, 1, -2, 2, -3, 3, true, false);
        // Emptied after AffectePlage, so that the undo item starts disabled and the single undo
        // below goes back to exactly this range, not to one remembered from an earlier row.
        f->FeuilleGraphique->FMemorisationCalibrer.Clear();
        emit f->PopupMenuGeneral->aboutToShow();
        EXPECT_FALSE(f->AnnulerCalibrage1->isEnabled());
        const TPlage avant = Plage(f);
        item->trigger();
        const TPlage apres = Plage(f);
        // A change of either bound counts as a move. Exact comparison is intended: an axis the
        // item does not concern must keep its very same values.
        EXPECT_EQ(apres.XMin != avant.XMin || apres.XMax != avant.XMax, c.x);
        EXPECT_EQ(apres.Y1Min != avant.Y1Min || apres.Y1Max != avant.Y1Max, c.y1);
        EXPECT_EQ(apres.Y2Min != avant.Y2Min || apres.Y2Max != avant.Y2Max, c.y2);
        emit f->PopupMenuGeneral->aboutToShow();
        ASSERT_TRUE(f->AnnulerCalibrage1->isEnabled());
        // One trigger has to restore all six bounds, even after CalibrageGlobal1 has moved three
        // axes: a calibration is undone as a whole, not axis by axis.
        f->AnnulerCalibrage1->trigger();
        const TPlage retour = Plage(f);
        EXPECT_DOUBLE_EQ(retour.XMin, avant.XMin);
        EXPECT_DOUBLE_EQ(retour.XMax, avant.XMax);
        EXPECT_DOUBLE_EQ(retour.Y1Min, avant.Y1Min);
        EXPECT_DOUBLE_EQ(retour.Y1Max, avant.Y1Max);
        EXPECT_DOUBLE_EQ(retour.Y2Min, avant.Y2Min);
        EXPECT_DOUBLE_EQ(retour.Y2Max, avant.Y2Max);
    }
}

// The five calibration items follow the graph's properties; the curve menu's range items need the
// general menu's "Calibrage par plage" and choose the sensor's range or the card's.
TEST_F(MenusGraphe, ItemsDeCalibrageMasques) {
    TFrameGraphique2D* f = Frame();
    using Lire = bool (TFrameGraphique2D::*)() const;
    using Ecrire = void (TFrameGraphique2D::*)(bool);
    // Ties the getter, the setter and the menu item of one property together, so that a mix-up
    // between two properties shows up as the wrong item disappearing.
    struct Propriete {
        Lire lire;
        Ecrire ecrire;
        QAction* TFrameGraphique2D::*item;
    } proprietes[] = {
        {&TFrameGraphique2D::CalibragePossibleEnX, &TFrameGraphique2D::SetCalibragePossibleEnX,
         &TFrameGraphique2D::Clibrerabscisse1},
        {&TFrameGraphique2D::CalibragePossibleEnY1, &TFrameGraphique2D::SetCalibragePossibleEnY1,
         &TFrameGraphique2D::CalibrerOrdonneprincipale1},
        {&TFrameGraphique2D::CalibragePossibleEnY2, &TFrameGraphique2D::SetCalibragePossibleEnY2,
         &TFrameGraphique2D::CalibrerOrdonneSecondaire1},
        {&TFrameGraphique2D::CalibragePossibleEnY1Y2, &TFrameGraphique2D::SetCalibragePossibleEnY1Y2,
         &TFrameGraphique2D::caliberlesordonnes1},
        {&TFrameGraphique2D::CalibragePossibleParPlage, &TFrameGraphique2D::SetCalibragePossibleParPlage,
         &TFrameGraphique2D::CalibrageParPlage1},
    };
    // One property at a time is turned off and put back before the next row, so that the four
    // other items can be required to stay visible.
    for (const Propriete& p : proprietes) {
        EXPECT_TRUE((f->*p.lire)());
        (f->*p.ecrire)(false);
        EXPECT_FALSE((f->*p.lire)());
        EXPECT_FALSE((f->*p.item)->isVisible());
        for (const Propriete& autre : proprietes) {
            if (autre.item != p.item) {
                EXPECT_TRUE((f->*autre.item)->isVisible());
            }
        }
        (f->*p.ecrire)(true);
        EXPECT_TRUE((f->*p.item)->isVisible());
    }

    ComPtr<ICourbe2D> k = Courbe("pH", {0, 1}, {4, 7});
    Affiche(f, k);
    // The position of the name exists once the curves have been drawn; at(0) is the one curve
    // displayed, and its Xdebut and XFin give the point pressed in the loop.
    f->TraceCourbe();
    const TEmplacementCourbe& e =
        *f->FeuilleGraphique->TraceurCourbe()->ListeEmplacementCourbe().Liste().at(0);
    // At most one of the two range items is expected: with parPlage on, the first row wants the
    // sensor's and the next two the card's; with parPlage off neither shows, even for the sensor
    // of the first row.
    struct Cas {
        std::string capteur;
        bool parPlage, plageCapteur, plageCarte;
    } cas[] = {
        {"{6B1C2A9E-3F4D-4E5A-8B7C-9D0E1F2A3B4C}", true, true, false},
        {"", true, false, true},
        {"{00000000-0000-0000-0000-000000000000}", true, false, true},
        {"{6B1C2A9E-3F4D-4E5A-8B7C-9D0E1F2A3B4C}", false, false, false},
        {"", false, false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.capteur + (c.parPlage ? " par plage" : ""));
        OleCheck(k->Set_IDFCapteur(c.capteur));
        f->SetCalibragePossibleParPlage(c.parPlage);
        // Aims at the middle of the name, 5 pixels from the top of the band. No aboutToShow is
        // emitted afterwards: the items must be right as soon as the property is set and the name
        // pressed.
        Appui(f->ImageFlickerHaut, (e.Xdebut + e.XFin) / 2, 5);
        EXPECT_TRUE(f->PopupCourbeAuto);
        EXPECT_EQ(f->ImageFlickerHaut->PopupMenu, f->PopupMenuCourbe);
        EXPECT_EQ(f->NomCourbe->text().toStdString(), "pH");
        EXPECT_EQ(f->CalibrersurlaplageCapteur->isVisible(), c.plageCapteur);
        EXPECT_EQ(f->Calibrersurlaplagedelacarte1->isVisible(), c.plageCarte);
    }
}

// The curve menu acts on the curve whose name was pressed: calibrated on its values, on its sensor's
// range, on the card's range, or removed, the other curve left as it was.
TEST_F(MenusGraphe, MenuDeLaCourbe) {
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> a = Courbe("A", {0, 1, 2}, {100, 150, 200});
    ComPtr<ICourbe2D> b = Courbe("B", {0, 1, 2}, {-3, 1, 3});
    OleCheck(b->Set_IDFCapteur("{6B1C2A9E-3F4D-4E5A-8B7C-9D0E1F2A3B4C}"));
    // The sensor's range, -5 to 5, differs both from the curve's values, -3 to 3, and from the -10
    // to 10 expected for the card, so the two range items cannot be confused.
    OleCheck(Variable(b, false)->Set_MinPlageCapteur(-5));
    OleCheck(Variable(b, false)->Set_MaxPlageCapteur(5));
    Affiche(f, a);
    Affiche(f, b);
    struct Cas {
        QAction* TFrameGraphique2D::*item;
        double min, max; // NaN: only contains the curve
    } cas[] = {
        {&TFrameGraphique2D::Calibrer1, NAN, NAN},
        {&TFrameGraphique2D::CalibrersurlaplageCapteur, -5, 5},
        {&TFrameGraphique2D::Calibrersurlaplagedelacarte1, -10, 10},
    };
    // Redraws before each press because the previous row changed the range; at(1) is B, the second
    // curve displayed. The name check makes sure the menu targets B before an item is triggered.
    // The lambda returns nothing, as ASSERT_EQ requires.
    const auto AppuiSurB = [&] {
        f->TraceCourbe();
        const TEmplacementCourbe& e =
            *f->FeuilleGraphique->TraceurCourbe()->ListeEmplacementCourbe().Liste().at(1);
        Appui(f->ImageFlickerHaut, (e.Xdebut + e.XFin) / 2, 5);
        ASSERT_EQ(f->NomCourbe->text().toStdString(), "B");
    };
    for (const Cas& c : cas) {
        QAction* item = f->*(c.item);
        SCOPED_TRACE(item->objectName().toStdString());
        // Starts from 1000 to 2000, outside both curves and both fixed ranges, so the bounds read
        // afterwards can only come from the item.
        f->AffectePlage(0, 2, 1000, 2000, -1, 1, false, false);
        AppuiSurB();
        item->trigger();
        const TPlage p = Plage(f);
        // Calibration on values may leave a margin, so the range must contain -3 to 3 without
        // matching it. Staying under 100, where A's values start, shows that A was not taken into
        // account.
        if (std::isnan(c.min)) {
            EXPECT_LE(p.Y1Min, -3);
            EXPECT_GE(p.Y1Max, 3);
            EXPECT_LT(p.Y1Max, 100);
        } else {
            EXPECT_DOUBLE_EQ(p.Y1Min, c.min);
            EXPECT_DOUBLE_EQ(p.Y1Max, c.max);
        }
    }
    // Removal comes last, since the rows above need B on the graph.
    AppuiSurB();
    f->Retirer1->trigger();
    TGestionCourbes* g = f->FeuilleGraphique->GestionCourbes();
    // AffichageDe gives a null pointer for a curve the graph no longer shows.
    EXPECT_FALSE(g->AffichageDe(Idf(b)));
    EXPECT_TRUE(g->AffichageDe(Idf(a)));
}

// The configuration's keys show or hide the optional items; the separator before "Retirer toutes
// les courbes" goes with both tangent tools.
TEST_F(MenusGraphe, FonctionsDisponibles) {
    TFrameGraphique2D* f = Frame();
    // n2 is the separator's expected visibility: actif and at least one of tangente and methode.
    // In the fourth row methode alone keeps it; in the second, droite alone does not.
    struct Cas {
        bool actif, marqueur, tangente, droite, methode;
        bool n2;
    } cas[] = {
        {true, true, true, true, true, true},   {true, false, false, true, false, false},
        {true, true, true, false, false, true}, {true, false, false, false, true, true},
        {false, true, true, true, true, false},
    };
    // The same frame goes through all the rows, so items have to come back as well as disappear:
    // the marker submenu is hidden by the second row and shown again by the third. In the last row
    // actif is false and hides everything although the four keys are on.
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.actif) + std::to_string(c.marqueur) + std::to_string(c.tangente) +
                     std::to_string(c.droite) + std::to_string(c.methode));
        TReglagesGraphe& r = ReglagesGraphe();
        r.FctMarqueurAcquisition = c.marqueur;
        r.FctTangente = c.tangente;
        r.FctCalculDroiteGraphique = c.droite;
        r.FctMethodedestangentes = c.methode;
        f->GereFonctionDispo(c.actif);
        EXPECT_EQ(f->Marqueurdacquisition1->menuAction()->isVisible(), c.actif && c.marqueur);
        EXPECT_EQ(f->TangenteDispo(), c.actif && c.tangente);
        EXPECT_EQ(f->T_Tangente->isVisible(), c.actif && c.tangente);
        EXPECT_EQ(f->D_Droite->isVisible(), c.actif && c.droite);
        EXPECT_EQ(f->M_MethodeDesTangente->isVisible(), c.actif && c.methode);
        EXPECT_EQ(f->DroiteDispo(), c.actif && c.droite);
        EXPECT_EQ(f->MethodeTangenteDispo(), c.actif && c.methode);
        EXPECT_EQ(f->N2->isVisible(), c.n2);
    }
}

// The acquisition-marker submenu lists the document's markers with their check mark on this graph;
// without marker it is empty and disabled; a click shows or hides the marker on this graph only.
TEST_F(MenusGraphe, MarqueursDAcquisition) {
    TFrameGraphique2D* f = Frame();
    TFrameGraphique2D* autre = Frame();
    // Needed for the submenu to be refreshed on opening; the end of the test relies on the
    // opposite setting.
    ReglagesGraphe().MarqueurAcquisition = true;
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_TRUE(f->Marqueurdacquisition1->actions().isEmpty());
    EXPECT_FALSE(f->Marqueurdacquisition1->isEnabled());

    ComPtr<IMarqueurs> m = Marqueurs();
    double temps = 1;
    for (const char* nom : {"Départ", "Arrivée"}) {
        ComPtr<IMarqueur> mq;
        OleCheck(m->MarqueurLibre(mq.Put()));
        OleCheck(mq->Set_Nom(nom));
        // temps++ gives the times 1 and 2, and the menu is expected to list the markers in their
        // order in the collection.
        OleCheck(mq->Set_Temps(temps++));
    }
    ComPtr<IMarqueur> deuxieme;
    OleCheck(m->Get_Marqueur(1, deuxieme.Put()));
    // Hidden through the marker itself before the menu opens, so the missing check mark has to be
    // read from the marker's state for this graph.
    OleCheck(deuxieme->Set_AfficheSurGraphique(f->Get_IDF(), WB_FALSE));
    // Opened twice because a refresh must replace the items: adding them again would give four on
    // the second pass.
    for (int fois = 0; fois < 2; ++fois) {
        emit f->PopupMenuGeneral->aboutToShow();
        ASSERT_TRUE(f->Marqueurdacquisition1->isEnabled());
        const QList<QAction*> items = f->Marqueurdacquisition1->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->text().toStdString(), "Départ");
        EXPECT_EQ(items[1]->text().toStdString(), "Arrivée");
        EXPECT_TRUE(items[0]->isChecked());
        EXPECT_FALSE(items[1]->isChecked());
    }
    // The item was unchecked, so the click shows the marker here; the other graph, where it was
    // never hidden, must still show it.
    f->Marqueurdacquisition1->actions()[1]->trigger();
    WordBool ici = WB_FALSE, ailleurs = WB_FALSE;
    OleCheck(deuxieme->AfficheSurGraphique(f->Get_IDF(), &ici));
    OleCheck(deuxieme->AfficheSurGraphique(autre->Get_IDF(), &ailleurs));
    EXPECT_NE(ici, WB_FALSE);
    EXPECT_NE(ailleurs, WB_FALSE);
    f->Marqueurdacquisition1->actions()[0]->trigger();
    ComPtr<IMarqueur> premier;
    OleCheck(m->Get_Marqueur(0, premier.Put()));
    OleCheck(premier->AfficheSurGraphique(f->Get_IDF(), &ici));
    EXPECT_EQ(ici, WB_FALSE);

    // Markers not shown by the configuration: the submenu is left as it is.
    ReglagesGraphe().MarqueurAcquisition = false;
    // Emptying the collection makes a refresh detectable: the submenu would drop to no item,
    // whereas the two old ones must remain.
    OleCheck(m->Vider());
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_EQ(f->Marqueurdacquisition1->actions().size(), 2);
}

// Orthonormal frame toggled by its item, its check mark read when the menu opens.
TEST_F(MenusGraphe, RepereOrthonorme) {
    TFrameGraphique2D* f = Frame(400, 300);
    // Ten units across and two upwards on a 400 by 300 frame are far from orthonormal, so the
    // scales compared at the end are equal only if the item really adjusts them.
    f->AffectePlage(0, 10, -1, 1, -1, 1, false, false);
    for (bool attendu : {true, false}) {
        f->Repreothonom1->trigger();
        EXPECT_EQ(f->FeuilleGraphique->GetRepereOrthonorme(), attendu);
        // The check mark is set wrong on purpose; opening the menu must correct it from the
        // graph's own state.
        f->Repreothonom1->setChecked(!attendu);
        emit f->PopupMenuGeneral->aboutToShow();
        EXPECT_EQ(f->Repreothonom1->isChecked(), attendu);
    }
    // Orthonormal: one unit takes as many pixels on both axes.
    f->Repreothonom1->trigger();
    TEnsembleAdaptation& a = *f->FeuilleGraphique->FAdaptation;
    // Distances are taken as absolute values because pixel rows grow downwards while ordinates
    // grow upwards. The tolerance of one pixel absorbs rounding to the pixel grid.
    const double px = std::abs(a.AbscisseReelToPixel(1) - a.AbscisseReelToPixel(0));
    const double py = std::abs(a.OrdonneeReelToPixel(1, true) - a.OrdonneeReelToPixel(0, true));
    EXPECT_NEAR(px, py, 1.0);
}

// "Retirer toutes les courbes" empties the graph and turns the secondary ordinate off.
TEST_F(MenusGraphe, RetirerToutesLesCourbes) {
    TFrameGraphique2D* f = Frame();
    Affiche(f, Courbe("A", {0, 1}, {0, 1}));
    ComPtr<ICourbe2D> b = Courbe("B", {0, 1}, {0, 1});
    f->AjouteAffichage(Texte(b), false, Texte(b), false, false, false);
    // Checks the premise: the right strip is open for the secondary ordinate, otherwise finding
    // its width at 0 after the removal would prove nothing.
    ASSERT_EQ(f->ImageFlickerDroite->width(), TFrameGraphique2D::LargeurCote());
    f->Vider1->trigger();
    // Starts at -1 so that a count left unwritten cannot pass for an empty graph.
    int32_t n = -1;
    OleCheck(affichages->NbAffichage(f->FeuilleGraphique->IDF(), &n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(f->FeuilleGraphique->FOrdonneeSecondaireActive);
    EXPECT_EQ(f->ImageFlickerDroite->width(), 0);
}

// "Afficher les courbes avec leurs abscisses" is offered only while the curves are shown against
// another abscissa; it brings each curve's own back and tells the program (notification 5).
TEST_F(MenusGraphe, CourbesAvecLeursAbscisses) {
    TFrameGraphique2D* f = Frame();
    // Two cases must leave the item disabled: an empty graph, then a curve shown against its own
    // abscissa.
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_FALSE(f->Afficherlescourbeavecleursabscisses1->isEnabled());
    ComPtr<ICourbe2D> a = Courbe("A", {0, 1, 2}, {0, 1, 4});
    ComPtr<ICourbe2D> t = Courbe("T", {0, 1, 2}, {10, 20, 30});
    Affiche(f, a);
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_FALSE(f->Afficherlescourbeavecleursabscisses1->isEnabled());
    f->AbscisseDifferente(Texte(t), false);
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_TRUE(f->Afficherlescourbeavecleursabscisses1->isEnabled());
    // Cleared after AbscisseDifferente, so that notifications from that change do not count
    // towards the single one expected from the item.
    callback->Recus.clear();
    f->Afficherlescourbeavecleursabscisses1->trigger();
    ComPtr<IAffichage> d;
    OleCheck(affichages->Get_AffichageGraphique(f->FeuilleGraphique->IDF(), 0, d.Put()));
    TGUID abscisse{};
    OleCheck(d->Get_IDFAbscisee(&abscisse));
    // A display that uses the curve's own abscissa carries the identifier of the curve itself, not
    // that of T any more.
    EXPECT_EQ(abscisse, Idf(a));
    EXPECT_EQ(Avis(5).size(), 1u);
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_FALSE(f->Afficherlescourbeavecleursabscisses1->isEnabled());
}

// "Nouvelle Fenêtre" asks the program through notification 35; "Mosaïque" (notification 36) is
// disabled with its hint in a program without the mosaic choice.
TEST_F(MenusGraphe, NouvelleFenetreEtMosaique) {
    // The flag is shared by the whole program, so it is saved and put back. It is false just while
    // the frame is built, and the item must stay disabled afterwards, even when the menu opens
    // with the former value restored.
    const bool choix = ChoixMosaiqueDisponible();
    ChoixMosaiqueDisponible() = false;
    TFrameGraphique2D* f = Frame();
    ChoixMosaiqueDisponible() = choix;
    callback->Recus.clear();
    f->NouvelleFentre1->trigger();
    ASSERT_EQ(callback->Recus.size(), 1u);
    const TAvertissement& a = callback->Recus[0];
    EXPECT_EQ(a.Type, 35);
    EXPECT_EQ(a.P1, 0);
    EXPECT_EQ(a.P2, 0);
    EXPECT_EQ(a.P3, "");

    EXPECT_FALSE(f->MosaqueUtilisateur1->isEnabled());
    EXPECT_EQ(f->MosaqueUtilisateur1->toolTip(), "Pas encore disponible dans cette version");
    // A QMenu does not show the tooltips of its actions by default, so the hint would stay unseen
    // without this property.
    EXPECT_TRUE(f->PopupMenuGeneral->toolTipsVisible());
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_FALSE(f->MosaqueUtilisateur1->isEnabled());
    callback->Recus.clear();
    // Even a direct trigger of the disabled item must send no notification.
    f->MosaqueUtilisateur1->trigger();
    EXPECT_TRUE(callback->Recus.empty());
}

// "Copier Une Sélection": a rectangle dragged on the plot area goes to the clipboard, then the
// plot area has its general menu again.
TEST_F(MenusGraphe, CopierUneSelection) {
    TFrameGraphique2D* f = Frame(400, 300);
    f->show();
    QClipboard* cb = QGuiApplication::clipboard();
    // Emptied first, so that the image read later can only come from this drag.
    cb->clear();
    f->CG_CopierUneSelection->trigger();
    // The item merely arms the tool; the rectangle is chosen by the mouse events that follow.
    ASSERT_TRUE(f->FeuilleGraphique->CopieGraphique()->Actif());
    TImageFlicker* c = f->ImageFlickerCentre;
    Souris(c, QEvent::MouseButtonPress, 10, 20, Qt::LeftButton);
    Souris(c, QEvent::MouseMove, 40, 50, Qt::LeftButton);
    Souris(c, QEvent::MouseMove, 70, 60, Qt::LeftButton);
    Souris(c, QEvent::MouseButtonRelease, 70, 60, Qt::NoButton);
    const QImage i = cb->image();
    // From (10, 20) to (70, 60): 70 - 10 = 60 wide and 60 - 20 = 40 high. The intermediate move to
    // (40, 50) must not fix the size.
    EXPECT_EQ(i.size(), QSize(60, 40));
    // The tool serves for one selection, then hands the pane back to its usual menu.
    EXPECT_FALSE(f->FeuilleGraphique->CopieGraphique()->Actif());
    EXPECT_EQ(c->PopupMenu, f->PopupMenuGeneral);
}

// Curves behind an overflow marker: each of the four submenus lists them all, and an item acts on
// its own curve.
TEST_F(MenusGraphe, MenuDeDepassement) {
    // The properties window's class left out (earlier tests may have registered it).
    const TClassesFichesDeCote sansProprietes{2};
    TFrameGraphique2D* f = Frame(400, 300);
    std::vector<ComPtr<ICourbe2D>> k;
    TTraceurCourbe* t = f->FeuilleGraphique->TraceurCourbe();
    std::vector<std::string> plus;
    const TListeEmplacementCourbe& l = t->ListeEmplacementCourbe();
    int xPlus = 0;
    // Adds long names until at least three curves stand behind the marker; the bound of 40 ends
    // the search if no marker ever appears, and the ASSERT_GE below then stops the test.
    for (int i = 0; i < 40 && plus.size() < 3; ++i) {
        k.push_back(Courbe("Longue_Courbe_" + std::to_string(i), {0, 1}, {0, double(i)}));
        Affiche(f, k.back());
        f->TraceCourbe();
        if (t->TracePrincipalePlus) {
            // The middle of the marker serves both to look up the curves behind it and, later, as
            // the point pressed.
            xPlus = (l.Xmin1Plus + l.Xmax1Plus) / 2;
            plus = l.RetrouvePlusPrincipale(xPlus);
        }
    }
    ASSERT_GE(plus.size(), 3u);
    Appui(f->ImageFlickerHaut, xPlus, 5);
    EXPECT_FALSE(f->PopupCourbeAuto);
    ASSERT_TRUE(f->PopupOrdPlusAuto);
    EXPECT_EQ(f->ListePlus, plus);
    EXPECT_EQ(f->ImageFlickerHaut->PopupMenu, f->PopupMenuOrdPlus);
    // Turns a curve's identifier into the name shown in the submenus, so their texts can be
    // compared in the order of the list behind the marker.
    const auto Nom = [&](const std::string& idf) {
        for (const auto& c : k)
            if (Texte(c) == idf) {
                std::string n;
                OleCheck(Variable(c, false)->Get_NomAvecIndex(&n));
                return n;
            }
        return std::string();
    };
    for (QMenu* s : {f->Retirer2, f->Calibrer2, f->Prop2, f->Passersurlautreordonnee2}) {
        SCOPED_TRACE(s->objectName().toStdString());
        const QList<QAction*> items = s->actions();
        ASSERT_EQ(static_cast<size_t>(items.size()), plus.size());
        for (size_t i = 0; i < plus.size(); ++i)
            EXPECT_EQ(items[int(i)]->text().toStdString(), Nom(plus[i]));
    }
    // Without the properties window, that submenu stays out of sight.
    EXPECT_FALSE(f->Prop2->menuAction()->isVisible());

    // The context popup opens the overflow menu.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(xPlus, 5),
                           f->ImageFlickerHaut->mapToGlobal(QPoint(xPlus, 5)));
    // The menu has to open without blocking: with a nested event loop, the next check would not
    // run until the menu was closed.
    QCoreApplication::sendEvent(f->ImageFlickerHaut, &menu);
    EXPECT_TRUE(f->PopupMenuOrdPlus->isVisible());
    // Closed before the next press is sent, as an open popup takes over the mouse.
    f->PopupMenuOrdPlus->hide();

    // The second curve alone is removed; then, behind the marker as it is drawn now, the second
    // one goes to the secondary ordinate.
    TGestionCourbes* g = f->FeuilleGraphique->GestionCourbes();
    const auto G = [](const std::string& t) { return TFctGuid::StringToGuidSecurise(t); };
    f->Retirer2->actions()[1]->trigger();
    EXPECT_FALSE(g->AffichageDe(G(plus[1])));
    EXPECT_TRUE(g->AffichageDe(G(plus[0])));
    // With one curve gone the names are laid out again, so the marker's position and the curves
    // behind it may differ; the new press refreshes ListePlus and the submenus before an index is
    // used again.
    f->TraceCourbe();
    ASSERT_TRUE(t->TracePrincipalePlus);
    xPlus = (l.Xmin1Plus + l.Xmax1Plus) / 2;
    Appui(f->ImageFlickerHaut, xPlus, 5);
    // Held as a separate vector, so that the indices below still name the curves listed at the
    // press even if the move fills ListePlus again.
    const std::vector<std::string> reste = f->ListePlus;
    ASSERT_GE(reste.size(), 2u);
    ASSERT_EQ(f->Passersurlautreordonnee2->actions().size(), static_cast<int>(reste.size()));
    f->Passersurlautreordonnee2->actions()[1]->trigger();
    EXPECT_FALSE(Principale(g->AffichageDe(G(reste[1]))));
    EXPECT_TRUE(Principale(g->AffichageDe(G(reste[0]))));
    // The curve moved to the other ordinate also becomes the selected one.
    EXPECT_EQ(g->fCourbeSelectionne, G(reste[1]));
}

// A press on the name band away from names and markers leaves both popups without automatic popup,
// and a context popup there opens none.
TEST_F(MenusGraphe, BandeDesNomsSansRien) {
    TFrameGraphique2D* f = Frame(400, 300);
    Affiche(f, Courbe("A", {0, 1}, {0, 1}));
    f->TraceCourbe();
    // With a single short name displayed, the right end of the band holds neither a name nor a
    // marker.
    const int x = f->ImageFlickerHaut->width() - 3;
    Appui(f->ImageFlickerHaut, x, 5);
    EXPECT_FALSE(f->PopupCourbeAuto);
    EXPECT_FALSE(f->PopupOrdPlusAuto);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(x, 5),
                           f->ImageFlickerHaut->mapToGlobal(QPoint(x, 5)));
    QCoreApplication::sendEvent(f->ImageFlickerHaut, &menu);
    EXPECT_FALSE(f->PopupMenuCourbe->isVisible());
    EXPECT_FALSE(f->PopupMenuOrdPlus->isVisible());
}

} // namespace
