// The work plan's automatic abscissa after a change of acquisition settings or a lengthened run:
// which graphs follow the acquisition (curves linked to inputs, empty graphs, the XY abscissa), and
// the run's time range they get, with the pre-trigger's share before zero.
#include "app/graph/feuillegraphique.h"
#include "app/main/managerplandetravail.h"
#include "tests/app/graph_environnement.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>

#include <stdexcept>

namespace {

class TPanneauFactice : public IPanneauAcquisitionPlan {
public:
    bool ModeXY() override { return XY; }
    int IndexAbscisseXY() override { return IndexXY; }
    double DureeTotale() override { return Duree; }
    bool PreTriggerVisible() override {
        if (PanneauEnErreur) throw std::runtime_error("panneau");
        return PreTrigger;
    }
    int SourceDeclenchement() override { return Source; }
    int IndexPreTrigger() override { return IndexPre; }
    bool XY = false, PreTrigger = false, PanneauEnErreur = false;
    int IndexXY = 0, Source = 0, IndexPre = 0;
    double Duree = 10;
};

class CalibrageAutoPlan : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        TDonneesPlanDeTravail::InitNombreMaxFenetres(true, true);
        fond = std::make_unique<QMdiArea>();
        fond->resize(1000, 800);
        classeur = std::make_unique<QTabBar>();
        TManagerPlanDeTravail::TEnvironnement env;
        env.Fond = fond.get();
        env.ClasseurFenetre = classeur.get();
        env.Liaison = &liaison;
        env.LectureEnCours = [this] { return lecture; };
        env.AvecCarte = [this] { return carte; };
        env.CourbesLieesAuxEntrees = [this] { return liees; };
        env.NomsEntreesActives = [this] { return entrees; };
        env.PanneauAcquisition = [this]() -> IPanneauAcquisitionPlan* { return avecPanneau ? &panneau : nullptr; };
        plan = std::make_unique<TManagerPlanDeTravail>(env);
        for (int i = 0; i < 4; ++i) {
            TFicheGraphique* g = plan->FournirGraphique(i);
            ASSERT_NE(g, nullptr);
            g->FrameGraphique2D1->AffectePlage(-1, 1, -5, 5, -5, 5, false, false);
        }
    }
    void TearDown() override {
        plan.reset();
        classeur.reset();
        fond.reset();
        EnvironnementGraphe::TearDown();
    }
    TFrameGraphique2D* F(int i) { return plan->FournirGraphique(i)->FrameGraphique2D1; }
    std::pair<double, double> X(int i) {
        double xmin, xmax, a, b, c, d;
        bool y2;
        F(i)->RecuperePlage(xmin, xmax, a, b, c, d, y2);
        return {xmin, xmax};
    }
    bool Suit(int i) { return F(i)->FeuilleGraphique->CalibrageAutoAbscisse(); }
    void Lie(const ComPtr<ICourbe2D>& c) { liees += Texte(c) + "\r\n"; }

    std::unique_ptr<QMdiArea> fond;
    std::unique_ptr<QTabBar> classeur;
    TLiaisonClasseurFenetre liaison;
    std::unique_ptr<TManagerPlanDeTravail> plan;
    TPanneauFactice panneau;
    bool lecture = false, carte = true, avecPanneau = true;
    std::string liees, entrees;
};

using Plage = std::pair<double, double>;

// Graph 0: an acquired curve against time; 1: empty; 2: a curve not linked to an input; 3: an
// acquired curve drawn against another curve.
TEST_F(CalibrageAutoPlan, GraphesQuiSuiventLAcquisitionEtLeurDuree) {
    const auto u = Courbe("U", {0, 1}, {0, 1});
    const auto v = Courbe("V", {0, 1}, {0, 1});
    const auto w = Courbe("W", {0, 1}, {0, 1});
    Lie(u);
    Lie(w);
    Affiche(F(0), u);
    Affiche(F(2), v);
    ComPtr<IAffichage> a;
    OleCheck(affichages->PlaceCourbe(Idf(w), Idf(v), 7, F(3)->Get_IDF() + "¤0", WB_TRUE, WB_FALSE, WB_FALSE,
                                     WB_FALSE, a.Put()));
    // The graphs find their abscissa temporal again at each drawing; here it stays so.
    const auto Calibre = [&](int32_t n) {
        for (int i = 0; i < 4; ++i) F(i)->FeuilleGraphique->FAbscisseTemporel = true;
        plan->ModifierCalibrageAuto(n);
    };
    Calibre(3);
    EXPECT_TRUE(Suit(0));
    EXPECT_TRUE(Suit(1));
    EXPECT_FALSE(Suit(2));
    EXPECT_TRUE(Suit(3));
    EXPECT_EQ(X(0), Plage(0, 30));
    EXPECT_EQ(X(1), Plage(0, 30));
    EXPECT_EQ(X(2), Plage(-1, 1));
    EXPECT_EQ(X(3), Plage(-1, 1));

    // Half the run before the trigger (two quarters), when a source is chosen.
    panneau.PreTrigger = true;
    panneau.IndexPre = 2;
    panneau.Source = 1;
    Calibre(1);
    EXPECT_EQ(X(0), Plage(-5, 5));
    panneau.Source = 0;
    Calibre(1);
    EXPECT_EQ(X(0), Plage(0, 10));
    // A panel that fails to answer: from zero.
    panneau.Source = 1;
    panneau.PanneauEnErreur = true;
    Calibre(2);
    EXPECT_EQ(X(0), Plage(0, 20));
}

TEST_F(CalibrageAutoPlan, RienSansCarteNiPendantUneLectureNiSansPanneau) {
    const auto u = Courbe("U", {0, 1}, {0, 1});
    Lie(u);
    Affiche(F(0), u);
    F(0)->FeuilleGraphique->FAbscisseTemporel = true;
    F(0)->FeuilleGraphique->SetCalibrageAutoAbscisse(false);
    carte = false;
    plan->ModifierCalibrageAuto(1);
    lecture = true;
    carte = true;
    plan->ModifierCalibrageAuto(1);
    EXPECT_FALSE(Suit(0));
    EXPECT_EQ(X(0), Plage(-1, 1));
    // Without the panel the flag is still decided, but no duration is known.
    lecture = false;
    avecPanneau = false;
    plan->ModifierCalibrageAuto(1);
    EXPECT_TRUE(Suit(0));
    EXPECT_EQ(X(0), Plage(-1, 1));
}

// In XY mode a graph follows when its only curve's abscissa is the chosen input, whatever the time.
TEST_F(CalibrageAutoPlan, ModeXY) {
    const auto u = Courbe("U", {0, 1}, {0, 1});
    OleCheck(Variable(u, true)->Set_Nom("EA1"));
    Lie(u);
    Affiche(F(0), u);
    entrees = "EA0\rEA1\r";
    panneau.XY = true;
    struct Cas {
        int index;
        bool suit;
    } cas[] = {{2, true}, {1, false}, {0, false}, {3, false}};
    for (const Cas& c : cas) {
        panneau.IndexXY = c.index;
        plan->ModifierCalibrageAuto(1);
        EXPECT_EQ(Suit(0), c.suit) << c.index;
    }
    // A second curve on the graph: no longer the XY graph.
    const auto v = Courbe("V", {0, 1}, {0, 1});
    Lie(v);
    Affiche(F(0), v);
    panneau.IndexXY = 2;
    plan->ModifierCalibrageAuto(1);
    EXPECT_FALSE(Suit(0));
}

// Hiding the calibration items reaches the five items of each of the four graphs, and only them.
TEST_F(CalibrageAutoPlan, ItemsDeCalibrageMasques) {
    plan->ModifierCalibragePossible();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TFrameGraphique2D* f = F(i);
        EXPECT_FALSE(f->CalibragePossibleEnX());
        EXPECT_FALSE(f->CalibragePossibleEnY1());
        EXPECT_FALSE(f->CalibragePossibleEnY2());
        EXPECT_FALSE(f->CalibragePossibleEnY1Y2());
        EXPECT_FALSE(f->CalibragePossibleParPlage());
        EXPECT_TRUE(f->CalibrageGlobal1->isVisible());
        EXPECT_TRUE(f->AnnulerCalibrage1->isVisible());
    }
}

// The options applied again: every graph shows its optional items as the settings say.
TEST_F(CalibrageAutoPlan, OptionsAppliqueesAuxGraphes) {
    for (bool dispo : {false, true}) {
        ReglagesGraphe().FctMarqueurAcquisition = dispo;
        ReglagesGraphe().FctTangente = dispo;
        ReglagesGraphe().FctMethodedestangentes = dispo;
        plan->GereOption();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(F(i)->Marqueurdacquisition1->menuAction()->isVisible(), dispo) << i;
            EXPECT_EQ(F(i)->TangenteDispo(), dispo) << i;
            EXPECT_EQ(F(i)->N2->isVisible(), dispo) << i;
        }
    }
}

} // namespace

// The oscilloscope edition's ranges: "T" the duration, "X" and "Y" a pair of bounds, each only on the
// graphs that follow the acquisition and never while a document is read.
TEST_F(CalibrageAutoPlan, PlagesDeLOscilloscope) {
    F(0)->FeuilleGraphique->SetCalibrageAutoAbscisse(true);
    F(1)->FeuilleGraphique->SetCalibrageAutoAbscisse(false);
    const auto Y = [&](int i) {
        double xmin, xmax, a, b, c, d;
        bool y2;
        F(i)->RecuperePlage(xmin, xmax, a, b, c, d, y2);
        return Plage(a, b);
    };
    struct Cas {
        const char* texte;
        Plage x, y;
    };
    const Cas cas[] = {
        {"T: 4", {0, 4}, {-5, 5}},   {"X: -2/6", {-2, 6}, {-5, 5}}, {"Y: -3/3", {-2, 6}, {-3, 3}},
        {"Y: a/3", {-2, 6}, {-3, 3}}, {"Y: 1", {-2, 6}, {-3, 3}},   {"T:", {-2, 6}, {-3, 3}},
    };
    for (const Cas& c : cas) {
        plan->ModifierCalibrageAuto_Scope(c.texte);
        EXPECT_EQ(X(0), c.x) << c.texte;
        EXPECT_EQ(Y(0), c.y) << c.texte;
        EXPECT_EQ(X(1), Plage(-1, 1)) << c.texte;
        EXPECT_EQ(Y(1), Plage(-5, 5)) << c.texte;
    }
    lecture = true;
    plan->ModifierCalibrageAuto_Scope("Y: -1/1");
    plan->ModifierCalibrageAuto_Scope("X: 0/1");
    EXPECT_EQ(X(0), Plage(-2, 6));
    EXPECT_EQ(Y(0), Plage(-3, 3));
}
