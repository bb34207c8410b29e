// The graph's annotation tools on the real document and processing libraries: the tangent that
// becomes a curve with its constants, and the arrows and lines drawn, grabbed, dragged, recoloured,
// deleted and turned into constants.
#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/methodetangente.h"
#include "app/graph/monhint.h"
#include "app/graph/fichecommentaire.h"
#include "app/graph/fichelettregrecque.h"
#include "app/graph/tangente.h"
#include "app/graph/traceurcommentaire.h"
#include "app/graph/traceurfleche.h"
#include "app/main/questionneur.h"
#include "app/widgets/dialoguepolice.h"
#include "app/widgets/fichechoixcouleur.h"
#include "shared/arrondie.h"
#include "shared/commentaires.h"
#include "shared/constantes.h"
#include "shared/traitementcourbes.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/runtime.h"
#include "shared/unites.h"
#include "app/widgets/couleurs.h"
#include "tests/app/graph_souris.h"
#include "tests/unites_essai.h"

#include <QApplication>
#include <QFontDialog>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include <array>
#include <cmath>

namespace {

class Annotations : public OutilsGraphe {
protected:
    void SetUp() override {
        OutilsGraphe::SetUp();
        OleCheck(edition->Constantes(constantes.Put()));
        OleCheck(edition->Fleches(fleches.Put()));
        // The units the values are written in (the program reads them from its catalogue).
        AjouteUnitesUtilisateur(*unites, {{"{00000000-0000-0000-0000-000000000000}", ""}, {kSecondes, "s"}}, true);
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Messages.push_back(texte);
            return 1;
        });
    }
    void TearDown() override {
        TQuestionneur::InstalleRepondeur(nullptr);
        constantes = nullptr;
        fleches = nullptr;
        OutilsGraphe::TearDown();
    }
    int32_t NbCourbes() const {
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        return n;
    }
    ComPtr<ICourbe2D> DerniereCourbe() const {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->Get_Courbe(NbCourbes() - 1, c.Put()));
        return c;
    }
    static std::string Nom(const ComPtr<ICourbe1D>& v) {
        std::string n;
        OleCheck(v->Get_Nom(&n));
        return n;
    }
    // Value of the constant of that name, NaN when none.
    double Constante(const std::string& nom) const {
        double v = 0;
        OleCheck(constantes->Get_ValeurParNom(nom, &v));
        return v;
    }
    int32_t NbFleches() const {
        int32_t n = 0;
        OleCheck(fleches->Get_NbElement(&n));
        return n;
    }
    ComPtr<IFleche> Fleche(int32_t i) const {
        ComPtr<IFleche> f;
        OleCheck(fleches->Get_Fleche(i, f.Put()));
        return f;
    }
    // An element of the graph with its ends in curve units.
    ComPtr<IFleche> NouvelleFleche(TFrameGraphique2D* f, bool droite, double x1, double y1, double x2, double y2) {
        int32_t i = -1;
        OleCheck(fleches->Ajoute(&i));
        ComPtr<IFleche> r = Fleche(i);
        OleCheck(r->Set_Droite(ToWordBool(droite)));
        OleCheck(r->Set_IDFGraphique(f->FeuilleGraphique->IDF()));
        OleCheck(r->Set_X1(x1));
        OleCheck(r->Set_Y1(y1));
        OleCheck(r->Set_X2(x2));
        OleCheck(r->Set_Y2(y2));
        return r;
    }
    static std::string Notation(double v) {
        std::string t;
        OleCheck(ArrondieGraphe()->Notation(v, &t));
        return t;
    }

    ComPtr<IConstantes> constantes;
    ComPtr<IFleches> fleches;
    std::vector<std::string> Messages;
};

using Tangente = Annotations;
using Fleches = Annotations;

// ---------------------------------------------------------------- tangent

// A curve of two points: the tangent at either point is the chord, drawn in red across the pane.
// Away from every point no tangent is shown and a click creates nothing and asks nothing.
TEST_F(Tangente, CordeEtClicSansTangente) {
    TFrameGraphique2D* f = Frame();
    Affiche(f, Courbe("A", {0, 2}, {1, 5}, "", "", 0, kBleu));
    f->AffectePlage(-1, 3, -2, 8, -1, 1, false, false);
    f->T_Tangente->trigger();
    TTangente* t = f->FeuilleGraphique->Tangente();
    ASSERT_TRUE(t->Actif());
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuTangente);
    for (double x : {0.0, 2.0}) {
        const QPoint q = Point(f, x, x == 0 ? 1 : 5);
        Deplace(f, q.x() + 3, q.y() - 2);
        ASSERT_TRUE(t->TangenteValide) << x;
        EXPECT_DOUBLE_EQ(t->Ampli, 2) << x;
        EXPECT_DOUBLE_EQ(t->Offset, 1) << x;
        // The line crosses the whole pane: red at both edges on its rows.
        for (int col : {2, f->ImageFlickerCentre->width() - 3}) {
            const int ligne = Echelles(f).OrdonneeReelToPixel(2 * Echelles(f).AbscissePixelToReel(col) + 1, true);
            bool rouge = false;
            for (int d = -1; d <= 1; ++d) rouge = rouge || Ecran(f, col, ligne + d) == 0xFF0000u;
            EXPECT_TRUE(rouge) << x << " " << col;
        }
    }
    const int32_t avant = NbCourbes();
    callback->Recus.clear();
    Deplace(f, 5, 5);
    EXPECT_FALSE(t->TangenteValide);
    EXPECT_EQ(Rouges(f, 2), 0);
    Presse(f, 5, 5);
    Relache(f, 5, 5);
    EXPECT_EQ(NbCourbes(), avant);
    EXPECT_TRUE(callback->Questions.empty());
    EXPECT_TRUE(Avis(48).empty());
    f->T_Termine->trigger();
    EXPECT_FALSE(t->Actif());
}

// On a display against the curve named t, a click where the tangent is known (slope 1, intercept
// -0.5) creates "Tangente de ..." computed over t with a formula written with "." under a comma
// locale, placed by notification 48, then notification 2 and the constants' question; yes adds a_1
// and b_1, a second tangent a_2 and b_2.
TEST_F(Tangente, CourbeFormuleEtConstantes) {
    const char ancien = PiroxSeparateurDecimal();
    PiroxSetSeparateurDecimal(',');
    TFrameGraphique2D* f = Frame();
    const std::vector<double> ts = {0, 1, 2, 3, 4};
    std::vector<double> u;
    for (double x : ts) u.push_back(x * x / 4 + 0.5);
    ComPtr<ICourbe2D> temps = Courbe("t", {0, 1, 2, 3, 4}, ts, "", kSecondes);
    ComPtr<ICourbe2D> cu = Courbe("U", ts, u, "", kSecondes, 0, kBleu);
    ComPtr<IAffichage> a = Affiche(f, cu);
    OleCheck(a->Set_IDFAbscisee(Idf(temps)));
    OleCheck(a->Set_IDFAbscisee_IsY(WB_TRUE));
    f->AffectePlage(-1, 5, -2, 6, -1, 1, false, false);
    f->T_Tangente->trigger();
    callback->Reponse = 6;

    for (int essai = 1; essai <= 2; ++essai) {
        callback->Recus.clear();
        callback->Questions.clear();
        const int32_t avant = NbCourbes();
        const QPoint q = Point(f, 2, 1.5);
        Deplace(f, q.x() + 1, q.y() + 1);
        ASSERT_TRUE(f->FeuilleGraphique->Tangente()->TangenteValide);
        Presse(f, q.x() + 1, q.y() + 1);
        Relache(f, q.x() + 1, q.y() + 1);
        ASSERT_EQ(NbCourbes(), avant + 1);
        ComPtr<ICourbe2D> n = DerniereCourbe();
        EXPECT_EQ(Nom(Variable(n, false)).rfind("Tangente de ", 0), 0u) << Nom(Variable(n, false));
        EXPECT_EQ(Nom(Variable(n, true)), "tU");
        std::string eq, unite;
        OleCheck(n->Get_EquationY(&eq));
        EXPECT_EQ(eq, "-0.5+(1*X)");
        OleCheck(Variable(n, true)->Get_Unite(&unite));
        EXPECT_EQ(unite, kSecondes);
        // Over the abscissa the graph shows (-1 to 5), of the class the automatic scale leaves out.
        for (const bool abscisse : {true, false}) {
            int32_t nb = 0;
            OleCheck(Variable(n, abscisse)->Get_NbData(&nb));
            ASSERT_EQ(nb, 2);
        }
        const double bouts[2] = {-1, 5};
        for (int i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(Valeur(n, true, i), bouts[i]);
            EXPECT_DOUBLE_EQ(Valeur(n, false, i), bouts[i] - 0.5);
        }
        TGUID classe{};
        OleCheck(n->Get_ClassDeCourbe(&classe));
        EXPECT_EQ(classe, kClasseTangente);
        const std::vector<TAvertissement> p = Avis(48);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].P1, 7);
        EXPECT_EQ(p[0].P2, 1);
        EXPECT_EQ(p[0].P3, Texte(n) + "\r\n" + Texte(n) + "\r\n" + f->Get_IDF() + "¤0\r\n");
        EXPECT_EQ(Avis(2).size(), 1u);
        ASSERT_EQ(callback->Questions.size(), 1u);
        EXPECT_NE(callback->Questions[0].find("La tangente a pour équation y = ax+b :"), std::string::npos);
        EXPECT_DOUBLE_EQ(Constante("a_" + std::to_string(essai)), 1);
        EXPECT_DOUBLE_EQ(Constante("b_" + std::to_string(essai)), -0.5);
        // The new curve is shown on this graph.
        TGUID d{};
        OleCheck(affichages->RechercherAffichage(f->FeuilleGraphique->IDF(), Idf(n), &d));
        EXPECT_FALSE(d.IsNull());
    }
    PiroxSetSeparateurDecimal(ancien);
}

// A tangent at the steepest point of a recorded sine: the automatic scale is the same with it as
// without it, and it spans the abscissa the graph shows.
TEST_F(Tangente, EchelleAutomatiqueInchangee) {
    TFrameGraphique2D* f = Frame();
    std::vector<double> ts, u;
    for (int i = 0; i < 200; ++i) {
        ts.push_back(i * 1e-3);
        u.push_back(5 * std::sin(2 * 3.141592653589793 * 10 * i * 1e-3));
    }
    Affiche(f, Courbe("U", ts, u, "", kSecondes, 0, kBleu));
    TFeuilleGraphique& g = *f->FeuilleGraphique;
    f->CalibrageGlobal1->trigger();
    const double x0 = g.MinAbscisse(), x1 = g.MaxAbscisse(), y0 = g.MinOrdonneePrincipale(),
                 y1 = g.MaxOrdonneePrincipale();
    f->T_Tangente->trigger();
    callback->Reponse = 7;
    // Point 100 crosses zero with a slope of 2 pi 10 5 V/s, far beyond the scale across the record.
    const QPoint q = Point(f, ts[100], u[100]);
    Deplace(f, q.x(), q.y());
    ASSERT_TRUE(g.Tangente()->TangenteValide);
    const int32_t avant = NbCourbes();
    Presse(f, q.x(), q.y());
    Relache(f, q.x(), q.y());
    f->T_Termine->trigger();
    ASSERT_EQ(NbCourbes(), avant + 1);
    ComPtr<ICourbe2D> n = DerniereCourbe();
    EXPECT_DOUBLE_EQ(Valeur(n, true, 0), x0);
    EXPECT_DOUBLE_EQ(Valeur(n, true, 1), x1);
    EXPECT_GT(std::abs(Valeur(n, false, 0)), y1);
    EXPECT_DOUBLE_EQ(g.MinOrdonneePrincipale(), y0);
    EXPECT_DOUBLE_EQ(g.MaxOrdonneePrincipale(), y1);
    f->CalibrageGlobal1->trigger();
    EXPECT_DOUBLE_EQ(g.MinAbscisse(), x0);
    EXPECT_DOUBLE_EQ(g.MaxAbscisse(), x1);
    EXPECT_DOUBLE_EQ(g.MinOrdonneePrincipale(), y0);
    EXPECT_DOUBLE_EQ(g.MaxOrdonneePrincipale(), y1);
}

// With a logarithmic abscissa the tangent is y = a*log(x)+b: its formula and question say so.
TEST_F(Tangente, AbscisseLogarithmique) {
    TFrameGraphique2D* f = Frame();
    Affiche(f, Courbe("L", {1, 10, 100, 1000}, {0, 2, 4, 6}, "", "", 0, kBleu));
    f->FeuilleGraphique->SetAbscisseEchelleLog(true);
    f->AffectePlage(0.5, 2000, -1, 7, -1, 1, false, false);
    f->T_Tangente->trigger();
    callback->Reponse = 7;
    const QPoint q = Point(f, 100, 4);
    Deplace(f, q.x(), q.y());
    ASSERT_TRUE(f->FeuilleGraphique->Tangente()->TangenteValide);
    EXPECT_NEAR(f->FeuilleGraphique->Tangente()->Ampli, 2, 1e-12);
    EXPECT_NEAR(f->FeuilleGraphique->Tangente()->Offset, 0, 1e-12);
    Presse(f, q.x(), q.y());
    ComPtr<ICourbe2D> n = DerniereCourbe();
    std::string eq;
    OleCheck(n->Get_EquationY(&eq));
    EXPECT_NE(eq.find("*log(X))"), std::string::npos) << eq;
    ASSERT_EQ(callback->Questions.size(), 1u);
    EXPECT_NE(callback->Questions[0].find("y = a*log(x)+b"), std::string::npos);
    // Answered no: no constant.
    EXPECT_TRUE(std::isnan(Constante("a_1")));
}

// An abscissa whose name the document takes but a formula cannot ("t%"): no curve, no question, and
// the user is told which name.
TEST_F(Tangente, NomInutilisableDansUneFormule) {
    TFrameGraphique2D* f = Frame();
    const std::vector<double> ts = {0, 1, 2, 3, 4};
    ComPtr<ICourbe2D> temps = Courbe("t%", {0, 1, 2, 3, 4}, ts);
    ComPtr<ICourbe2D> cu = Courbe("U", ts, {0, 1, 4, 9, 16}, "", "", 0, kBleu);
    ComPtr<IAffichage> a = Affiche(f, cu);
    OleCheck(a->Set_IDFAbscisee(Idf(temps)));
    OleCheck(a->Set_IDFAbscisee_IsY(WB_TRUE));
    f->AffectePlage(-1, 5, -2, 17, -1, 1, false, false);
    f->T_Tangente->trigger();
    const QPoint q = Point(f, 2, 4);
    Deplace(f, q.x(), q.y());
    ASSERT_TRUE(f->FeuilleGraphique->Tangente()->TangenteValide);
    const int32_t avant = NbCourbes();
    callback->Recus.clear();
    Presse(f, q.x(), q.y());
    EXPECT_EQ(NbCourbes(), avant);
    EXPECT_TRUE(callback->Questions.empty());
    EXPECT_TRUE(Avis(48).empty());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("« t% »"), std::string::npos) << Messages[0];
}

// ---------------------------------------------------------------- arrows and lines

class FlechesGraphe : public Annotations {
protected:
    void SetUp() override {
        Annotations::SetUp();
        f = Frame(400, 300);
        Affiche(f, Courbe("A", {0, 10}, {0, 10}, "", "", 0, kBleu));
        f->AffectePlage(0, 10, 0, 10, -1, 1, false, false);
        outil = f->FeuilleGraphique->TraceurFleche();
    }
    TGUID Graphe() const { return f->FeuilleGraphique->IDF(); }
    TFrameGraphique2D* f = nullptr;
    TTraceurFleche* outil = nullptr;
};
using FlechesDessin = FlechesGraphe;

// "Créer Flèche" then a drag draws an arrow of the graph in the document's colour, its ends in curve
// units following a zoom; "Créer Droite" makes a line; ends closer than 11 pixels draw nothing.
TEST_F(FlechesDessin, CreationZoomEtTropCourte) {
    f->F_Fleche->trigger();
    ASSERT_TRUE(outil->Actif());
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuFleche);
    Glisse(f, {100, 150}, {220, 150});
    ASSERT_EQ(NbFleches(), 1);
    ComPtr<IFleche> a = Fleche(0);
    TGUID g{};
    OleCheck(a->Get_IDFGraphique(&g));
    EXPECT_EQ(g, Graphe());
    TColor couleur = 0;
    OleCheck(a->Get_Couleur(&couleur));
    EXPECT_EQ(couleur, 5517840u);
    WordBool droite = WB_TRUE;
    OleCheck(a->Get_Droite(&droite));
    EXPECT_EQ(droite, WB_FALSE);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    OleCheck(a->Get_X1(&x1));
    OleCheck(a->Get_Y1(&y1));
    OleCheck(a->Get_X2(&x2));
    OleCheck(a->Get_Y2(&y2));
    EXPECT_DOUBLE_EQ(x1, Echelles(f).AbscissePixelToReel(100));
    EXPECT_DOUBLE_EQ(y1, Echelles(f).OrdonneePixelToReel(150, true));
    EXPECT_DOUBLE_EQ(x2, Echelles(f).AbscissePixelToReel(220));
    EXPECT_DOUBLE_EQ(y2, y1);
    const uint32_t pixel = CouleurVersPixel(5517840u);
    EXPECT_EQ(Ecran(f, 150, 150), pixel);
    // The stored thickness is left as it was.
    int32_t e = -1;
    OleCheck(a->Get_Epaisseur(&e));
    EXPECT_EQ(e, 0);

    // A zoom moves the arrow with the curves.
    f->AffectePlage(x1 - (x2 - x1), x2 + (x2 - x1), y1 - 5, y1 + 5, -1, 1, false, false);
    const QPoint m = Point(f, (x1 + x2) / 2, y1);
    EXPECT_EQ(Ecran(f, m.x(), m.y()), pixel);
    EXPECT_NE(Ecran(f, 150, 150 + 30), pixel);
    f->AffectePlage(0, 10, 0, 10, -1, 1, false, false);

    // A line of the same tool, then an arrow whose ends are 10 pixels apart: not drawn.
    f->F_Terminer->trigger();
    f->D_Droite->trigger();
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuDroite);
    Glisse(f, {100, 250}, {130, 250});
    ASSERT_EQ(NbFleches(), 2);
    OleCheck(Fleche(1)->Get_Droite(&droite));
    EXPECT_NE(droite, WB_FALSE);
    // The whole line is drawn across the pane, thin, beside its defining segment.
    EXPECT_EQ(Ecran(f, 5, 250), pixel);
    EXPECT_EQ(Ecran(f, f->ImageFlickerCentre->width() - 3, 250), pixel);
    f->D_Terminer->trigger();
    NouvelleFleche(f, false, Echelles(f).AbscissePixelToReel(300), Echelles(f).OrdonneePixelToReel(50, true),
                   Echelles(f).AbscissePixelToReel(306), Echelles(f).OrdonneePixelToReel(54, true));
    f->FeuilleGraphique->TraceTotal();
    f->FeuilleGraphique->Actualise();
    for (int x = 298; x <= 308; ++x)
        for (int y = 48; y <= 56; ++y) EXPECT_NE(Ecran(f, x, y), pixel) << x << " " << y;
}

// Ends grab within 15 pixels (the nearer wins), the body within 20 pixels of the segment.
TEST_F(FlechesDessin, PriseDesBoutsEtDuCorps) {
    NouvelleFleche(f, false, Echelles(f).AbscissePixelToReel(100), Echelles(f).OrdonneePixelToReel(150, true),
                   Echelles(f).AbscissePixelToReel(200), Echelles(f).OrdonneePixelToReel(150, true));
    struct Cas {
        int x, y, attendu;
    } cas[] = {{100, 150, 1}, {114, 150, 1}, {86, 150, 1}, {85, 150, 0}, {115, 150, 0}, {186, 150, 2},
               {214, 150, 2}, {150, 169, 0}, {150, 131, 0}, {150, 170, -1}, {80, 150, -1}, {220, 150, -1},
               {150, 150, 0}};
    for (const Cas& c : cas) {
        EXPECT_EQ(outil->AutourPoint(c.x, c.y, Graphe()), c.attendu) << c.x << "," << c.y;
        EXPECT_EQ(outil->Selection().IsNull(), c.attendu < 0) << c.x << "," << c.y;
    }
    // Another graph's identifier finds nothing.
    EXPECT_EQ(outil->AutourPoint(100, 150, CreeGuid()), -1);
}

// Dragging an end or the body moves it; an end brought nearer than 20 pixels is put back at 20
// pixels along the arrow.
TEST_F(FlechesDessin, GlisserBoutsEtCorps) {
    ComPtr<IFleche> a = NouvelleFleche(f, false, Echelles(f).AbscissePixelToReel(100),
                                       Echelles(f).OrdonneePixelToReel(150, true),
                                       Echelles(f).AbscissePixelToReel(200), Echelles(f).OrdonneePixelToReel(150, true));
    auto Bouts = [&] {
        double x1, y1, x2, y2;
        OleCheck(a->Get_X1(&x1));
        OleCheck(a->Get_Y1(&y1));
        OleCheck(a->Get_X2(&x2));
        OleCheck(a->Get_Y2(&y2));
        return std::array<int, 4>{Echelles(f).AbscisseReelToPixel(x1), Echelles(f).OrdonneeReelToPixel(y1, true),
                                  Echelles(f).AbscisseReelToPixel(x2), Echelles(f).OrdonneeReelToPixel(y2, true)};
    };
    f->F_Fleche->trigger();
    Glisse(f, {200, 150}, {200, 100});
    EXPECT_EQ(Bouts(), (std::array<int, 4>{100, 150, 200, 100}));
    Glisse(f, {150, 125}, {160, 135});
    EXPECT_EQ(Bouts(), (std::array<int, 4>{110, 160, 210, 110}));
    // The first end dragged onto the second: 20 pixels before it, pointing the same way.
    Glisse(f, {110, 160}, {205, 110});
    EXPECT_EQ(Bouts(), (std::array<int, 4>{190, 110, 210, 110}));
    EXPECT_EQ(NbFleches(), 1);
}

// A line is not grabbed in arrow mode; with no tool active a press on it switches the tool on in
// its mode, for that action only.
TEST_F(FlechesDessin, DroiteEnModeFlecheEtModeDirect) {
    NouvelleFleche(f, true, Echelles(f).AbscissePixelToReel(100), Echelles(f).OrdonneePixelToReel(150, true),
                   Echelles(f).AbscissePixelToReel(200), Echelles(f).OrdonneePixelToReel(150, true));
    f->F_Fleche->trigger();
    EXPECT_EQ(outil->NumeroFleche(150, 150, Graphe()), -1);
    f->F_Terminer->trigger();
    EXPECT_EQ(outil->NumeroFleche(150, 150, Graphe()), 0);
    // Direct mode: a drag of the line's body moves it and leaves the tool off.
    Glisse(f, {150, 150}, {150, 120});
    EXPECT_FALSE(outil->Actif());
    EXPECT_TRUE(outil->ModeDroite());
    double y1 = 0;
    OleCheck(Fleche(0)->Get_Y1(&y1));
    EXPECT_EQ(Echelles(f).OrdonneeReelToPixel(y1, true), 120);
    EXPECT_EQ(NbFleches(), 1);
    // A right press on it opens the line menu in direct mode.
    ClicDroit(f, 150, 120);
    EXPECT_TRUE(outil->Actif());
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuDroite);
    emit f->PopupMenuDroite->aboutToShow();
    EXPECT_TRUE(f->D_Supprimer->isEnabled());
    f->D_Supprimer->trigger();
    EXPECT_EQ(NbFleches(), 0);
    EXPECT_FALSE(outil->Actif());
}

// The line menu's equation: slope and intercept with the graph's abscissa name, an intercept of
// exactly 0 written with "-", a vertical line as "name = value"; nothing selected disables the items.
TEST_F(FlechesDessin, EquationDesDroites) {
    struct Cas {
        double x1, y1, x2, y2;
        std::string attendu;
    } cas[] = {
        {0, 1, 2, 5, "Y = " + Notation(2) + " * tA + " + Notation(1) + " "},
        {0, 0, 1, 2, "Y = " + Notation(2) + " * tA - " + Notation(0) + " "},
        {1, 4, 3, 3, "Y = " + Notation(-0.5) + " * tA + " + Notation(4.5) + " "},
        {2, 1, 4, -3, "Y = " + Notation(-2) + " * tA + " + Notation(5) + " "},
        {0, -3, 1, -1, "Y = " + Notation(2) + " * tA - " + Notation(3) + " "},
        {3, 0, 3, 5, "tA = " + Notation(3)},
    };
    f->D_Droite->trigger();
    emit f->PopupMenuDroite->aboutToShow();
    EXPECT_FALSE(f->D_Equation->isEnabled());
    EXPECT_FALSE(f->D_AjoutConstante->isEnabled());
    for (const Cas& c : cas) {
        ComPtr<IFleche> d = NouvelleFleche(f, true, c.x1, c.y1, c.x2, c.y2);
        TGUID g{};
        OleCheck(d->Get_IDF(&g));
        outil->SetSelection(g);
        emit f->PopupMenuDroite->aboutToShow();
        EXPECT_TRUE(f->D_Equation->isEnabled());
        EXPECT_EQ(f->D_Equation->text().toStdString(), c.attendu);
    }
}

// "Ajouter aux Constantes": Offset_n and Ampli_n at the first n free for both, only Offset_n (the
// abscissa) for a vertical line, then notification 39.
TEST_F(FlechesDessin, ConstantesDesDroites) {
    OleCheck(constantes->AjouteConstante("Offset_1", 7));
    ComPtr<IFleche> d = NouvelleFleche(f, true, 0, 1, 2, 5);
    ComPtr<IFleche> v = NouvelleFleche(f, true, 3, 0, 3, 5);
    f->D_Droite->trigger();
    for (const ComPtr<IFleche>& e : {d, d, v}) {
        TGUID g{};
        OleCheck(e->Get_IDF(&g));
        outil->SetSelection(g);
        callback->Recus.clear();
        f->D_AjoutConstante->trigger();
        EXPECT_FALSE(Avis(39).empty());
    }
    EXPECT_DOUBLE_EQ(Constante("Offset_1"), 7);
    EXPECT_TRUE(std::isnan(Constante("Ampli_1")));
    EXPECT_DOUBLE_EQ(Constante("Offset_2"), 1);
    EXPECT_DOUBLE_EQ(Constante("Ampli_2"), 2);
    EXPECT_DOUBLE_EQ(Constante("Offset_3"), 1);
    EXPECT_DOUBLE_EQ(Constante("Ampli_3"), 2);
    EXPECT_DOUBLE_EQ(Constante("Offset_4"), 3);
    EXPECT_TRUE(std::isnan(Constante("Ampli_4")));
}

// The arrow menu: one or two heads, a colour from the colour window, deletion.
TEST_F(FlechesDessin, PointesCouleurEtSuppression) {
    ComPtr<IFleche> a = NouvelleFleche(f, false, Echelles(f).AbscissePixelToReel(100),
                                       Echelles(f).OrdonneePixelToReel(150, true),
                                       Echelles(f).AbscissePixelToReel(200), Echelles(f).OrdonneePixelToReel(150, true));
    f->F_Fleche->trigger();
    emit f->PopupMenuFleche->aboutToShow();
    EXPECT_FALSE(f->F_Supprimer->isEnabled());
    EXPECT_TRUE(f->F_UnePointe->isChecked());
    ClicDroit(f, 150, 150);
    emit f->PopupMenuFleche->aboutToShow();
    EXPECT_TRUE(f->F_Supprimer->isEnabled());
    EXPECT_TRUE(f->F_UnePointe->isChecked());
    EXPECT_FALSE(f->F_DeuxPointes->isChecked());
    f->F_DeuxPointes->trigger();
    WordBool deux = WB_FALSE;
    OleCheck(a->Get_FlecheDouble(&deux));
    EXPECT_NE(deux, WB_FALSE);
    emit f->PopupMenuFleche->aboutToShow();
    EXPECT_TRUE(f->F_DeuxPointes->isChecked());
    // The heads: filled triangles 18 pixels long at both ends.
    f->F_Terminer->trigger();
    const uint32_t pixel = CouleurVersPixel(5517840u);
    EXPECT_EQ(Ecran(f, 190, 148), pixel);
    EXPECT_EQ(Ecran(f, 110, 152), pixel);

    ClicDroit(f, 150, 150);
    QTimer::singleShot(0, [] {
        auto* c = qobject_cast<TFicheChoixCouleur*>(QApplication::activeModalWidget());
        ASSERT_NE(c, nullptr);
        c->ClicCouleurDeBase(7);
        c->BoutonOK->click();
    });
    f->F_Couleur->trigger();
    TColor couleur = 0;
    OleCheck(a->Get_Couleur(&couleur));
    EXPECT_EQ(couleur, RGBCouleur(255, 255, 0));
    EXPECT_FALSE(outil->Actif());
    EXPECT_EQ(Ecran(f, 150, 150), 0xFFFF00u);

    ClicDroit(f, 150, 150);
    f->F_Supprimer->trigger();
    EXPECT_EQ(NbFleches(), 0);
    EXPECT_NE(Ecran(f, 150, 150), 0xFFFF00u);
}

// A document whose arrows include one with a graph identifier that is not a GUID loads the others.
TEST_F(FlechesDessin, FlecheAuGrapheIllisibleNePerdPasLesAutres) {
    NouvelleFleche(f, false, 1, 1, 4, 1);
    NouvelleFleche(f, false, 1, 5, 4, 5);
    std::string xml;
    OleCheck(fleches->Get_DataXML("Fleches", &xml));
    const std::string graphe = GUIDToString(Graphe());
    const size_t p = xml.find(graphe);
    ASSERT_NE(p, std::string::npos);
    xml.replace(p, graphe.size(), "pas un identifiant");
    OleCheck(fleches->Vider());
    OleCheck(fleches->Set_DataXML("Fleches", xml));
    ASSERT_EQ(NbFleches(), 2);
    TGUID g0{}, g1{};
    OleCheck(Fleche(0)->Get_IDFGraphique(&g0));
    OleCheck(Fleche(1)->Get_IDFGraphique(&g1));
    EXPECT_TRUE(g0.IsNull());
    EXPECT_EQ(g1, Graphe());
    f->FeuilleGraphique->TraceTotal();
    f->FeuilleGraphique->Actualise();
    const uint32_t pixel = CouleurVersPixel(5517840u);
    EXPECT_EQ(Ecran(f, Point(f, 2, 5).x(), Point(f, 2, 5).y()), pixel);
    EXPECT_NE(Ecran(f, Point(f, 2, 1).x(), Point(f, 2, 1).y()), pixel);
}

// ---------------------------------------------------------------- comments

constexpr const char* kVolt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";

class CommentairesGraphe : public FlechesGraphe {
protected:
    void SetUp() override {
        FlechesGraphe::SetUp();
        OleCheck(edition->Commentaires(commentaires.Put()));
        AjouteUnitesUtilisateur(*unites, {{kVolt, "V"}}, true, true);
        OleCheck(ArrondieGraphe()->Applique(1, 0, 4, 3, -3, 4, 1e-300));
        co = f->FeuilleGraphique->TraceurCommentaire();
    }
    void TearDown() override {
        commentaires = nullptr;
        FlechesGraphe::TearDown();
    }
    int32_t NbCommentaires() const {
        int32_t n = 0;
        OleCheck(commentaires->Get_NbElement(&n));
        return n;
    }
    ComPtr<ICommentaire> Commentaire(int32_t i) const {
        ComPtr<ICommentaire> c;
        OleCheck(commentaires->Get_Commentaire(i, c.Put()));
        return c;
    }
    ComPtr<ICommentaire> NouveauCommentaire(const std::string& texte, double x, double y) {
        int32_t i = -1;
        OleCheck(commentaires->Ajoute(&i));
        ComPtr<ICommentaire> c = Commentaire(i);
        OleCheck(c->Set_IDFGraphiqueGuid(Graphe()));
        OleCheck(c->Set_Texte(texte));
        OleCheck(c->Set_X(x));
        OleCheck(c->Set_Y(y));
        return c;
    }
    struct TBoite {
        int x1, y1, x2, y2;
        bool operator==(const TBoite&) const = default;
    };
    static TBoite Boite(const ComPtr<ICommentaire>& c) {
        TBoite b{};
        OleCheck(c->Get_XDepart(&b.x1));
        OleCheck(c->Get_YDepart(&b.y1));
        OleCheck(c->Get_XFin(&b.x2));
        OleCheck(c->Get_YFin(&b.y2));
        return b;
    }
    void Redessine() {
        f->FeuilleGraphique->TraceTotal();
        f->FeuilleGraphique->Actualise();
    }
    // Runs the action with the comment window open, then gives the window to `dans` (which closes it).
    template <class Action>
    void AvecFenetre(Action action, std::function<void(TFicheCommentaire*)> dans) {
        bool vue = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TFicheCommentaire*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            vue = true;
            dans(w);
        });
        action();
        EXPECT_TRUE(vue);
    }

    ComPtr<ICommentaires> commentaires;
    TTraceurCommentaire* co = nullptr;
};
using Commentaires = CommentairesGraphe;

// "#name#" of a constant, any letter case, becomes its value with its unit; an unknown name stays.
TEST_F(Commentaires, ValeursDesConstantes) {
    OleCheck(constantes->AjouteConstanteUnite("K", kVolt, 3));
    OleCheck(constantes->AjouteConstante("n", 2.5));
    struct Cas {
        const char* texte;
        const char* affiche;
    } cas[] = {{"U = #k#", "U = 3 V"},
               {"U = #K# et #K#", "U = 3 V et 3 V"},
               {"#N#/#x#", "2.5 /#x#"},
               {"#k", "#k"},
               {"", ""}};
    for (const Cas& c : cas)
        EXPECT_EQ(TTraceurCommentaire::TexteAffiche(c.texte), c.affiche) << c.texte;
}

// The font follows the pane: at twice the pane's size the text is about twice as large, and the box
// is the text's extent times 1.41 centred on the anchor. An empty text has a zero-size box that only
// its anchor pixel hits.
TEST_F(Commentaires, TailleEtBoite) {
    ComPtr<ICommentaire> c = NouveauCommentaire("Deux\nlignes de texte", 5, 5);
    std::vector<int> tailles;
    for (int echelle : {1, 2}) {
        f->resize(400 * echelle, 300 * echelle);
        f->Resize();
        f->AffectePlage(0, 10, 0, 10, -1, 1, false, false);
        Redessine();
        const QImage& ecran = f->ImageFlickerCentre->Canvas();
        const QFont police = co->AffecteLaFontSurLeCanvas(c.Get(), ecran);
        tailles.push_back(police.pixelSize());
        const QFontMetrics m(police, &ecran);
        const int W = static_cast<int>(std::nearbyint(m.horizontalAdvance("lignes de texte") * 1.41));
        const int H = static_cast<int>(std::nearbyint(2 * m.height() * 1.41));
        const QPoint a = Point(f, 5, 5);
        EXPECT_EQ(Boite(c), (TBoite{a.x() - W / 2, a.y() - H / 2, a.x() + W / 2, a.y() + H / 2})) << echelle;
        // The size is the smallest whose "X" reaches 0.4 % of the pane's height per point (or 0.5 %
        // of its width).
        int32_t points = 0;
        ComPtr<IPolice> p;
        OleCheck(c->Get_Police(p.Put()));
        OleCheck(p->Get_Taille(&points));
        const int hauteur = static_cast<int>(std::nearbyint(points * 0.004 * f->ImageFlickerCentre->height()));
        const int largeur = static_cast<int>(std::nearbyint(points * 0.005 * f->ImageFlickerCentre->width()));
        QFont plus = police, moins = police;
        moins.setPixelSize(police.pixelSize() - 1);
        const QFontMetrics mm(moins, &ecran);
        EXPECT_TRUE(m.height() >= hauteur || m.horizontalAdvance("X") >= largeur);
        EXPECT_TRUE(mm.height() < hauteur && mm.horizontalAdvance("X") < largeur);
    }
    EXPECT_NEAR(tailles[1], 2 * tailles[0], 2);

    ComPtr<ICommentaire> vide = NouveauCommentaire("", 2, 2);
    Redessine();
    const QPoint a = Point(f, 2, 2);
    EXPECT_EQ(Boite(vide), (TBoite{a.x(), a.y(), a.x(), a.y()}));
    EXPECT_TRUE(co->SurvoleCommentaire(a.x(), a.y()));
    EXPECT_FALSE(co->SurvoleCommentaire(a.x() + 1, a.y()));
}

// A comment at the pane's centre whose text would be wider or taller than the pane at the size of
// the rule takes a smaller size: its box stays inside the pane however the window grows, and uses
// most of the pane where it was shrunk. A text that fits keeps the rule's size.
TEST_F(Commentaires, BoiteDansLeVoletQuandLaFenetreGrandit) {
    struct TCas {
        const char* Texte;
        bool Reduit; // shrunk at one size at least
    };
    const TCas cas[] = {
        {"Charge du condensateur à travers la résistance de 10 kΩ", true},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18", true},
        {"U", false},
    };
    // Narrow and tall, squat, then ever larger.
    const QSize tailles[] = {{220, 700}, {700, 180}, {400, 300}, {800, 900}, {1300, 1400}};
    for (const TCas& k : cas) {
        ComPtr<ICommentaire> c = NouveauCommentaire(k.Texte, 5, 5);
        OleCheck(c->Set_AvecFond(WB_TRUE));
        bool reduit = false;
        for (const QSize& t : tailles) {
            f->resize(t);
            f->Resize();
            f->AffectePlage(0, 10, 0, 10, -1, 1, false, false);
            Redessine();
            const QImage& ecran = f->ImageFlickerCentre->Canvas();
            const QRect volet = ecran.rect();
            const TBoite b = Boite(c);
            const QRect boite(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
            const std::string ici = std::string(k.Texte) + " " + std::to_string(t.width()) + "x" +
                                    std::to_string(t.height()) + " boite " + std::to_string(b.x1) + "," +
                                    std::to_string(b.y1) + " " + std::to_string(b.x2) + "," + std::to_string(b.y2);
            EXPECT_TRUE(volet.adjusted(-1, -1, 1, 1).contains(boite)) << ici;
            // The box the rule's size would give.
            const QFont regle = co->AffecteLaFontSurLeCanvas(c.Get(), ecran);
            const QFontMetrics m(regle, &ecran);
            int largeur = 0, lignes = 0;
            for (const std::string& l : TTraceurCommentaire::Lignes(k.Texte)) {
                largeur = std::max(largeur, m.horizontalAdvance(QString::fromStdString(l)));
                ++lignes;
            }
            const int W = static_cast<int>(std::nearbyint(largeur * 1.41));
            const int H = static_cast<int>(std::nearbyint(lignes * m.height() * 1.41));
            if (W > volet.width() || H > volet.height()) {
                reduit = true;
                EXPECT_TRUE(boite.width() >= volet.width() * 8 / 10 || boite.height() >= volet.height() * 8 / 10)
                    << ici;
            } else {
                EXPECT_EQ(boite.width(), W / 2 * 2) << ici;
                EXPECT_EQ(boite.height(), H / 2 * 2) << ici;
            }
        }
        EXPECT_EQ(reduit, k.Reduit) << k.Texte;
        OleCheck(commentaires->Supprime(NbCommentaires() - 1));
    }
}

// A shaded rectangle: a darkened rim at its edge, a highlight toward the upper left lighter than the
// background colour; without background nothing is drawn around the text.
TEST_F(Commentaires, FondOmbre) {
    const TColor fond = RGBCouleur(100, 150, 200);
    ComPtr<ICommentaire> c = NouveauCommentaire("                              .", 5, 5);
    OleCheck(c->Set_CouleurFond(fond));
    OleCheck(c->Set_AvecFond(WB_TRUE));
    OleCheck(c->Set_TypeCommentaire(0));
    Redessine();
    const TBoite b = Boite(c);
    const QPoint a = Point(f, 5, 5);
    ASSERT_GT(b.x2 - b.x1, 60);
    // (Off the grid's dotted row through the anchor.)
    const int y = a.y() + 1;
    EXPECT_EQ(Ecran(f, b.x2 - 2, y), CouleurVersPixel(CouleurPlusFoncee(fond, 150)));
    EXPECT_EQ(Ecran(f, b.x2 + 1, y), 0xFFFFFFu);
    const uint32_t lumiere = Ecran(f, a.x() - (b.x2 - b.x1) / 4, y);
    EXPECT_GT(LuminositeCouleur(PixelVersCouleur(lumiere)), LuminositeCouleur(fond));
    OleCheck(c->Set_AvecFond(WB_FALSE));
    Redessine();
    EXPECT_EQ(Ecran(f, b.x2 - 2, y), 0xFFFFFFu);
}

// A shaded background laid from the picture kept of its shapes gives, pixel for pixel, what drawing
// its shapes gives, over what lay there, at anchors of either parity, across the image's borders and
// again at new anchors; a redraw of shaded comments leaves the same screen.
TEST_F(Commentaires, FondRetenuCommeDessine) {
    struct Cas {
        int x, y, w, h, type;
        TColor base;
    };
    const std::vector<Cas> cas{{100, 80, 141, 51, 0, 0x00C0E0FF}, {101, 83, 141, 51, 0, 0x00C0E0FF},
                               {30, 20, 141, 51, 1, 0x00C0E0FF},  {31, 215, 141, 51, 1, 0x00C0E0FF},
                               {290, 150, 74, 40, 1, 0x00336699}, {-20, -5, 74, 40, 0, 0x00336699},
                               {150, 150, 75, 41, 1, 0x00FFFFFF}, {151, 151, 75, 41, 1, 0x00FFFFFF},
                               {200, 100, 3, 2, 0, 0x00000000}};
    auto Fond = [](QImage& i) {
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                reinterpret_cast<uint32_t*>(i.scanLine(y))[x] =
                    (x + y) % 7 ? TImageFlicker::Transparent : 0xFF102030u;
    };
    QImage attendu(320, 240, QImage::Format_ARGB32_Premultiplied), obtenu = attendu.copy();
    Fond(attendu);
    Fond(obtenu);
    // Twice: the second time every picture is a kept one.
    for (int passe = 0; passe < 2; ++passe)
        for (const Cas& k : cas) {
            {
                QPainter p(&attendu);
                p.setRenderHint(QPainter::Antialiasing, false);
                TTraceurCommentaire::TraceFondDirect(p, k.x + passe * 3, k.y - passe, k.w, k.h, k.type,
                                                     k.base);
            }
            QPainter p(&obtenu);
            p.setRenderHint(QPainter::Antialiasing, false);
            co->DessineFond(p, k.x + passe * 3, k.y - passe, k.w, k.h, k.type, k.base);
        }
    int differents = 0;
    for (int y = 0; y < attendu.height(); ++y)
        for (int x = 0; x < attendu.width(); ++x)
            differents += Brut(attendu, x, y) != Brut(obtenu, x, y);
    EXPECT_EQ(differents, 0);

    for (int i = 0; i < 6; ++i) {
        ComPtr<ICommentaire> c =
            NouveauCommentaire(i % 2 ? "U = 1" : "Deux\nlignes", 1 + i * 1.3, 1 + i * 0.9);
        OleCheck(c->Set_AvecFond(WB_TRUE));
        OleCheck(c->Set_TypeCommentaire(i % 3 == 0 ? 1 : 0));
        OleCheck(c->Set_CouleurFond(0x0040A0E0));
    }
    Redessine();
    const QImage premier = f->ImageFlickerCentre->ImageEcran();
    Redessine();
    EXPECT_EQ(f->ImageFlickerCentre->ImageEcran(), premier);
}

// "Créer Commentaire" then "Annuler" leaves no comment; "OK" keeps it at the pane's centre with the
// text typed; the window's "Annuler" on an existing comment puts every field back.
TEST_F(Commentaires, CreationEtAnnulation) {
    AvecFenetre([&] { f->Cr_Commentaire->trigger(); },
                [](TFicheCommentaire* w) {
                    w->Memo->setPlainText("brouillon");
                    w->BoutonAnnuler->click();
                });
    EXPECT_EQ(NbCommentaires(), 0);
    AvecFenetre([&] { f->Cr_Commentaire->trigger(); },
                [](TFicheCommentaire* w) {
                    EXPECT_EQ(w->windowTitle().toStdString(), "Commentaire");
                    w->Memo->setPlainText("gardé");
                    w->BoutonOK->click();
                });
    ASSERT_EQ(NbCommentaires(), 1);
    ComPtr<ICommentaire> c = Commentaire(0);
    std::string texte;
    OleCheck(c->Get_Texte(&texte));
    EXPECT_EQ(texte, "gardé");
    TGUID g{};
    OleCheck(c->Get_IDFGraphiqueGuid(&g));
    EXPECT_EQ(g, Graphe());
    double x = 0, y = 0;
    OleCheck(c->Get_X(&x));
    OleCheck(c->Get_Y(&y));
    EXPECT_EQ(Echelles(f).AbscisseReelToPixel(x), static_cast<int>(std::nearbyint(f->ImageFlickerCentre->width() / 2.0)));
    EXPECT_EQ(Echelles(f).OrdonneeReelToPixel(y, true),
              static_cast<int>(std::nearbyint(f->ImageFlickerCentre->height() / 2.0)));

    // Everything changed in the window, then "Annuler".
    OleCheck(c->Set_AvecFond(WB_TRUE));
    OleCheck(c->Set_TypeCommentaire(0));
    OleCheck(c->Set_Alignement(1));
    const std::string avant = [&] {
        std::string xml;
        OleCheck(c->Get_DataXML("C", &xml));
        return xml;
    }();
    Redessine();
    const TBoite b = Boite(c);
    co->SetSelection([&] {
        TGUID i{};
        OleCheck(c->Get_IDF(&i));
        return i;
    }());
    AvecFenetre([&] { f->Cr_Propriete->trigger(); },
                [](TFicheCommentaire* w) {
                    EXPECT_EQ(w->ComboTypeFond->currentIndex(), 1);
                    EXPECT_TRUE(w->BoutonGauche->isChecked());
                    w->Memo->setPlainText("autre texte bien plus long");
                    w->ComboTypeFond->setCurrentIndex(2);
                    w->BoutonDroite->click();
                    w->BoutonAnnuler->click();
                });
    std::string apres;
    OleCheck(c->Get_DataXML("C", &apres));
    EXPECT_EQ(apres, avant);
    EXPECT_EQ(Boite(c), b);
    EXPECT_FALSE(co->Actif());
}

// "Police" chooses the font and the text colour together: "OK" writes both into the comment at once,
// "Annuler" neither; cancelling the comment window puts back the font and colour it opened with.
TEST_F(Commentaires, PoliceEtCouleurDuTexte) {
    ComPtr<ICommentaire> c = NouveauCommentaire("Texte", 5, 5);
    struct Etat {
        int32_t taille, style;
        TColor couleur;
        bool operator==(const Etat&) const = default;
    };
    auto Lit = [&] {
        ComPtr<IPolice> p;
        OleCheck(c->Get_Police(p.Put()));
        Etat e{};
        OleCheck(p->Get_Taille(&e.taille));
        OleCheck(p->Get_Style(&e.style));
        OleCheck(c->Get_CouleurPolice(&e.couleur));
        return e;
    };
    const Etat depart = Lit();
    // Runs "Police" with the choice of `reponse` made in the font dialog.
    auto Police = [](TFicheCommentaire* w, const std::function<void(TDialoguePolice*)>& reponse) {
        bool vue = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TDialoguePolice*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            vue = true;
            reponse(d);
        });
        w->BoutonPolice->click();
        EXPECT_TRUE(vue);
    };
    const TColor rouge = 0x0000FF;
    AvecFenetre([&] { TFicheCommentaire::Execute(c.Get(), co); },
                [&](TFicheCommentaire* w) {
                    EXPECT_EQ(w->property("ContexteAide").toInt(), 2730);
                    Police(w, [&](TDialoguePolice* d) {
                        EXPECT_EQ(d->Couleur(), static_cast<TCouleur>(depart.couleur));
                        QFont f = d->Police();
                        f.setPointSize(depart.taille + 6);
                        d->ChoixFont->setCurrentFont(f);
                        d->SetCouleur(rouge);
                        d->BoutonOK->click();
                    });
                    const Etat choisi{depart.taille + 6, depart.style, rouge};
                    EXPECT_EQ(Lit(), choisi);
                    Police(w, [&](TDialoguePolice* d) {
                        EXPECT_EQ(d->Couleur(), static_cast<TCouleur>(rouge));
                        EXPECT_EQ(d->Police().pointSize(), depart.taille + 6);
                        d->SetCouleur(0x00FF00);
                        d->BoutonAnnuler->click();
                    });
                    EXPECT_EQ(Lit(), choisi);
                    w->BoutonAnnuler->click();
                });
    EXPECT_EQ(Lit(), depart);
}

// The background list: "Aucun" hides the colour, "Ellipse" the alignment; each choice goes to the
// comment at once.
TEST_F(Commentaires, TypesDeFond) {
    ComPtr<ICommentaire> c = NouveauCommentaire("Texte", 5, 5);
    AvecFenetre([&] { TFicheCommentaire::Execute(c.Get(), co); },
                [&](TFicheCommentaire* w) {
                    EXPECT_EQ(w->ComboTypeFond->itemText(0).toStdString(), "Aucun");
                    EXPECT_EQ(w->ComboTypeFond->itemText(1).toStdString(), "Rectangle");
                    EXPECT_EQ(w->ComboTypeFond->itemText(2).toStdString(), "Ellipse");
                    struct Cas {
                        int index;
                        bool avecFond;
                        int type;
                        bool couleur, alignement;
                    } cas[] = {{1, true, 0, true, true}, {2, true, 1, true, false}, {0, false, -1, false, true}};
                    for (const Cas& k : cas) {
                        w->ComboTypeFond->setCurrentIndex(k.index);
                        WordBool avec = WB_FALSE;
                        int32_t type = 5;
                        OleCheck(c->Get_AvecFond(&avec));
                        OleCheck(c->Get_TypeCommentaire(&type));
                        EXPECT_EQ(avec != WB_FALSE, k.avecFond) << k.index;
                        EXPECT_EQ(type, k.type) << k.index;
                        EXPECT_EQ(!w->PanelCouleurFond->isHidden(), k.couleur) << k.index;
                        EXPECT_EQ(!w->LabelAlignement->isHidden(), k.alignement) << k.index;
                        EXPECT_EQ(!w->BoutonCentre->isHidden(), k.alignement) << k.index;
                    }
                    w->BoutonOK->click();
                });
}

// "Scalaires :" lists the constants; a double click or a drop inserts "#name#" at the caret; a drop
// of anything else is refused; Greek letters reach the text box. Without constants the list is hidden.
TEST_F(Commentaires, ScalairesEtLettresGrecques) {
    ComPtr<ICommentaire> c = NouveauCommentaire("", 5, 5);
    AvecFenetre([&] { TFicheCommentaire::Execute(c.Get(), co); },
                [](TFicheCommentaire* w) {
                    EXPECT_TRUE(w->PanelScalaires->isHidden());
                    w->BoutonAnnuler->click();
                });
    OleCheck(constantes->AjouteConstante("k1", 1));
    OleCheck(constantes->AjouteConstante("Vmax", 2));
    AvecFenetre([&] { TFicheCommentaire::Execute(c.Get(), co); },
                [&](TFicheCommentaire* w) {
                    EXPECT_FALSE(w->PanelScalaires->isHidden());
                    ASSERT_EQ(w->ListeScalaires->count(), 2);
                    EXPECT_EQ(w->ListeScalaires->item(1)->text().toStdString(), "Vmax");
                    w->Memo->setPlainText("U =  V");
                    QTextCursor t = w->Memo->textCursor();
                    t.setPosition(4);
                    w->Memo->setTextCursor(t);
                    emit w->ListeScalaires->itemDoubleClicked(w->ListeScalaires->item(0));
                    EXPECT_EQ(w->Memo->toPlainText().toStdString(), "U = #k1# V");
                    // A drop at the start of the text.
                    w->ListeScalaires->setCurrentRow(1);
                    auto Depose = [&](QMimeData* m) {
                        const QPoint p = w->Memo->cursorRect(QTextCursor(w->Memo->document())).center();
                        // As a drag does: it enters the box, then drops.
                        QDragEnterEvent entre(p, Qt::CopyAction, m, Qt::LeftButton, Qt::NoModifier);
                        QCoreApplication::sendEvent(w->Memo->viewport(), &entre);
                        QDropEvent e(p, Qt::CopyAction, m, Qt::LeftButton, Qt::NoModifier);
                        QCoreApplication::sendEvent(w->Memo->viewport(), &e);
                    };
                    QMimeData etranger;
                    etranger.setText("#autre#");
                    Depose(&etranger);
                    EXPECT_EQ(w->Memo->toPlainText().toStdString(), "U = #k1# V");
                    QAbstractItemModel* modele = w->ListeScalaires->model();
                    std::unique_ptr<QMimeData> m(modele->mimeData({modele->index(1, 0)}));
                    Depose(m.get());
                    EXPECT_EQ(w->Memo->toPlainText().toStdString(), "#Vmax#U = #k1# V");
                    // The text goes to the comment as it is typed.
                    std::string texte;
                    OleCheck(c->Get_Texte(&texte));
                    EXPECT_EQ(texte, "#Vmax#U = #k1# V");
                    TFicheLettreGrecque* g = FicheLettreGrecque();
                    g->SetCible(w->Memo);
                    g->EnvoieLettre(1, 1);
                    EXPECT_NE(w->Memo->toPlainText().toStdString().find("α"), std::string::npos);
                    // Rolling the list up narrows the window.
                    w->BoutonRoulerScalaires->click();
                    EXPECT_FALSE(w->BoiteConstanteOuverte());
                    EXPECT_EQ(w->width(), 298);
                    w->BoutonOK->click();
                });
    FicheLettreGrecque(true);
    std::string texte;
    OleCheck(c->Get_Texte(&texte));
    EXPECT_NE(texte.find("α"), std::string::npos);
}

// Pressing on a comment with no tool active drags it (the tool then switches off); its menu deletes
// it; a double click opens its window.
TEST_F(Commentaires, GlisserSupprimerDoubleClic) {
    ComPtr<ICommentaire> c = NouveauCommentaire("Glissé", 5, 5);
    Redessine();
    const QPoint a = Point(f, 5, 5);
    Glisse(f, a, a + QPoint(40, -30));
    EXPECT_FALSE(co->Actif());
    double x = 0, y = 0;
    OleCheck(c->Get_X(&x));
    OleCheck(c->Get_Y(&y));
    EXPECT_EQ(Point(f, x, y), a + QPoint(40, -30));
    const QPoint b = a + QPoint(40, -30);
    AvecFenetre([&] { DoubleClic(f, b.x(), b.y()); },
                [](TFicheCommentaire* w) { w->BoutonOK->click(); });
    EXPECT_TRUE(co->Selection().IsNull());
    ClicDroit(f, b.x(), b.y());
    EXPECT_TRUE(co->Actif());
    EXPECT_EQ(f->ImageFlickerCentre->PopupMenu, f->PopupMenuCommentaire);
    emit f->PopupMenuCommentaire->aboutToShow();
    EXPECT_TRUE(f->Cr_Supprimer->isEnabled());
    f->Cr_Supprimer->trigger();
    EXPECT_EQ(NbCommentaires(), 0);
    EXPECT_FALSE(co->Actif());
}

// ---------------------------------------------------------------- tangent method

class MethodeTangente : public Annotations {
protected:
    // The construction done apart: derivative of a copy made strictly increasing, the nearest
    // candidate, the middle line and its crossing with the curve; false without candidate.
    struct TAttendu {
        int j;
        double a, b1, b2, b3, x, y;
    };
    bool Construction(const std::vector<double>& X0, const std::vector<double>& Y, int i0, TAttendu& r) {
        ComPtr<ITraitementCourbe2D> t;
        OleCheck(traitement->CoTraitementCourbe2D(t.Put()));
        std::vector<double> X = X0;
        for (size_t i = X.size() - 1; i >= 1; --i)
            if (X[i] <= X[i - 1]) X[i - 1] = X[i] - 1e-6;
        ComPtr<ICourbe2D> source = Courbe("source", X0, Y);
        OleCheck(t->Tangente(source.Get(), i0, &r.a, &r.b1, WB_FALSE));
        OleCheck(courbes->SupprimerCourbe(source.Get()));
        ComPtr<ICourbe2D> k, d;
        OleCheck(courbes->NouvelleCourbe2D(k.Put()));
        OleCheck(courbes->NouvelleCourbe2D(d.Put()));
        Remplir(Variable(k, true), X);
        Remplir(Variable(k, false), Y);
        OleCheck(t->Deriver(k.Get(), d.Get(), 0));
        const double s = r.a == 0 ? 1 : r.a;
        r.j = -1;
        for (int i = 0; i < static_cast<int>(X.size()); ++i) {
            double di = 0;
            OleCheck(Variable(d, false)->Get_Valeur(i, &di));
            const double dx = std::fabs(X[static_cast<size_t>(i0)] - X[static_cast<size_t>(i)]);
            const bool loin = (dx >= 0.0005 && dx <= 0.01) || (dx >= 0.5 && dx <= 10);
            if (i == i0 || std::fabs(1 - di / s) > 0.1 || !loin || std::abs(i - i0) <= 8) continue;
            if (r.j < 0 || dx < std::fabs(X[static_cast<size_t>(i0)] - X[static_cast<size_t>(r.j)])) r.j = i;
        }
        if (r.j < 0) return false;
        r.b3 = Y[static_cast<size_t>(r.j)] - r.a * X[static_cast<size_t>(r.j)];
        r.b2 = (r.b3 + r.b1) / 2;
        const int pas = r.j > i0 ? 1 : -1;
        auto dessus = [&](int i) { return Y[static_cast<size_t>(i)] > r.a * X0[static_cast<size_t>(i)] + r.b2; };
        int i = i0 + pas;
        while (i + pas != r.j && dessus(i) == dessus(i0)) i += pas;
        const double x1 = X0[static_cast<size_t>(i - pas)], y1 = Y[static_cast<size_t>(i - pas)];
        const double x2 = X0[static_cast<size_t>(i)], y2 = Y[static_cast<size_t>(i)];
        const double c = x1 == x2 ? r.a : (y2 - y1) / (x2 - x1);
        const double m = y2 - c * x2;
        r.x = c != r.a ? (r.b2 - m) / (c - r.a) : (x1 + x2) / 2;
        r.y = c != r.a ? c * r.x + m : (y1 + y2) / 2;
        return true;
    }
    static void Titrage(std::vector<double>& v, std::vector<double>& ph) {
        for (int i = 0; i <= 200; ++i) {
            v.push_back(i * 0.1);
            ph.push_back(7 + 3 * std::tanh((i * 0.1 - 10) / 0.6));
        }
    }
    std::string Etiquette(TFrameGraphique2D* f) const {
        return f->FeuilleGraphique->MethodeTangente()->Hint->Texte().toStdString();
    }
};

// On a titration curve: the equivalence point and the label equal the construction done apart (and
// the point lies at the jump); a click makes "Droite1", "Droite2", "Droite3" of that slope and those
// intercepts, in one colour, placed on the graph, then offers the point as constants.
TEST_F(MethodeTangente, PointEquivalenceEtDroites) {
    std::vector<double> v, ph;
    Titrage(v, ph);
    TAttendu e{};
    ASSERT_TRUE(Construction(v, ph, 85, e));
    TFrameGraphique2D* f = Frame(500, 400);
    ComPtr<ICourbe2D> c = Courbe("pH", v, ph, "", kSecondes, 0, kBleu);
    Affiche(f, c);
    f->AffectePlage(0, 20, 3, 11, -1, 1, false, false);
    f->M_MethodeDesTangente->trigger();
    TMethodeTangente* m = f->FeuilleGraphique->MethodeTangente();
    ASSERT_TRUE(m->Actif());
    EXPECT_FALSE(m->Hint->isHidden());
    EXPECT_EQ(Etiquette(f), "------");
    const QPoint q = Point(f, v[85], ph[85]);
    Deplace(f, q.x(), q.y());
    ASSERT_TRUE(m->PointInflectionValide);
    EXPECT_DOUBLE_EQ(m->Ampli, e.a);
    EXPECT_DOUBLE_EQ(m->Offset1, e.b1);
    EXPECT_DOUBLE_EQ(m->Offset2, e.b2);
    EXPECT_DOUBLE_EQ(m->Offset3, e.b3);
    EXPECT_DOUBLE_EQ(m->FPointInflectionX, e.x);
    EXPECT_DOUBLE_EQ(m->FPointInflectionY, e.y);
    EXPECT_NEAR(e.x, 10, 0.05);
    std::string ty;
    OleCheck(ArrondieGraphe()->Notation(e.y, &ty));
    EXPECT_EQ(Etiquette(f), "tpH= " + ValeurAvecUniteEnTexte(*edition, kSecondes, true, e.x) + "  pH= " + ty);
    EXPECT_GE(Rouges(f, Point(f, 10, 7).x()), 3);

    callback->Reponse = 6;
    callback->Recus.clear();
    const int32_t avant = NbCourbes();
    Presse(f, q.x(), q.y());
    ASSERT_EQ(NbCourbes(), avant + 3);
    TColor couleur0 = 0;
    for (int i = 0; i < 3; ++i) {
        ComPtr<ICourbe2D> d;
        OleCheck(courbes->Get_Courbe(avant + i, d.Put()));
        EXPECT_EQ(Nom(Variable(d, false)), "Droite" + std::to_string(i + 1));
        EXPECT_EQ(Nom(Variable(d, true)), "tpH");
        const double o[3] = {e.b1, e.b2, e.b3};
        for (int k : {0, 100, 200})
            EXPECT_NEAR(Valeur(d, false, k), o[i] + e.a * v[static_cast<size_t>(k)], 1e-12 * (1 + std::fabs(o[i])));
        TColor couleur = 0;
        OleCheck(Variable(d, false)->Get_Couleur(&couleur));
        if (i == 0) couleur0 = couleur;
        EXPECT_EQ(couleur, couleur0);
        TGUID g{};
        OleCheck(affichages->RechercherAffichage(f->FeuilleGraphique->IDF(), Idf(d), &g));
        EXPECT_FALSE(g.IsNull());
    }
    EXPECT_EQ(Avis(48).size(), 3u);
    ASSERT_FALSE(callback->Recus.empty());
    EXPECT_EQ(callback->Recus.back().Type, 2);
    ASSERT_EQ(callback->Questions.size(), 1u);
    EXPECT_EQ(callback->Questions[0].rfind("Point d'équivalence :", 0), 0u) << callback->Questions[0];
    EXPECT_DOUBLE_EQ(Constante("pH équivalent_1"), e.y);
    EXPECT_DOUBLE_EQ(Constante("Volume équivalent_1"), e.x);
    f->M_Termine->trigger();
    EXPECT_FALSE(m->Actif());
    EXPECT_TRUE(m->Hint->isHidden());
}

// Straight lines where no point qualifies: all within 8 indexes, or 0.0005 away at most, between 0.01
// and 0.5 away, more than 10 away: "------", nothing drawn, a click creates nothing.
TEST_F(MethodeTangente, SansCandidat) {
    struct Cas {
        const char* nom;
        int n;
        double pas;
    } cas[] = {{"huit", 9, 0.6}, {"serres", 30, 1e-5}, {"entre", 200, 0.002}, {"loin", 20, 11}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        frames.clear();
        std::vector<double> x, y;
        for (int i = 0; i < k.n; ++i) {
            x.push_back(i * k.pas);
            y.push_back(2 * i * k.pas);
        }
        TAttendu e{};
        EXPECT_FALSE(Construction(x, y, k.n / 2, e));
        TFrameGraphique2D* f = Frame();
        Affiche(f, Courbe("L", x, y, "", "", 0, kBleu));
        f->AffectePlage(-x.back() * 0.05, x.back() * 1.05, -y.back() * 0.05, y.back() * 1.05, -1, 1, false, false);
        f->M_MethodeDesTangente->trigger();
        const QPoint q = Point(f, x[static_cast<size_t>(k.n / 2)], y[static_cast<size_t>(k.n / 2)]);
        Deplace(f, q.x(), q.y());
        EXPECT_FALSE(f->FeuilleGraphique->MethodeTangente()->PointInflectionValide);
        EXPECT_EQ(Etiquette(f), "------");
        callback->Questions.clear();
        const int32_t avant = NbCourbes();
        Presse(f, q.x(), q.y());
        EXPECT_EQ(NbCourbes(), avant);
        EXPECT_TRUE(callback->Questions.empty());
    }
}

// On a curve of one point, the tangent and the tangent method say the same at the click: not enough
// points; they create nothing and ask nothing.
TEST_F(MethodeTangente, UnSeulPointPasAssezDePointsCommeLaTangente) {
    for (const bool methode : {false, true}) {
        SCOPED_TRACE(methode ? "méthode" : "tangente");
        frames.clear();
        TFrameGraphique2D* f = Frame();
        Affiche(f, Courbe("A", {1}, {2}, "", "", 0, kBleu));
        f->AffectePlage(0, 2, 0, 4, -1, 1, false, false);
        (methode ? f->M_MethodeDesTangente : f->T_Tangente)->trigger();
        const QPoint q = Point(f, 1, 2);
        Messages.clear();
        callback->Questions.clear();
        const int32_t avant = NbCourbes();
        // Moves say nothing; the click says why.
        Deplace(f, q.x(), q.y());
        Deplace(f, q.x() + 1, q.y());
        EXPECT_TRUE(Messages.empty());
        Presse(f, q.x() + 1, q.y());
        Relache(f, q.x() + 1, q.y());
        EXPECT_EQ(NbCourbes(), avant);
        EXPECT_TRUE(callback->Questions.empty());
        EXPECT_EQ(Messages, std::vector<std::string>{"Pas assez de points"});
    }
}

// Repeated abscissas are moved apart in a copy only; a zero slope looks for a slope of 1.
TEST_F(MethodeTangente, AbscissesRepeteesEtPenteNulle) {
    std::vector<double> v, ph;
    Titrage(v, ph);
    // Two, then three equal abscissas.
    v[50] = v[51];
    v[120] = v[121] = v[122];
    TFrameGraphique2D* f = Frame(500, 400);
    ComPtr<ICourbe2D> c = Courbe("pH", v, ph, "", "", 0, kBleu);
    Affiche(f, c);
    f->AffectePlage(0, 20, 3, 11, -1, 1, false, false);
    f->M_MethodeDesTangente->trigger();
    const QPoint q = Point(f, v[85], ph[85]);
    Deplace(f, q.x(), q.y());
    TMethodeTangente* m = f->FeuilleGraphique->MethodeTangente();
    EXPECT_TRUE(m->PointInflectionValide);
    for (int i = 0; i <= 200; ++i) EXPECT_EQ(Valeur(c, true, i), v[static_cast<size_t>(i)]) << i;
    TAttendu e{};
    ASSERT_TRUE(Construction(v, ph, 85, e));
    EXPECT_DOUBLE_EQ(m->FPointInflectionX, e.x);

    // Flat up to 3, then slope 1: from the flat part the parallel is where the slope is 1.
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(i * 0.1);
        y.push_back(std::max(0.0, i * 0.1 - 3));
    }
    ASSERT_TRUE(Construction(x, y, 10, e));
    EXPECT_EQ(e.a, 0);
    frames.clear();
    f = Frame(500, 400);
    Affiche(f, Courbe("P", x, y, "", "", 0, kBleu));
    f->AffectePlage(-1, 11, -1, 8, -1, 1, false, false);
    f->M_MethodeDesTangente->trigger();
    m = f->FeuilleGraphique->MethodeTangente();
    const QPoint p = Point(f, x[10], y[10]);
    Deplace(f, p.x(), p.y());
    ASSERT_TRUE(m->PointInflectionValide);
    EXPECT_EQ(m->Ampli, 0);
    EXPECT_DOUBLE_EQ(m->Offset3, y[static_cast<size_t>(e.j)]);
    EXPECT_GT(x[static_cast<size_t>(e.j)], 3);
}

} // namespace
