// The graph's mouse tools driven through the plotting pane's real mouse handlers: the zoom with its
// range memory, the point cursor, the cross-hair, the selection of a range, and the tools' menus.
#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/loupe.h"
#include "app/graph/monhint.h"
#include "app/graph/pointeur.h"
#include "app/graph/reticule.h"
#include "app/graph/selection.h"
#include "app/graph/traceurgrille.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctaffichagetemps.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/constantes.h"
#include "tests/app/graph_environnement.h"
#include "tests/app/graph_souris.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <tuple>

namespace {

using OutilLoupe = OutilsGraphe;
using OutilPointeur = OutilsGraphe;
using OutilReticule = OutilsGraphe;
using OutilSelection = OutilsGraphe;
using MenusOutils = OutilsGraphe;

// ---------------------------------------------------------------- zoom

// Three zooms, then three "Loupe -": back to the start, latest first; a fourth changes nothing. The
// rectangle shows over a blue-tinted copy of the graph while it is dragged.
TEST_F(OutilLoupe, TroisLoupesEtRetours) {
    TFrameGraphique2D* f = Frame();
    Affiche(f, Courbe("A", {0, 5, 10}, {-10, 0, 10}));
    f->AffectePlage(0, 10, -10, 10, -1, 1, false, false);
    TLoupe* l = f->FeuilleGraphique->Loupe();
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_FALSE(f->L_LoupeMoins->isEnabled());
    f->L_Loupe->trigger();
    ASSERT_TRUE(l->Actif());
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuLoupe);

    // The tinted rectangle: inside it the screen shows the memorised graph with red and green lowered.
    Presse(f, 40, 40);
    Deplace(f, 120, 100);
    const QImage& memoire = f->ImageFlickerCentre->BitmapMemoire();
    const uint32_t avant = ::Pixel(memoire, 80, 70);
    const uint32_t r = (avant >> 16) & 0xFF, g = (avant >> 8) & 0xFF, b = avant & 0xFF;
    const uint32_t teinte = ((r > 20 ? r - 20 : 0) << 16) | ((g > 20 ? g - 20 : 0) << 8) | b;
    EXPECT_EQ(Ecran(f, 80, 70), teinte);
    EXPECT_EQ(Ecran(f, 200, 200), ::Pixel(memoire, 200, 200));
    EXPECT_FALSE(l->WhellOK());
    const double x40 = Echelles(f).AbscissePixelToReel(40);
    Relache(f, 120, 100);
    EXPECT_TRUE(l->WhellOK());

    std::vector<TPlage> pile{};
    TPlage p = Plage(f);
    EXPECT_NEAR(p.XMin, x40, 1e-9);
    EXPECT_TRUE(l->Actif());
    EXPECT_EQ(l->MemorisationLoupe.Nombre(), 1u);
    for (int i = 0; i < 2; ++i) {
        pile.push_back(Plage(f));
        Glisse(f, {30, 30}, {200, 150});
        EXPECT_EQ(l->MemorisationLoupe.Nombre(), 2u + i);
        EXPECT_NE(Plage(f).XMin, pile.back().XMin);
    }
    const TPlage apres3 = Plage(f);
    EXPECT_LT(apres3.XMax - apres3.XMin, 10.0 / 8);
    emit f->PopupMenuLoupe->aboutToShow();
    EXPECT_TRUE(f->L_LoupeMoins2->isEnabled());
    f->L_LoupeMoins2->trigger();
    EXPECT_EQ(l->MemorisationLoupe.Nombre(), 2u);
    ExpectPlage(Plage(f), pile[1]);
    // The general menu's "Loupe -", enabled at its opening.
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_TRUE(f->L_LoupeMoins->isEnabled());
    f->L_LoupeMoins->trigger();
    ExpectPlage(Plage(f), pile[0]);
    f->L_LoupeMoins->trigger();
    const TPlage debut = Plage(f);
    EXPECT_DOUBLE_EQ(debut.XMin, 0);
    EXPECT_DOUBLE_EQ(debut.XMax, 10);
    EXPECT_DOUBLE_EQ(debut.Y1Min, -10);
    EXPECT_DOUBLE_EQ(debut.Y1Max, 10);
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_FALSE(f->L_LoupeMoins->isEnabled());
    l->LoupeMoins(false);
    ExpectPlage(Plage(f), debut);
    emit f->PopupMenuLoupe->aboutToShow();
    EXPECT_FALSE(f->L_LoupeMoins2->isEnabled());
    f->L_Termine->trigger();
    EXPECT_FALSE(l->Actif());
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuGeneral);
}

// A reversed drag gives the same ranges; a zero-size drag changes nothing but is remembered, so one
// "Loupe -" undoes it; with the secondary ordinate off it stays off.
TEST_F(OutilLoupe, SensTailleNulleEtOrdonneeSecondaire) {
    TFrameGraphique2D* f = Frame();
    Affiche(f, Courbe("A", {0, 5, 10}, {-10, 0, 10}));
    f->AffectePlage(0, 10, -10, 10, -1, 1, false, false);
    TLoupe* l = f->FeuilleGraphique->Loupe();
    l->Execute(true);
    Glisse(f, {50, 40}, {150, 120});
    const TPlage direct = Plage(f);
    l->LoupeMoins(false);
    Glisse(f, {150, 120}, {50, 40});
    ExpectPlage(Plage(f), direct);
    EXPECT_FALSE(Plage(f).Y2);
    l->LoupeMoins(false);

    const TPlage avant = Plage(f);
    Glisse(f, {70, 70}, {70, 70});
    ExpectPlage(Plage(f), avant);
    EXPECT_TRUE(l->LoupeMoinsDispo());
    l->LoupeMoins(false);
    ExpectPlage(Plage(f), avant);
    EXPECT_FALSE(l->LoupeMoinsDispo());

    // The secondary ordinate on: its range follows the rectangle too.
    Affiche(f, Courbe("B", {0, 10}, {0, 100}), false);
    f->AffectePlage(0, 10, -10, 10, 0, 100, true, false);
    Glisse(f, {50, 40}, {150, 120});
    const TPlage y2 = Plage(f);
    EXPECT_TRUE(y2.Y2);
    EXPECT_LT(y2.Y2Max - y2.Y2Min, 100);
    // A new document empties the memory.
    f->Clear();
    EXPECT_FALSE(f->FeuilleGraphique->Loupe()->LoupeMoinsDispo());
}

// A drag started during an acquisition draws on the screen only (XOR), and is given up when the run
// ends before the release: no zoom, nothing remembered, the tool still on.
TEST_F(OutilLoupe, AcquisitionFinieAvantRelache) {
    TFrameGraphique2D* f = Frame();
    f->AffectePlage(0, 10, -10, 10, -1, 1, false, false);
    TLoupe* l = f->FeuilleGraphique->Loupe();
    l->Execute(true);
    const TPlage avant = Plage(f);
    ReglagesGraphe().AcquisitionEnCours = true;
    Presse(f, 40, 40);
    const QImage memoire = f->ImageFlickerCentre->BitmapMemoire().copy();
    Deplace(f, 120, 100);
    EXPECT_TRUE(l->DebutEnFast);
    EXPECT_FALSE(f->ImageFlickerCentre->DirectVide());
    EXPECT_EQ(f->ImageFlickerCentre->BitmapMemoire(), memoire);
    ReglagesGraphe().AcquisitionEnCours = false;
    Deplace(f, 130, 110);
    EXPECT_FALSE(l->PremierPointOk());
    Relache(f, 130, 110);
    ExpectPlage(Plage(f), avant);
    EXPECT_FALSE(l->LoupeMoinsDispo());
    EXPECT_TRUE(l->Actif());
}

// ---------------------------------------------------------------- pointer

class PointeurFixture : public OutilsGraphe {
protected:
    void SetUp() override {
        OutilsGraphe::SetUp();
        f = Frame(400, 300);
        c = Courbe("A", {0, 1, 2, 3, 4}, {1, 3, -2, 4, 2}, "", kSecondes, 0, kBleu);
        Affiche(f, c);
        f->AffectePlage(-0.5, 4.5, -5, 5, -1, 1, false, false);
        f->P_Pointeur->trigger();
        p = f->FeuilleGraphique->Pointeur();
    }
    TFrameGraphique2D* f = nullptr;
    ComPtr<ICourbe2D> c;
    TPointeur* p = nullptr;
};
using OutilPointeurDocument = PointeurFixture;

// The nearest column within 10 pixels wins, then the nearest row; circle and guide lines are drawn
// on the default layer at the point's pixels; beyond 10 pixels nothing is found.
TEST_F(OutilPointeurDocument, PointLePlusProcheEtDessin) {
    ASSERT_TRUE(p->Actif());
    const QPoint q = Point(f, 2, -2);
    Deplace(f, q.x() + 6, q.y() - 40);
    EXPECT_EQ(p->fPointEnCours, 2);
    EXPECT_EQ(p->x1ok, q.x());
    EXPECT_EQ(p->y1ok, q.y());
    EXPECT_TRUE(f->FeuilleGraphique->CourbeEnGras(Idf(c)));
    EXPECT_FALSE(p->HintX->isHidden());
    EXPECT_FALSE(p->HintY->isHidden());
    // Red circle of radius 5 around the point, dotted black guide line from the left edge.
    bool rouge = false;
    for (int d = 3; d <= 7; ++d) rouge = rouge || Ecran(f, q.x(), q.y() - d) == 0xFF0000;
    EXPECT_TRUE(rouge);
    const int gauche = static_cast<int>(std::lround(std::min(Min2(Echelles(f).Abscisse.Get()), Max2(Echelles(f).Abscisse.Get()))));
    EXPECT_EQ(Ecran(f, gauche + 6, q.y()), 0x000000u);
    // A point 11 pixels away by abscissa is not found.
    const double pas = Echelles(f).AbscisseReelToPixel(1) - Echelles(f).AbscisseReelToPixel(0);
    ASSERT_GT(pas, 25);
    Deplace(f, q.x() + 11, q.y());
    EXPECT_EQ(p->x1ok, -1);
    EXPECT_TRUE(p->HintX->isHidden());
    EXPECT_FALSE(f->FeuilleGraphique->CourbeEnGras(Idf(c)));
}

// Released within 4 pixels of the zero line: exactly 0; 5 pixels away: the value at the pointer; a
// release away from every point still writes into the point grabbed at the press; no wheel zoom
// while dragging.
TEST_F(OutilPointeurDocument, GlisserEtZero) {
    const int zero = Echelles(f).OrdonneeReelToPixel(0, true);
    struct Cas {
        int point, decalage;
        bool exact;
    } cas[] = {{1, 4, true}, {1, -4, true}, {3, 5, false}, {4, -5, false}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.decalage);
        const QPoint q = Point(f, k.point, Valeur(c, false, k.point));
        Presse(f, q.x(), q.y());
        Deplace(f, q.x() + 60, zero + k.decalage);
        EXPECT_FALSE(p->WhellOK());
        EXPECT_TRUE(f->FeuilleGraphique->WheelFenetreBloque());
        Relache(f, q.x() + 60, zero + k.decalage);
        const double v = Valeur(c, false, k.point);
        if (k.exact)
            EXPECT_EQ(v, 0.0);
        else
            EXPECT_DOUBLE_EQ(v, Echelles(f).OrdonneePixelToReel(zero + k.decalage, true));
        EXPECT_TRUE(p->WhellOK());
    }
    EXPECT_EQ(Valeur(c, false, 0), 1);
    EXPECT_EQ(Valeur(c, false, 2), -2);
}

// Labels: a time abscissa gives the full duration text; the Y label keeps to its rows at the top
// and the bottom of the frame.
TEST_F(OutilPointeurDocument, EtiquettesTempsEtLignes) {
    f->FeuilleGraphique->FAbscisseTemporel = true;
    const QPoint q = Point(f, 3, 4);
    Deplace(f, q.x(), q.y());
    EXPECT_EQ(p->HintX->Texte().toStdString(), TFctAffichageTemps::TempsEnComplet(3));
    EXPECT_EQ(p->HintX->y(), f->height() - 30);
    EXPECT_EQ(p->HintX->x(), q.x());
    EXPECT_EQ(p->HintY->x(), 5);
    f->AffectePlage(-0.5, 4.5, -10, 4.1, -1, 1, false, false);
    Deplace(f, Point(f, 3, 4).x(), 0);
    ASSERT_EQ(p->fPointEnCours, 3);
    EXPECT_EQ(p->HintY->y(), 20);
    f->AffectePlage(-0.5, 4.5, 0, 10, -1, 1, false, false);
    Deplace(f, Point(f, 2, -2).x() + 1, f->ImageFlickerCentre->height() - 1);
    ASSERT_EQ(p->fPointEnCours, 2);
    EXPECT_EQ(p->HintY->y(), f->height() - 35);
}

// A log abscissa labels X with its unit; a point on the secondary ordinate puts the Y label at the
// right edge.
TEST_F(OutilPointeur, LogEtOrdonneeSecondaire) {
    // The second, as the program's catalogue holds it.
    ComPtr<IUnite> u;
    OleCheck(unites->NouvelleUniteUser(u.Put()));
    OleCheck(u->Set_Symbole("s"));
    OleCheck(u->Set_IDF(TFctGuid::StringToGuidSecurise(kSecondes)));
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> c = Courbe("B", {1, 10, 100}, {1, 2, 3}, "", kSecondes);
    Affiche(f, c, false);
    f->FeuilleGraphique->SetAbscisseEchelleLog(true);
    f->FeuilleGraphique->FAbscisseTemporel = true;
    f->AffectePlage(0.5, 200, -5, 5, -5, 5, true, false);
    TPointeur* p = f->FeuilleGraphique->Pointeur();
    p->Execute(true);
    const QPoint q = Point(f, 10, 2, false);
    Deplace(f, q.x(), q.y());
    ASSERT_EQ(p->fPointEnCours, 1);
    EXPECT_FALSE(p->fOrdonneePrincipale);
    EXPECT_EQ(p->HintX->Texte().toStdString(), ValeurAvecUniteEnTexte(*edition.Get(), kSecondes, false, 10));
    EXPECT_EQ(p->HintY->x(), f->width() - p->HintY->width() - 5);
}

// A display showing a curve's X as its ordinate: the drag writes into X.
TEST_F(OutilPointeur, AffichageDeXContreXEcritDansX) {
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> c = Courbe("C", {1, 2, 3}, {10, 20, 30});
    ComPtr<IAffichage> a;
    OleCheck(affichages->PlaceCourbe(Idf(c), Idf(c), 7, f->Get_IDF() + "¤0", WB_TRUE, WB_FALSE, WB_TRUE, WB_FALSE,
                                     a.Put()));
    f->AffectePlage(0, 4, 0, 4, -1, 1, false, false);
    TPointeur* p = f->FeuilleGraphique->Pointeur();
    p->Execute(true);
    const QPoint q = Point(f, 2, 2);
    Presse(f, q.x(), q.y());
    const QPoint cible = Point(f, 2, 3);
    Deplace(f, cible.x(), cible.y());
    Relache(f, cible.x(), cible.y());
    EXPECT_NEAR(Valeur(c, true, 1), 3, 4.0 / f->ImageFlickerCentre->height());
    EXPECT_EQ(Valeur(c, false, 1), 20);
}

// Each move of the pointer or the cross-hair shows the graph with the tool's marks at the mouse only,
// the same as a trace of the whole pane gives: the marks of the move before are gone, from one
// curve's point to the other's, off every point, at the edges, after a redraw of the curves and in
// the cross-hair's relative mode.
TEST_F(OutilPointeur, DeplacementsCommeUnTraceEntier) {
    TFrameGraphique2D* f = Frame(400, 300);
    Affiche(f, Courbe("A", {0, 1, 2, 3, 4}, {1, 3, -2, 4, 2}, "", kSecondes, 0, kBleu));
    Affiche(f, Courbe("B", {0.5, 1.5, 2.5, 3.5}, {-4, 0, 2, -1}, "", kSecondes, 0, kBleu));
    f->AffectePlage(-0.5, 4.5, -5, 5, -1, 1, false, false);
    TImageFlicker& centre = *f->ImageFlickerCentre;
    const int w = centre.width(), h = centre.height();
    enum Etape { Deplacement, Redessin, Origine };
    struct Cas {
        Etape etape;
        double x, y; // curve coordinates, or pixels when pixels
        bool pixels;
    };
    const std::vector<Cas> cas{
        {Deplacement, 1, 3, false},     {Deplacement, 1.5, 0, false},   {Deplacement, 2, -2, false},
        {Deplacement, 2.02, -1, false}, {Deplacement, 0, 0, true},      {Deplacement, 3.5, -1, false},
        {Redessin, 0, 0, false},        {Deplacement, 3, 4, false},     {Deplacement, w - 1.0, h - 1.0, true},
        {Origine, 2.5, 2, false},       {Deplacement, 0.5, -4, false},  {Deplacement, 4, 2, false},
        {Deplacement, w / 2.0, 1, true}, {Deplacement, 2.5, 2, false},
    };
    for (int outil : {0, 1}) {
        SCOPED_TRACE(outil);
        TOutilsDeBase* o = outil == 0 ? static_cast<TOutilsDeBase*>(f->FeuilleGraphique->Pointeur())
                                      : static_cast<TOutilsDeBase*>(f->FeuilleGraphique->Reticule());
        o->Execute(true);
        // First with the whole pane traced at each move (the memory handed out forgets where the
        // last marks lay), then as the moves go.
        std::vector<QImage> entier(cas.size());
        for (bool suivi : {false, true}) {
            f->FeuilleGraphique->Reticule()->SetRelatif(false);
            for (size_t i = 0; i < cas.size(); ++i) {
                SCOPED_TRACE(i);
                const Cas& k = cas[i];
                const QPoint q = k.pixels ? QPoint(static_cast<int>(k.x), static_cast<int>(k.y)) : Point(f, k.x, k.y);
                if (k.etape == Redessin) {
                    f->FeuilleGraphique->TraceTotal();
                    continue;
                }
                if (!suivi) (void)centre.BitmapMemoire();
                if (k.etape == Origine) {
                    if (outil == 1) DoubleClic(f, q.x(), q.y());
                    continue;
                }
                Deplace(f, q.x(), q.y());
                if (!suivi) {
                    entier[i] = centre.ImageEcran();
                    continue;
                }
                EXPECT_EQ(centre.ImageEcran(), entier[i]);
                // The band of names (the linked curve's in bold) and the abscissa's band as a
                // redraw of the names with the axes gives them.
                const QImage haut = f->ImageFlickerHaut->ImageEcran(), bas = f->ImageFlickerBas->ImageEcran();
                f->FeuilleGraphique->TraceNomCourbe();
                EXPECT_EQ(f->ImageFlickerHaut->ImageEcran(), haut);
                EXPECT_EQ(f->ImageFlickerBas->ImageEcran(), bas);
            }
        }
        o->Execute(false);
    }
}

// Curves for the searches of the pointer and the cross-hair: dense columns, plateaus, a NaN tail and
// unsorted abscissas.
struct AbscissesEssai {
    std::vector<double> dense, sinus, plateau, yplateau, trou, ytrou, melange, ymelange;
    AbscissesEssai() : dense(3000), sinus(3000), trou(200, std::nan("")), ytrou(200, std::nan("")) {
        for (int i = 0; i < 3000; ++i) {
            dense[i] = i * 0.004;
            sinus[i] = std::sin(i * 0.01) * 4;
        }
        for (int i = 0; i < 60; ++i) {
            plateau.push_back(std::floor(i / 4.0));
            yplateau.push_back((i * 7) % 11 - 5);
            melange.push_back((i * 37) % 60 * 0.2);
            ymelange.push_back((i * 5) % 9 - 4);
        }
        for (int i = 0; i < 120; ++i) {
            trou[i] = i * 0.1;
            ytrou[i] = (i % 13) - 6;
        }
    }
};

// The ascending part of an abscissa array with only NaN after it, remembered per array; points
// written after that part are checked at the next look, a break of the order is seen, and Oublie
// makes the next look read the array again.
TEST_F(OutilPointeur, PartieTrieeDesAbscisses) {
    const double nan = std::nan("");
    struct Cas {
        std::vector<double> x;
        int32_t triee;
    } cas[] = {{{}, 0},
               {{nan, nan}, 0},
               {{1, 2, 2, 3}, 4},
               {{-3, 0, 5, nan, nan}, 3},
               {{1, 3, 2}, -1},
               {{1, nan, 2}, -1},
               {{3, 2, 1}, -1}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.x.size());
        TOrdreAbscisses o;
        EXPECT_EQ(o.PartieTriee(k.x.data(), static_cast<int32_t>(k.x.size())), k.triee);
    }
    TOrdreAbscisses o;
    std::vector<double> x{1, 2, nan, nan, nan};
    EXPECT_EQ(o.PartieTriee(x.data(), 5), 2);
    x[2] = 4;
    x[3] = 5;
    EXPECT_EQ(o.PartieTriee(x.data(), 5), 4);
    x[4] = 0;
    EXPECT_EQ(o.PartieTriee(x.data(), 5), -1);
    x[4] = 6;
    EXPECT_EQ(o.PartieTriee(x.data(), 5), -1); // known unsorted until forgotten
    o.Oublie();
    EXPECT_EQ(o.PartieTriee(x.data(), 5), 5);
}

// The point search bisects sorted abscissas and reads the others whole: either way it finds what
// a plain reading finds (nearest column within 10 pixels over all the curves, then nearest row,
// the first curve and point on a tie), on dense columns, a NaN tail, plateaus, a log axis and
// unsorted curves; and it follows the data once the curves are drawn again.
TEST_F(OutilPointeur, RechercheBisecteeCommeLectureEntiere) {
    using Valeurs = std::vector<double>;
    struct Jeu {
        const char* nom;
        std::vector<std::pair<Valeurs, Valeurs>> courbes;
        double xmin, xmax;
        bool log;
    };
    const AbscissesEssai k;
    const Valeurs &dense = k.dense, &sinus = k.sinus, &plateau = k.plateau, &yplateau = k.yplateau, &trou = k.trou,
                  &ytrou = k.ytrou, &melange = k.melange, &ymelange = k.ymelange;
    const Jeu jeux[] = {
        {"dense", {{dense, sinus}, {dense, Valeurs(sinus.rbegin(), sinus.rend())}}, 0, 12, false},
        {"trou", {{trou, ytrou}}, -1, 15, false},
        {"plateaux", {{plateau, yplateau}, {plateau, ymelange}}, -1, 16, false},
        {"deux", {{plateau, yplateau}, {trou, ytrou}}, -1, 16, false},
        {"melange", {{melange, ymelange}, {plateau, yplateau}}, -1, 13, false},
        {"log", {{Valeurs{-1, 0, 0.5, 1, 2, 4, 8}, Valeurs{1, 2, 3, 4, 5, 4, 3}}, {trou, ytrou}}, 0.1, 20, true},
    };
    for (const Jeu& jeu : jeux) {
        SCOPED_TRACE(jeu.nom);
        Jeu j = jeu;
        TFrameGraphique2D* f = Frame(400, 300);
        std::vector<ComPtr<ICourbe2D>> k;
        for (const auto& [x, y] : j.courbes) {
            k.push_back(Courbe("K" + std::to_string(k.size()), x, y));
            Affiche(f, k.back());
        }
        f->FeuilleGraphique->SetAbscisseEchelleLog(j.log);
        f->AffectePlage(j.xmin, j.xmax, -6, 6, -1, 1, false, false);
        TEnsembleAdaptation& a = Echelles(f);
        TPointeur* p = f->FeuilleGraphique->Pointeur();
        p->Execute(true);
        // A plain reading of every point.
        auto Lecture = [&](int X, int Y) {
            int64_t meilleur = 10;
            for (const auto& [x, y] : j.courbes)
                for (double v : x)
                    if (v == v) meilleur = std::min<int64_t>(meilleur, std::llabs(int64_t{X} - a.AbscisseReelToPixel(v)));
            std::pair<int, int> r{-1, -1};
            int64_t dy = 0;
            for (size_t c = 0; c < j.courbes.size(); ++c) {
                const auto& [x, y] = j.courbes[c];
                for (size_t i = 0; i < x.size(); ++i) {
                    if (x[i] != x[i] || y[i] != y[i]) continue;
                    if (std::llabs(int64_t{X} - a.AbscisseReelToPixel(x[i])) != meilleur) continue;
                    const int64_t d = std::llabs(int64_t{Y} - a.OrdonneeReelToPixel(y[i], true));
                    if (r.first >= 0 && d >= dy) continue;
                    r = {static_cast<int>(c), static_cast<int>(i)};
                    dy = d;
                }
            }
            return r;
        };
        auto Indice = [&](const TGUID& courbe, int point) {
            for (size_t c = 0; c < k.size(); ++c)
                if (Idf(k[c]) == courbe) return std::pair<int, int>{static_cast<int>(c), point};
            return std::pair<int, int>{-1, -1};
        };
        TOrdreAbscisses ordre;
        auto Recherche = [&](int X, int Y) {
            TGUID courbe{};
            bool propre = false, principale = false;
            ComPtr<ICourbe2D> vue;
            int point = -1;
            if (!RecherchePointProcheAbscisse(a, f->FeuilleGraphique->IDF(), X, 10, courbe, propre, principale, vue,
                                              point, Y, &ordre))
                return std::pair<int, int>{-1, -1};
            EXPECT_TRUE(propre);
            return Indice(courbe, point);
        };
        // Second round: the first curve's last point moved into the middle of its range, so that
        // its abscissas are no longer in order; the pointer sees it once the curves are drawn again.
        for (int tour = 0; tour < 2; ++tour) {
            SCOPED_TRACE(tour);
            int trouves = 0;
            const int largeur = f->ImageFlickerCentre->width(), hauteur = f->ImageFlickerCentre->height();
            for (int X = -15; X < largeur + 15; X += 3)
                for (int Y : {hauteur / 3, 0, hauteur / 2, hauteur - 1}) {
                    const std::pair<int, int> attendu = Lecture(X, Y);
                    ASSERT_EQ(Recherche(X, Y), attendu) << "X " << X << " Y " << Y;
                    if (X >= 0 && X < largeur) {
                        Deplace(f, X, Y);
                        const std::pair<int, int> pointe = p->x1ok == -1 ? std::pair<int, int>{-1, -1}
                                                                         : Indice(p->CourbeLieeGuid(), p->fPointEnCours);
                        ASSERT_EQ(pointe, attendu) << "X " << X << " Y " << Y;
                    }
                    trouves += attendu.first >= 0;
                }
            EXPECT_GT(trouves, 20);
            Valeurs& x0 = j.courbes[0].first;
            size_t dernier = x0.size() - 1;
            while (x0[dernier] != x0[dernier]) --dernier;
            x0[dernier] = x0[dernier / 2] + (x0[dernier / 2 + 1] - x0[dernier / 2]) / 2;
            OleCheck(Variable(k[0], true)->Set_Valeur(x0[dernier], static_cast<int32_t>(dernier)));
            f->FeuilleGraphique->TraceTotal();
            ordre.Oublie();
        }
    }
}

// ---------------------------------------------------------------- cross-hair

// True and shown values over the modes: free, linked, relative (double click sets the origin) and
// fixed, on the line y = 2x + 1, each within one pixel's resolution.
TEST_F(OutilReticule, ValeursSelonLeMode) {
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> c = Courbe("L", {0, 10}, {1, 21});
    Affiche(f, c);
    f->AffectePlage(0, 10, -5, 25, -1, 1, false, false);
    TReticule* r = f->FeuilleGraphique->Reticule();
    f->R_Reticule->trigger();
    ASSERT_TRUE(r->Actif());
    const double rx = 10.0 / f->ImageFlickerCentre->width(), ry = 30.0 / f->ImageFlickerCentre->height();
    const int X = 150, Y = 100;
    const double x = Echelles(f).AbscissePixelToReel(X);
    enum Mode { Libre, Lie, Relatif, Fixe, LieFixe };
    for (Mode m : {Libre, Lie, Relatif, Fixe, LieFixe}) {
        SCOPED_TRACE(m);
        r->Execute(false);
        r->Execute(true);
        EXPECT_FALSE(r->Relatif());
        EXPECT_FALSE(r->fixe);
        EXPECT_TRUE(r->CourbeLieeGuid().IsNull());
        // The sheet passes a move on only when the mouse has moved.
        Deplace(f, 10, 10);
        if (m == Lie || m == LieFixe) {
            emit f->PopupMenuReticule->aboutToShow();
            ASSERT_EQ(f->R_LieUneCourbe->actions().size(), 1);
            f->R_LieUneCourbe->actions()[0]->trigger();
            EXPECT_EQ(r->CourbeLieeGuid(), Idf(c));
        }
        if (m == Relatif) DoubleClic(f, 50, 200);
        if (m == Fixe || m == LieFixe) {
            Deplace(f, 60, 60);
            f->R_Fixe->trigger();
        }
        Deplace(f, X, Y);
        switch (m) {
        case Libre:
            EXPECT_NEAR(r->ValeurXVraie(), x, rx);
            EXPECT_NEAR(r->ValeurYVraie(), Echelles(f).OrdonneePixelToReel(Y, true), ry);
            break;
        case Lie:
        case LieFixe:
            EXPECT_NEAR(r->ValeurXVraie(), x, rx);
            EXPECT_NEAR(r->ValeurYVraie(), 2 * x + 1, ry);
            break;
        case Relatif:
            EXPECT_NEAR(r->ValeurXVraie(), x - Echelles(f).AbscissePixelToReel(50), rx);
            EXPECT_NEAR(r->ValeurYVraie(),
                        Echelles(f).OrdonneePixelToReel(Y, true) - Echelles(f).OrdonneePixelToReel(200, true), ry);
            EXPECT_TRUE(r->HintX->styleSheet().contains("#ffcccc"));
            break;
        case Fixe:
            EXPECT_NEAR(r->ValeurXVraie(), Echelles(f).AbscissePixelToReel(60), rx);
            EXPECT_NEAR(r->ValeurYVraie(), Echelles(f).OrdonneePixelToReel(60, true), ry);
            break;
        }
        const int32_t dp = f->FeuilleGraphique->TraceurGrille()->fDeltapowerX;
        EXPECT_DOUBLE_EQ(r->ValeurXAffiche(), r->ValeurXVraie() * std::pow(10.0, dp));
    }
    r->Execute(false);
    EXPECT_TRUE(r->HintX->isHidden());
    // Back to absolute mode: the labels take their light-blue look again.
    EXPECT_TRUE(r->HintX->styleSheet().contains("#b3d9ff"));
}

// Linked to a curve, the cross-hair reads the value on the segment from the curve's point nearest to
// the mouse column (the last of that column) to its neighbour towards the mouse: bisected on sorted
// abscissas, read whole otherwise, it gives what a plain reading gives on dense columns, a NaN tail,
// plateaus, unsorted abscissas and a log axis, and follows the data once the curves are drawn again.
TEST_F(OutilReticule, CourbeLieeBisecteeCommeLectureEntiere) {
    const double nan = std::nan("");
    using Valeurs = std::vector<double>;
    struct Jeu {
        const char* nom;
        Valeurs x, y;
        double xmin, xmax;
        bool log;
    };
    const AbscissesEssai k;
    const Valeurs &dense = k.dense, &sinus = k.sinus, &plateau = k.plateau, &yplateau = k.yplateau, &trou = k.trou,
                  &ytrou = k.ytrou, &melange = k.melange, &ymelange = k.ymelange;
    const Jeu jeux[] = {
        {"dense", dense, sinus, 0, 12, false},
        {"trou", trou, ytrou, -1, 15, false},
        {"plateaux", plateau, yplateau, -1, 16, false},
        {"melange", melange, ymelange, -1, 13, false},
        {"log", Valeurs{0.5, 1, 2, 4, 8, nan}, Valeurs{1, 2, 3, 4, 5, nan}, 0.1, 20, true},
    };
    for (const Jeu& jeu : jeux) {
        SCOPED_TRACE(jeu.nom);
        Jeu j = jeu;
        TFrameGraphique2D* f = Frame(400, 300);
        ComPtr<ICourbe2D> c = Courbe("L", j.x, j.y);
        Affiche(f, c);
        f->FeuilleGraphique->SetAbscisseEchelleLog(j.log);
        f->AffectePlage(j.xmin, j.xmax, -6, 6, -1, 1, false, false);
        TEnsembleAdaptation& a = Echelles(f);
        TReticule* r = f->FeuilleGraphique->Reticule();
        r->Execute(true);
        r->LieCourbe(c.Get());
        // A plain reading: the last point of the nearest column, its neighbour among the points before
        // the NaN tail, the value read on their segment at the mouse column (abscissa kept in range).
        struct Lu {
            int xa, ya, xb, yb;
            double x, y;
        };
        auto Lecture = [&](int X) {
            const int32_t n = static_cast<int32_t>(j.x.size());
            int32_t m = 0;
            while (m < n && j.x[m] == j.x[m]) ++m;
            int32_t k = 0;
            int64_t meilleur = INT64_MAX;
            double xmin = nan, xmax = nan;
            for (int32_t i = 0; i < m; ++i) {
                xmin = i == 0 ? j.x[i] : std::min(xmin, j.x[i]);
                xmax = i == 0 ? j.x[i] : std::max(xmax, j.x[i]);
                const int64_t d = std::llabs(int64_t{X} - a.AbscisseReelToPixel(j.x[i]));
                if (d <= meilleur) {
                    meilleur = d;
                    k = i;
                }
            }
            const int32_t v = k == 0 ? 1 : k == m - 1 ? m - 2 : a.AbscisseReelToPixel(j.x[k]) < X ? k + 1 : k - 1;
            Lu l{a.AbscisseReelToPixel(j.x[k]), a.OrdonneeReelToPixel(j.y[k], true),
                 a.AbscisseReelToPixel(j.x[v]), a.OrdonneeReelToPixel(j.y[v], true), 0, 0};
            l.x = std::clamp(a.AbscissePixelToReel(X), xmin, xmax);
            const int col = a.AbscisseReelToPixel(l.x);
            const double pente = l.xa == l.xb ? 0 : double(l.yb - l.ya) / double(l.xb - l.xa);
            const double origine = l.xa == l.xb ? double((int64_t{l.ya} + l.yb) / 2) : l.ya - l.xa * pente;
            l.y = a.OrdonneePixelToReel(static_cast<int>(Nint(pente * col + origine)), true);
            return l;
        };
        TOrdreAbscisses ordre;
        // Second round: the last point moved into the middle of the range, so that the abscissas are
        // no longer in order; the cross-hair sees it once the curves are drawn again.
        for (int tour = 0; tour < 2; ++tour) {
            SCOPED_TRACE(tour);
            ordre.Suit(f->FeuilleGraphique->NombreTraceCourbes);
            const int largeur = f->ImageFlickerCentre->width();
            for (int X = -15; X < largeur + 15; X += 3) {
                const Lu attendu = Lecture(X);
                Lu l{};
                bool secondaire = true;
                double y2 = 0;
                InterpolationCourbeLiee(a, f->FeuilleGraphique->IDF(), X, c.Get(), l.x, l.y, y2, secondaire, l.xa,
                                        l.ya, l.xb, l.yb, &ordre);
                ASSERT_FALSE(secondaire);
                ASSERT_EQ(std::tie(l.xa, l.ya, l.xb, l.yb), std::tie(attendu.xa, attendu.ya, attendu.xb, attendu.yb))
                    << "X " << X;
                ASSERT_EQ(l.x, attendu.x) << "X " << X;
                ASSERT_EQ(l.y, attendu.y) << "X " << X;
                if (X >= 0 && X < largeur) {
                    Deplace(f, X, 40 + X % 7);
                    ASSERT_EQ(r->FPosXreel, attendu.x) << "X " << X;
                    ASSERT_EQ(r->FPosYReel, attendu.y) << "X " << X;
                }
            }
            size_t dernier = j.x.size() - 1;
            while (j.x[dernier] != j.x[dernier]) --dernier;
            j.x[dernier] = j.x[dernier / 2] + (j.x[dernier / 2 + 1] - j.x[dernier / 2]) / 2;
            OleCheck(Variable(c, true)->Set_Valeur(j.x[dernier], static_cast<int32_t>(dernier)));
            f->FeuilleGraphique->TraceTotal();
        }
    }
}

// The secondary label is hidden with nothing on the secondary ordinate; near the top the left label
// moves down by 1.5 label heights; the linked-curve submenu is disabled without curve; a double click
// while inactive is not consumed.
TEST_F(OutilReticule, EtiquettesEtSousMenu) {
    TFrameGraphique2D* f = Frame(400, 300);
    TReticule* r = f->FeuilleGraphique->Reticule();
    EXPECT_FALSE(r->DoubleClick(10, 10));
    r->Execute(true);
    emit f->PopupMenuReticule->aboutToShow();
    EXPECT_FALSE(f->R_LieUneCourbe->menuAction()->isEnabled());
    EXPECT_TRUE(f->R_Libre->isChecked());
    f->R_Libre->trigger();
    Deplace(f, 100, 100);
    EXPECT_FALSE(r->HintY->isHidden());
    EXPECT_TRUE(r->HintYSecondaire->isHidden());
    EXPECT_EQ(r->HintY->y(), 100);
    Deplace(f, 100, 10);
    EXPECT_EQ(r->HintY->y(), 10 + static_cast<int>(std::lround(1.5 * r->HintY->height())));
    Affiche(f, Courbe("S", {0, 1}, {0, 1}), true);
    Affiche(f, Courbe("T", {0, 1}, {0, 1}), false);
    Deplace(f, 120, 120);
    EXPECT_FALSE(r->HintYSecondaire->isHidden());
    EXPECT_EQ(r->HintYSecondaire->x(), f->width() - r->HintYSecondaire->width() - 5);
    // The menu opened, the cross-hair stays where it was.
    emit f->PopupMenuReticule->aboutToShow();
    EXPECT_EQ(f->R_LieUneCourbe->actions().size(), 2);
    EXPECT_EQ(f->R_NouvelleOrigine->text().toStdString(), i18n::_("Nouvelle origine"));
    Deplace(f, 200, 200);
    EXPECT_EQ(r->XMemorise, 120);
    f->R_Relatif->trigger();
    emit f->PopupMenuReticule->aboutToShow();
    EXPECT_EQ(f->R_NouvelleOrigine->text().toStdString(), i18n::_("Origine initiale"));
    f->R_Absolue->trigger();
    EXPECT_FALSE(r->Relatif());
}

// "Mesurer abscisse et ordonnée" on a linked curve creates "MesureX1" and "MesureY1" with the curve's
// units, then "MesureX2"...; each measure is notified (39).
TEST_F(OutilReticule, Mesures) {
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> c = Courbe("U", {0, 10}, {0, 5}, "{0B40F490-1268-4841-8022-0945716C5EA8}", kSecondes);
    Affiche(f, c);
    f->AffectePlage(0, 10, 0, 10, -1, 1, false, false);
    TReticule* r = f->FeuilleGraphique->Reticule();
    r->Execute(true);
    r->LieCourbe(c.Get());
    Deplace(f, 200, 100);
    const size_t avis = Avis(39).size();
    f->R_MesureXY->trigger();
    ComPtr<IConstantes> k;
    OleCheck(edition->Constantes(k.Put()));
    int32_t ix = -1, iy = -1;
    OleCheck(k->IndexConstante("MesureX1", &ix));
    OleCheck(k->IndexConstante("MesureY1", &iy));
    ASSERT_GE(ix, 0);
    ASSERT_GE(iy, 0);
    double vx = 0, vy = 0;
    std::string ux, uy;
    OleCheck(k->ListeValeur(ix, &vx));
    OleCheck(k->ListeValeur(iy, &vy));
    OleCheck(k->Get_Unite(ix, &ux));
    OleCheck(k->Get_Unite(iy, &uy));
    EXPECT_NEAR(vx, r->ValeurXVraie(), 1e-9);
    EXPECT_NEAR(vy, vx / 2, 10.0 / f->ImageFlickerCentre->height());
    EXPECT_EQ(ux, kSecondes);
    EXPECT_EQ(uy, "{0B40F490-1268-4841-8022-0945716C5EA8}");
    EXPECT_GT(Avis(39).size(), avis);
    const size_t avis2 = Avis(39).size();
    f->R_MesureX->trigger();
    WordBool existe = WB_FALSE;
    OleCheck(k->Existe("MesureX2", &existe));
    EXPECT_NE(existe, WB_FALSE);
    OleCheck(k->Existe("MesureY2", &existe));
    EXPECT_EQ(existe, WB_FALSE);
    EXPECT_GT(Avis(39).size(), avis2);
}

// ---------------------------------------------------------------- tools during an acquisition

// The cross-hair, then the pointer, moved over a graph drawn point by point as a run draws it: after
// each move every point drawn so far still shows, the main window's run flag read or not (the tool's
// figure is shown either way), and the figure follows the mouse.
TEST_F(OutilsGraphe, OutilsPendantUneAcquisitionGardentLeTrace) {
    for (bool pointeur : {false, true})
        for (bool drapeau : {false, true}) {
            SCOPED_TRACE(std::string(pointeur ? "pointer" : "cross-hair") + (drapeau ? ", flag" : ""));
            TFrameGraphique2D* f = Frame(400, 300);
            ComPtr<ICourbe2D> c = Courbe(pointeur ? "P" : "R", {0}, {0}, "", kSecondes, 0, kBleu);
            Affiche(f, c);
            f->AffectePlage(0, 120, -10, 10, -1, 1, false, false);
            f->TraceTotal();
            f->FeuilleGraphique->Actualise();
            (pointeur ? f->P_Pointeur : f->R_Reticule)->trigger();
            ReglagesGraphe().AcquisitionEnCours = drapeau;
            auto y = [](int i) { return 8 * std::sin(i * 0.3); };
            int deplacements = 0;
            for (int i = 0; i < 120; ++i) {
                for (bool x : {true, false}) {
                    ComPtr<ICourbe1D> v = Variable(c, x);
                    OleCheck(v->Set_NbData(i + 1));
                    OleCheck(v->Set_Valeur(x ? i : y(i), i));
                }
                f->TraiterMessage(17, i, i == 0 ? 1 : 0, Texte(c));
                if (i % 15 != 14) continue;
                // The mouse near the last point but one, then each point drawn so far looked at.
                const QPoint q = Point(f, i - 1, y(i - 1) + 3);
                Deplace(f, q.x(), q.y());
                ++deplacements;
                const QImage e = f->ImageFlickerCentre->ImageEcran();
                int manques = 0;
                for (int j = 0; j <= i; ++j) {
                    const QPoint pj = Point(f, j, y(j));
                    manques += (Pixel(e, pj.x(), pj.y()) != 0x0000FFu);
                }
                EXPECT_EQ(manques, 0) << "after move " << deplacements;
                if (pointeur) {
                    EXPECT_EQ(f->FeuilleGraphique->Pointeur()->fPointEnCours, i - 1);
                } else {
                    EXPECT_EQ(f->FeuilleGraphique->Reticule()->PosXSurFlicker, q.x());
                    EXPECT_EQ(f->FeuilleGraphique->Reticule()->PosYSurFlicker, q.y());
                }
            }
            ReglagesGraphe().AcquisitionEnCours = false;
            (pointeur ? f->FeuilleGraphique->Pointeur() : static_cast<TOutilsDeBase*>(f->FeuilleGraphique->Reticule()))
                ->Execute(false);
        }
}

// ---------------------------------------------------------------- selection

// Clicks set the start, then the end; a third click away from both grabs nothing; a limit's line
// grabs within 4 pixels, not 5; the end dragged left of the start keeps its role; one notification
// 58 per move; "Totalité" clears both and the next click sets the start; the wheel is held.
TEST_F(OutilSelection, LimitesAuClic) {
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> c = Courbe("S", {0, 10}, {0, 10}, "", "", 0, kBleu);
    Affiche(f, c);
    f->AffectePlage(0, 10, 0, 10, -1, 1, false, false);
    TSelection* s = f->FeuilleGraphique->Selection();
    f->ActiveSelection(Texte(c), NaNGraphe(), NaNGraphe(), false);
    ASSERT_TRUE(f->SelectionActive());
    EXPECT_TRUE(f->FeuilleGraphique->WheelFenetreBloque());
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuSelection);
    auto Clic = [&](int x) {
        Presse(f, x, 100);
        Relache(f, x, 100);
    };
    Clic(100);
    EXPECT_DOUBLE_EQ(s->XLimiteDebutReel, Echelles(f).AbscissePixelToReel(100));
    EXPECT_TRUE(std::isnan(s->XLimiteFinReel));
    Clic(250);
    EXPECT_DOUBLE_EQ(s->XLimiteFinReel, Echelles(f).AbscissePixelToReel(250));
    const double debut = s->XLimiteDebutReel, fin = s->XLimiteFinReel;
    Clic(180);
    EXPECT_EQ(s->XLimiteDebutReel, debut);
    EXPECT_EQ(s->XLimiteFinReel, fin);
    // Red dotted lines across the plotting area at both limits.
    EXPECT_GT(Rouges(f, 100), f->ImageFlickerCentre->height() / 4);
    EXPECT_GT(Rouges(f, 250), f->ImageFlickerCentre->height() / 4);

    // 5 pixels from the end's line: nothing grabbed; 4 pixels from the start's: grabbed.
    Clic(255);
    EXPECT_EQ(s->XLimiteFinReel, fin);
    EXPECT_EQ(s->XLimiteDebutReel, debut);
    Presse(f, 96, 100);
    EXPECT_TRUE(s->XLimiteDebutAccroche);
    EXPECT_FALSE(s->XLimiteFinAccroche);
    Relache(f, 96, 100);
    EXPECT_FALSE(s->XLimiteDebutAccroche);
    EXPECT_DOUBLE_EQ(s->XLimiteDebutReel, Echelles(f).AbscissePixelToReel(96));
    const double debut2 = s->XLimiteDebutReel;
    Presse(f, 254, 100);
    EXPECT_TRUE(s->XLimiteFinAccroche);
    callback->Recus.clear();
    Deplace(f, 200, 100);
    Deplace(f, 60, 100);
    Relache(f, 60, 100);
    EXPECT_EQ(Avis(58).size(), 2u);
    EXPECT_DOUBLE_EQ(s->XLimiteFinReel, Echelles(f).AbscissePixelToReel(60));
    EXPECT_EQ(s->XLimiteDebutReel, debut2);
    EXPECT_GT(Rouges(f, 60), f->ImageFlickerCentre->height() / 4);
    EXPECT_GT(Rouges(f, 96), f->ImageFlickerCentre->height() / 4);

    f->S_Totalite->trigger();
    EXPECT_TRUE(std::isnan(s->XLimiteDebutReel));
    EXPECT_TRUE(std::isnan(s->XLimiteFinReel));
    EXPECT_TRUE(s->Actif());
    Clic(300);
    EXPECT_DOUBLE_EQ(s->XLimiteDebutReel, Echelles(f).AbscissePixelToReel(300));
    const double roue = Plage(f).XMax;
    QWheelEvent w(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f->ImageFlickerCentre, &w);
    EXPECT_EQ(Plage(f).XMax, roue);
    f->DesactiveSelection();
    EXPECT_TRUE(std::isnan(s->XLimiteDebutReel));
}

// The curve deleted while the tool is on: moves draw nothing, switching off keeps the limits; a
// text that is no GUID raises to the caller.
TEST_F(OutilSelection, CourbeSupprimeeEtMauvaisIdentifiant) {
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> c = Courbe("S", {0, 10}, {0, 10}, "", "", 0, kBleu);
    Affiche(f, c);
    f->AffectePlage(0, 10, 0, 10, -1, 1, false, false);
    TSelection* s = f->FeuilleGraphique->Selection();
    f->ActiveSelection(Texte(c), 2, 8, false);
    EXPECT_DOUBLE_EQ(s->XLimiteDebutReel, 2);
    int32_t i = -1;
    OleCheck(courbes->IndexIDF(Idf(c), &i));
    OleCheck(courbes->Supprime(i));
    callback->Recus.clear();
    Presse(f, 50, 50);
    Deplace(f, 80, 50);
    Relache(f, 80, 50);
    EXPECT_TRUE(Avis(58).empty());
    EXPECT_EQ(Rouges(f, 80), 0);
    f->DesactiveSelection();
    EXPECT_DOUBLE_EQ(s->XLimiteDebutReel, 2);
    EXPECT_DOUBLE_EQ(s->XLimiteFinReel, 8);
    EXPECT_THROW(f->ActiveSelection("pas un guid", 0, 1, false), std::exception);
}

// ---------------------------------------------------------------- menus

// Each tool's menu: its items in order, the tool it starts and ends; "Méthode des tangentes" stays
// disabled on a log abscissa.
TEST_F(MenusOutils, MenusDesOutils) {
    TFrameGraphique2D* f = Frame();
    EXPECT_EQ(Visibles(f->PopupMenuLoupe),
              (std::vector<std::string>{"MenuItem3", "-", "L_LoupeMoins2", "-", "L_Termine"}));
    EXPECT_EQ(Visibles(f->PopupMenuSelection), (std::vector<std::string>{"SELECTION1", "-", "S_Totalite"}));
    EXPECT_EQ(Visibles(f->PopupMenuPointeur), (std::vector<std::string>{"MenuItem5", "-", "P_Termine"}));
    EXPECT_EQ(Visibles(f->PopupMenuReticule),
              (std::vector<std::string>{"Rticule1", "-", "R_Libre", "R_LieUneCourbeItem", "-", "R_NouvelleOrigine",
                                        "R_Absolue", "R_Relatif", "R_Fixe", "-", "R_MesureX", "R_MesureY",
                                        "R_MesureXY", "-", "R_Termine"}));
    EXPECT_EQ(Visibles(f->PopupMenuFleche), (std::vector<std::string>{"FLECHE2", "-", "F_Couleur", "F_UnePointe",
                                                                      "F_DeuxPointes", "-", "F_Supprimer", "-",
                                                                      "F_Terminer"}));
    EXPECT_EQ(Visibles(f->PopupMenuDroite),
              (std::vector<std::string>{"MenuItem8", "-", "D_Couleur", "D_Equation", "D_AjoutConstante", "-",
                                        "D_Supprimer", "-", "D_Terminer"}));
    EXPECT_EQ(Visibles(f->PopupMenuCommentaire), (std::vector<std::string>{"Commentaire2", "-", "Cr_Propriete",
                                                                           "Cr_Supprimer", "-", "Cr_Terminer"}));
    EXPECT_EQ(Visibles(f->PopupMenuTangente), (std::vector<std::string>{"MenuItem1", "-", "T_Termine"}));
    EXPECT_EQ(Visibles(f->PopupMenuMethodeTangente),
              (std::vector<std::string>{"Mthodedestangentes2", "-", "M_Termine"}));
    TFeuilleGraphique& g = *f->FeuilleGraphique;
    struct Cas {
        QAction* marche;
        QAction* fin;
        TOutilsDeBase* outil;
        QMenu* menu;
    } cas[] = {{f->R_Reticule, f->R_Termine, g.Outil(0), f->PopupMenuReticule},
               {f->L_Loupe, f->L_Termine, g.Outil(1), f->PopupMenuLoupe},
               {f->P_Pointeur, f->P_Termine, g.Outil(11), f->PopupMenuPointeur},
               {f->T_Tangente, f->T_Termine, g.Outil(2), f->PopupMenuTangente},
               {f->F_Fleche, f->F_Terminer, g.Outil(7), f->PopupMenuFleche},
               {f->D_Droite, f->D_Terminer, g.Outil(7), f->PopupMenuDroite},
               {f->M_MethodeDesTangente, f->M_Termine, g.Outil(9), f->PopupMenuMethodeTangente}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.marche->objectName().toStdString());
        k.marche->trigger();
        EXPECT_TRUE(k.outil->Actif());
        EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, k.menu);
        k.fin->trigger();
        EXPECT_FALSE(k.outil->Actif());
        EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuGeneral);
    }
    g.SetAbscisseEchelleLog(true);
    emit f->PopupMenuGeneral->aboutToShow();
    EXPECT_FALSE(f->M_MethodeDesTangente->isEnabled());
}

// What the menus show when they open, over the graph's states: the active tool (whose menu the
// plotting pane then shows), zooms and calibrations remembered, orthonormal frame, curves against
// another abscissa, the cross-hair linked or free, an acquisition running.
TEST_F(MenusOutils, EtatsALOuverture) {
    ReglagesGraphe().MarqueurAcquisition = true;
    struct Etat {
        const char* nom;
        std::function<void(TFrameGraphique2D*, const ComPtr<ICourbe2D>&)> prepare;
        QMenu* TFrameGraphique2D::*menu;
        std::vector<std::string> actifs, coches;
    };
    const std::vector<std::string> libre{"R_Libre"};
    const Etat etats[] = {
        {"repos", [](TFrameGraphique2D*, const ComPtr<ICourbe2D>&) {}, &TFrameGraphique2D::PopupMenuGeneral,
         {"M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"loupe",
         [this](TFrameGraphique2D* f, const ComPtr<ICourbe2D>&) {
             f->L_Loupe->trigger();
             Glisse(f, {60, 60}, {160, 160});
         },
         &TFrameGraphique2D::PopupMenuLoupe, {"L_LoupeMoins", "L_LoupeMoins2", "M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"loupe finie",
         [this](TFrameGraphique2D* f, const ComPtr<ICourbe2D>&) {
             f->L_Loupe->trigger();
             Glisse(f, {60, 60}, {160, 160});
             f->L_LoupeMoins2->trigger();
             f->L_Termine->trigger();
         },
         &TFrameGraphique2D::PopupMenuGeneral, {"M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"calibrage",
         [](TFrameGraphique2D* f, const ComPtr<ICourbe2D>&) { f->CalibrageGlobal1->trigger(); },
         &TFrameGraphique2D::PopupMenuGeneral, {"AnnulerCalibrage1", "M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"orthonorme",
         [](TFrameGraphique2D* f, const ComPtr<ICourbe2D>&) { f->Repreothonom1->trigger(); },
         &TFrameGraphique2D::PopupMenuGeneral, {"M_MethodeDesTangente", "R_LieUneCourbe"}, {"Repreothonom1", "R_Libre"}},
        {"autre abscisse",
         [this](TFrameGraphique2D* f, const ComPtr<ICourbe2D>&) {
             f->AbscisseDifferente(Texte(Courbe("T", {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0})), false);
         },
         &TFrameGraphique2D::PopupMenuGeneral,
         {"AnnulerCalibrage1", "Afficherlescourbeavecleursabscisses1", "M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"reticule lie",
         [](TFrameGraphique2D* f, const ComPtr<ICourbe2D>& c) {
             f->R_Reticule->trigger();
             f->FeuilleGraphique->Reticule()->LieCourbe(c.Get());
         },
         &TFrameGraphique2D::PopupMenuReticule, {"M_MethodeDesTangente", "R_LieUneCourbe"}, {"R_LieUneCourbe"}},
        {"reticule libre",
         [](TFrameGraphique2D* f, const ComPtr<ICourbe2D>& c) {
             f->R_Reticule->trigger();
             f->FeuilleGraphique->Reticule()->LieCourbe(c.Get());
             f->R_Libre->trigger();
         },
         &TFrameGraphique2D::PopupMenuReticule, {"M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"pointeur", [](TFrameGraphique2D* f, const ComPtr<ICourbe2D>&) { f->P_Pointeur->trigger(); },
         &TFrameGraphique2D::PopupMenuPointeur, {"M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"selection",
         [](TFrameGraphique2D* f, const ComPtr<ICourbe2D>& c) {
             f->ActiveSelection(Texte(c), 1, 3, false);
         },
         &TFrameGraphique2D::PopupMenuSelection, {"M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
        {"acquisition",
         [this](TFrameGraphique2D* f, const ComPtr<ICourbe2D>&) {
             f->L_Loupe->trigger();
             Glisse(f, {60, 60}, {160, 160});
             ReglagesGraphe().AcquisitionEnCours = true;
         },
         &TFrameGraphique2D::PopupMenuLoupe, {"L_LoupeMoins", "L_LoupeMoins2", "M_MethodeDesTangente", "R_LieUneCourbe"}, libre},
    };
    for (const Etat& e : etats) {
        SCOPED_TRACE(e.nom);
        ReglagesGraphe().AcquisitionEnCours = false;
        frames.clear();
        TFrameGraphique2D* f = Frame(400, 300);
        ComPtr<ICourbe2D> c = Courbe("A", {0, 1, 2, 3, 4}, {1, 3, -2, 4, 2});
        Affiche(f, c);
        f->AffectePlage(-0.5, 4.5, -5, 5, -1, 1, false, false);
        e.prepare(f, c);
        EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->*e.menu);
        for (QMenu* m : {f->PopupMenuGeneral, f->PopupMenuLoupe, f->PopupMenuReticule}) emit m->aboutToShow();
        const std::pair<const char*, QAction*> suivis[] = {
            {"L_LoupeMoins", f->L_LoupeMoins},
            {"L_LoupeMoins2", f->L_LoupeMoins2},
            {"AnnulerCalibrage1", f->AnnulerCalibrage1},
            {"Afficherlescourbeavecleursabscisses1", f->Afficherlescourbeavecleursabscisses1},
            {"M_MethodeDesTangente", f->M_MethodeDesTangente},
            {"Marqueurdacquisition1", f->Marqueurdacquisition1->menuAction()},
            {"R_LieUneCourbe", f->R_LieUneCourbe->menuAction()},
            {"Repreothonom1", f->Repreothonom1},
            {"R_Libre", f->R_Libre}};
        std::vector<std::string> actifs, coches;
        for (const auto& [nom, a] : suivis) {
            if (a->isEnabled() && std::string(nom) != "Repreothonom1" && std::string(nom) != "R_Libre")
                actifs.push_back(nom);
            if (a->isChecked()) coches.push_back(nom);
        }
        EXPECT_EQ(actifs, e.actifs);
        EXPECT_EQ(coches, e.coches);
    }
    ReglagesGraphe() = TReglagesGraphe();
}

} // namespace
