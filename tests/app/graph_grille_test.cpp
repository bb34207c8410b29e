// Grid and axes: graduation steps (linear, time, logarithmic), the power-of-ten vote, the power
// validation by units and thresholds, the offset mode, labels, and the drawn grid and exponents.
#include "app/graph/traceurgrille.h"
#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "shared/arrondie.h"
#include "tests/app/graph_environnement.h"

namespace {

using Grille = EnvironnementGraphe;

TEST_F(Grille, LinearAndTimeSteps) {
    IArrondie* a = ArrondieGraphe();
    struct Cas {
        double min1, max1, pixels;
        int M, Q;
        int64_t N, Z;
        double F, S;
    };
    for (const Cas& c : {Cas{-5, 5, 300, 10, 30, 11, 5, -5, 1},      // ordinate on 300 pixels
                         Cas{0, 0.001, 400, 10, 50, 5, 0, 0, 2.5e-4}, // abscissa of a new graph
                         Cas{2, 12, 300, 10, 30, 11, -2, 2, 1.0}}) {
        const TGraduation g = CalculPasGraduation(c.min1, c.max1, c.pixels, 0, c.M, c.Q, a);
        EXPECT_EQ(g.N, c.N) << c.max1;
        EXPECT_EQ(g.Z, c.Z) << c.max1;
        EXPECT_DOUBLE_EQ(g.F, c.F) << c.max1;
        EXPECT_DOUBLE_EQ(g.S, c.S) << c.max1;
    }
    // A degenerate range draws nothing and never loops.
    EXPECT_EQ(CalculPasGraduation(3, 3, 300, 0, 10, 30, a).N, 0);
    EXPECT_EQ(CalculPasGraduation(NaNGraphe(), 3, 300, 0, 10, 30, a).N, 0);
    // 0 to 200 s: whole minutes 0, 60, 120, 180.
    const TGraduation t = CalculPasGraduationTemps(0, 200, 0, 400, 60);
    EXPECT_EQ(t.N, 4);
    EXPECT_DOUBLE_EQ(t.S, 60);
    EXPECT_EQ(t.Z, 0);
    struct Mode {
        double max;
        TModeTemporel m;
    };
    for (const Mode& m : {Mode{180, MT_Seconde}, Mode{200, MT_Minute}, Mode{10801, MT_Heure}, Mode{259201, MT_Jour},
                          Mode{94608001, MT_Annee}, Mode{1e12, MT_Annee}})
        EXPECT_EQ(ModeTemporelPour(m.max), m.m) << m.max;
}

TEST_F(Grille, LogarithmicDecades) {
    struct Cas {
        double m, M;
        int p0, p1;
        bool valide;
        int d0, n, D, k, G, s;
    };
    for (const Cas& c : {Cas{1, 1000, 0, 200, true, 0, 4, 200, 0, 200, 9},  // 600 pixels for 3 decades
                         Cas{1, 1e10, 0, 40, true, 0, 11, 40, 3, 160, 9},    // every fourth decade
                         Cas{1e-3, 1e3, 0, 1000, true, -3, 7, 1000, 0, 1000, 29},
                         Cas{1, 1e300, 5, 5, false, 0, 0, 0, 0, 0, 9},       // decades narrower than a pixel
                         Cas{-1, 10, 0, 100, false, 0, 0, 0, 0, 0, 9}}) {
        const TDecadesLog d = CalculDecadesLog(c.m, c.M, c.p0, c.p1);
        EXPECT_EQ(d.Valide, c.valide) << c.M;
        if (!c.valide) continue;
        EXPECT_EQ(d.d0, c.d0) << c.M;
        EXPECT_EQ(d.n, c.n) << c.M;
        EXPECT_EQ(d.D, c.D) << c.M;
        EXPECT_EQ(d.k, c.k) << c.M;
        EXPECT_EQ(d.G, c.G) << c.M;
        EXPECT_EQ(d.s, c.s) << c.M;
    }
}

TEST_F(Grille, PowerVoteValidationAndOffset) {
    IArrondie* a = ArrondieGraphe();
    // Graduations 0, 1000 ... 5000: zero does not vote, the others vote 3.
    TGraduation g;
    g.N = 6;
    g.F = 0;
    g.S = 1000;
    g.Z = 0;
    EXPECT_EQ(PuissanceMajoritaire(false, g, nullptr, a), 3);
    // A tie goes to the power seen first: 0.5 (-3) then 1.5 (0).
    g.N = 2;
    g.F = 0.5;
    g.S = 1;
    g.Z = -1;
    EXPECT_EQ(PuissanceMajoritaire(false, g, nullptr, a), -3);
    struct Val {
        double v;
        int32_t p, U, attendu;
    };
    for (const Val& c : {Val{-0.5, -3, -99, -3}, Val{0.5, -3, -99, 0}, Val{0.5, -3, -3, -3}, Val{1e6, 6, -99, 6},
                         Val{1500, 3, 3, 3}, Val{1500, 3, 0, 0}})
        EXPECT_EQ(ValidationPowerSeuils(c.v, c.p, c.U, -3, 4), c.attendu) << c.v << " " << c.U;
    for (auto [n, c] : {std::pair<int64_t, int64_t>{5, 2}, {6, 3}, {7, 4}}) EXPECT_EQ(IndiceCentral(n), c);
    // Neighbouring labels alike far from zero: offset mode; a plain axis is not.
    TGraduation serre;
    serre.N = 5;
    serre.F = 1000.001;
    serre.S = 0.001;
    serre.Z = -1000001;
    EXPECT_TRUE(EtiquettesConfondues(serre, 3, a));
    TGraduation simple;
    simple.N = 11;
    simple.F = -5;
    simple.S = 1;
    simple.Z = 5;
    EXPECT_FALSE(EtiquettesConfondues(simple, 0, a));
    // Labels: "0" at the zero graduation, signed differences around the centre in offset mode.
    EXPECT_EQ(TexteGraduation(false, 5, -1, 0, 0, 1, "", 5, a), "0");
    EXPECT_EQ(TexteGraduation(true, 2, 2, 0, 0, 1, "centre", 0, a), "centre");
    EXPECT_EQ(TexteGraduation(true, 3, 2, 0, 0, 1, "centre", 0, a).substr(0, 1), "+");
    EXPECT_EQ(TexteGraduation(true, 1, 2, 0, 0, 1, "centre", 0, a).substr(0, 1), "-");
}

TEST_F(Grille, DrawnGridZeroLineDashedOthersDotted) {
    TFrameGraphique2D* f = Frame(400, 340); // plotting area 300 pixels high
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    f->AffectePlage(0, 10, -5, 5, -5, 5, false, false);
    const QImage& fond = f->ImageFlickerCentre->BitmapFond();
    const int y0 = s.FAdaptation->OrdonneeReelToPixel(0, true);
    const int y1 = s.FAdaptation->OrdonneeReelToPixel(1, true);
    auto Noir = [&](int x, int y) { return Pixel(fond, x, y) == 0; };
    // Dashes 6 pixels long every 18; dots every 6.
    std::string ligne;
    for (int x = 0; x < 40; ++x) ligne += Noir(x, y0) ? '#' : '.';
    EXPECT_TRUE(Noir(1, y0) && Noir(5, y0) && !Noir(7, y0) && Noir(19, y0)) << ligne;
    EXPECT_TRUE(Noir(0, y1) && !Noir(1, y1) && !Noir(3, y1) && Noir(6, y1));
    TTraceurGrille* g = s.TraceurGrille();
    EXPECT_FALSE(g->fModeOffsetY1);
    EXPECT_EQ(g->fpowerY1, 0);
}

TEST_F(Grille, OffsetModeShowsTheCentralValue) {
    TFrameGraphique2D* f = Frame(400, 340);
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    f->AffectePlage(0, 10, 1000.001, 1000.005, -5, 5, false, false);
    TTraceurGrille* g = s.TraceurGrille();
    ASSERT_TRUE(g->fModeOffsetY1);
    EXPECT_FALSE(g->FHintY->isHidden());
    EXPECT_FALSE(g->FHintY->Texte().isEmpty());
    EXPECT_EQ(g->FHintY->x(), 0); // the right strip's width while the secondary ordinate is off
    // The central graduation is green.
    const QImage& fond = f->ImageFlickerCentre->BitmapFond();
    bool vert = false;
    for (int y = 0; y < fond.height(); ++y) vert = vert || Pixel(fond, 1, y) == 0x008000u;
    EXPECT_TRUE(vert);
}

TEST_F(Grille, ExponentBoxOnlyWithHybridNotation) {
    auto Rouge = [](const QImage& i) {
        int n = 0;
        for (int y = 0; y < 40 && y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x) n += Pixel(i, x, y) == 0xFF0000u;
        return n;
    };
    TFrameGraphique2D* f = Frame(400, 340);
    TFrameGraphique2D::ModifierPrecision(6); // room for the box
    f->Resize();
    ReglagesGraphe().TypeNotation = 1;
    f->AffectePlage(0, 10, 100000, 500000, -5, 5, false, false);
    EXPECT_EQ(f->FeuilleGraphique->TraceurGrille()->fpowerY1, 3);
    EXPECT_GT(Rouge(f->ImageFlickerGauche->BitmapFond()), 0);
    ReglagesGraphe().TypeNotation = 0;
    f->TraceTotal();
    EXPECT_EQ(Rouge(f->ImageFlickerGauche->BitmapFond()), 0);
    TFrameGraphique2D::LargeurCoteInitiale();
}

TEST_F(Grille, AutomaticUnitsMoveThePowerIntoThePrefix) {
    ComPtr<IUnite> volt;
    OleCheck(unites->NouvelleUniteUser(volt.Put()));
    OleCheck(volt->Set_Symbole("V"));
    for (int p = 0; p < NB_PREFIXES; ++p) OleCheck(volt->Set_PrefixeAutorise(p, WB_FALSE));
    for (int p : {7, 10, 13}) OleCheck(volt->Set_PrefixeAutorise(p, WB_TRUE)); // m, none, k
    TGUID iv{};
    OleCheck(volt->Get_IDF(&iv));
    TFrameGraphique2D* f = Frame(400, 340);
    ReglagesGraphe().UnitesAutomatiques = true;
    ComPtr<ICourbe2D> c = Courbe("U", {0, 1, 2}, {1000, 1500, 2000}, GUIDToString(iv));
    Affiche(f, c);
    f->AffectePlage(0, 10, 1000, 2000, -5, 5, false, false);
    TTraceurGrille* g = f->FeuilleGraphique->TraceurGrille();
    EXPECT_EQ(g->fpowerY1, 3);
    EXPECT_EQ(g->fDeltapowerY1, -3);
    // One curve without unit on the ordinate: no shift.
    Affiche(f, Courbe("W", {0, 1}, {1200, 1300}));
    f->TraceTotal();
    EXPECT_EQ(g->fDeltapowerY1, 0);
}

} // namespace
