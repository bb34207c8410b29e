// Where the Fourier, differential-equation and synthesis windows put their results, on the real
// libraries, offscreen, with the program's answer to a request for a new graph: a spectrum and a
// synthesis amplitude go on a graph of the spectrum class, the solutions of a differential equation
// on a graph of their own class, never on the recording's time graph, whether the time graph is
// alone, holds a statistics result too, or has a second graph beside it; the solution and its
// derivative are drawn against the integration variable.
#include "app/main/gestionfiche.h"
#include "app/processing/ficheequadiff.h"
#include "app/processing/fichefft.h"
#include "app/processing/fichestatistique.h"
#include "app/processing/fichesynthese.h"
#include "tests/app/fourier_environnement.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using std::numbers::pi;

class ResultatsGraphes : public EnvironnementFourier {
protected:
    void SetUp() override {
        EnvironnementFourier::SetUp();
        // As the program's dispatcher: notification 48 places the curve with the sender's four flags,
        // and 35 is answered with a new graph window, which becomes active.
        callback->Reaction = [this](const TAvertissement& a) {
            const TAvertissement copie = a;
            if (copie.Type == 35) {
                TFrameGraphique2D* g = Frame();
                OleCheck(affichages->ActiveGraphique(TFctGuid::StringToGuidSecurise(g->Get_IDF())));
                return;
            }
            if (copie.Type != 48) return;
            std::vector<std::string> l;
            for (size_t d = 0; d < copie.P3.size();) {
                size_t f = copie.P3.find("\r\n", d);
                if (f == std::string::npos) f = copie.P3.size();
                l.push_back(copie.P3.substr(d, f - d));
                d = f + 2;
            }
            ComPtr<IAffichage> r;
            OleCheck(affichages->PlaceCourbe(TFctGuid::StringToGuidSecurise(l.at(0)),
                                             TFctGuid::StringToGuidSecurise(l.at(1)), copie.P1, l.at(2),
                                             ToWordBool(copie.P2 & 1), ToWordBool(copie.P2 & 2),
                                             ToWordBool(copie.P2 & 64), ToWordBool(copie.P2 & 128), r.Put()));
        };
        TFicheSyntheseNouveauSpectre::InstalleChoixPlage([](int) { return 2; });
    }
    void TearDown() override {
        fenetres.clear();
        TFicheSyntheseNouveauSpectre::InstalleChoixPlage({});
        LibereGestionFiche();
        EnvironnementFourier::TearDown();
    }
    // 50 Hz over 1000 points at 1 ms, shown on the time graph.
    ComPtr<ICourbe2D> Enregistrement() {
        std::vector<double> x, y;
        for (int i = 0; i < 1000; ++i) {
            x.push_back(i * 1e-3);
            y.push_back(2 * std::sin(2 * pi * 50 * x.back()));
        }
        const auto u = Courbe("EA1", x, y, IDFUniteVolt, IDFUniteTemps);
        Affiche(Graphe, u);
        return u;
    }
    // The graph that shows the curve (its first display), null when none.
    TGUID GrapheDe(const TGUID& courbe) {
        ComPtr<IAffichage> a;
        if (affichages->Get_AffichageCourbe(courbe, 0, a.Put()) != S_OK || !a) return TGUID{};
        TGUID g{};
        OleCheck(a->Get_IDFGraphique(&g));
        return g;
    }
    TGUID Temps() const { return TFctGuid::StringToGuidSecurise(Graphe->Get_IDF()); }
    // The three situations of the time graph.
    enum Situation { Seul, ApresStatistiques, DeuxiemeGraphe };
    void Prepare(Situation s, const ComPtr<ICourbe2D>& u) {
        if (s == ApresStatistiques) {
            auto* st = Fiche<TFicheStatistique>();
            st->PanelSourceDragDrop(Info(u));
            st->BoutonCalcul->click();
            ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
            ASSERT_EQ(GrapheDe(st->Memoire().Destination()), Temps());
        } else if (s == DeuxiemeGraphe) {
            TFrameGraphique2D* g = Frame();
            OleCheck(affichages->ActiveGraphique(TFctGuid::StringToGuidSecurise(g->Get_IDF())));
            // A time curve on it: not a place for a spectrum either.
            std::vector<double> x{0, 1, 2}, y{1, 2, 3};
            const auto v = Courbe("V", x, y, IDFUniteVolt, IDFUniteTemps);
            Affiche(g, v);
        }
    }
    // The display shows the curve against its own abscissa (neither variable swapped).
    void ContreSaPropreAbscisse(const TGUID& courbe, const char* quoi) {
        ComPtr<IAffichage> a;
        ASSERT_EQ(affichages->Get_AffichageCourbe(courbe, 0, a.Put()), S_OK) << quoi;
        TGUID abscisse{};
        WordBool ordonneeX = WB_TRUE, abscisseY = WB_TRUE;
        OleCheck(a->Get_IDFAbscisee(&abscisse));
        OleCheck(a->Get_IDFCourbe2D_IsX(&ordonneeX));
        OleCheck(a->Get_IDFAbscisee_IsY(&abscisseY));
        EXPECT_EQ(abscisse, courbe) << quoi;
        EXPECT_FALSE(ordonneeX) << quoi;
        EXPECT_FALSE(abscisseY) << quoi;
    }
    // Every display of the time graph shows a curve of the recording's class (none of the results).
    void TempsSansResultat(const std::vector<TGUID>& resultats, const char* quoi) {
        for (const TGUID& r : resultats) EXPECT_NE(GrapheDe(r), Temps()) << quoi;
    }
    std::vector<std::unique_ptr<TFicheEquaDiff>> fenetres;
};

TEST_F(ResultatsGraphes, SpectreSurSonGraphe) {
    for (Situation s : {Seul, ApresStatistiques, DeuxiemeGraphe}) {
        SCOPED_TRACE(s);
        const auto u = Enregistrement();
        Prepare(s, u);
        auto* f = Fiche<TFicheFFT>();
        f->PanelSourceDragDrop(Info(u));
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        const TGUID spectre = f->Memoire().Destination();
        const TGUID g = GrapheDe(spectre);
        EXPECT_FALSE(g.IsNull());
        TempsSansResultat({spectre}, "spectre");
        // A second spectrum joins the first on its graph.
        f->BoutonNouvelleCourbeClick();
        const TGUID second = f->Memoire().Destination();
        EXPECT_NE(second, spectre);
        EXPECT_EQ(GrapheDe(second), g);
    }
}

TEST_F(ResultatsGraphes, SolutionsSurLeurGrapheContreLeTemps) {
    for (Situation s : {Seul, ApresStatistiques, DeuxiemeGraphe}) {
        SCOPED_TRACE(s);
        const auto u = Enregistrement();
        Prepare(s, u);
        fenetres.push_back(std::make_unique<TFicheEquaDiff>());
        TFicheEquaDiff* f = fenetres.back().get();
        f->CheckBoxDerivee->setChecked(true);
        f->NumericEdita->setText("1");
        f->NumericEditb->setText("1");
        f->NumericEditBorneMax->setText("5");
        f->NumericEditYInitial->setText("1");
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        const TGUID solution = f->Parametres().Source(), derivee = f->Parametres().Source2();
        TempsSansResultat({solution, derivee}, "solutions");
        EXPECT_FALSE(GrapheDe(solution).IsNull());
        EXPECT_EQ(GrapheDe(derivee), GrapheDe(solution));
        ContreSaPropreAbscisse(solution, "solution");
        ContreSaPropreAbscisse(derivee, "dérivée");
        // The boxes choose which curves are drawn, not their axes.
        f->CheckBoxDerivee->click();
        EXPECT_TRUE(GrapheDe(derivee).IsNull());
        f->CheckBoxDerivee->click();
        ContreSaPropreAbscisse(derivee, "dérivée remise");
    }
}

// y' = −y from y(0) = 1 and the oscillator y'' + y = 0 from y(0) = 1: what the graph draws, each
// curve's own abscissa against its ordinate, is the time against the exact solution and derivative.
TEST_F(ResultatsGraphes, SolutionEtDeriveeTraceesContreLeTemps) {
    struct Cas {
        const char* nom;
        int equation;
        std::function<double(double)> y, yp;
    } cas[] = {
        {"y' = -y", 0, [](double t) { return std::exp(-t); }, [](double t) { return -std::exp(-t); }},
        {"y'' + y = 0", 1, [](double t) { return std::cos(t); }, [](double t) { return -std::sin(t); }},
    };
    fenetres.push_back(std::make_unique<TFicheEquaDiff>());
    TFicheEquaDiff* f = fenetres.back().get();
    f->CheckBoxDerivee->setChecked(true);
    for (const Cas& c : cas) {
        f->bsSkinComboBoxTypeEquation->setCurrentIndex(c.equation);
        f->NumericEdita->setText("1");
        f->NumericEditb->setText(c.equation == 0 ? "1" : "0");
        f->NumericEditc->setText("1");
        f->NumericEditCoefExcitation1->setText("0");
        f->NumericEditYInitial->setText("1");
        f->NumericEditYPrimeInitial->setText("0");
        f->NumericEditBorneMin->setText("0");
        f->NumericEditBorneMax->setText("6");
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << c.nom << ": " << Messages.front().Texte;
        for (const auto& [idf, exacte] : {std::pair{f->Parametres().Source(), c.y}, std::pair{f->Parametres().Source2(), c.yp}}) {
            ContreSaPropreAbscisse(idf, c.nom);
            const auto courbe = CourbeParIDF(idf);
            const std::vector<double> t = Valeurs(courbe, true), y = Valeurs(courbe, false);
            ASSERT_EQ(t.size(), 1000u) << c.nom;
            EXPECT_NEAR(t.front(), 0, 1e-12) << c.nom;
            EXPECT_NEAR(t.back(), 6, 1e-9) << c.nom;
            for (size_t i = 0; i < t.size(); i += 37) EXPECT_NEAR(y[i], exacte(t[i]), 1e-4) << c.nom << " t=" << t[i];
        }
    }
}

TEST_F(ResultatsGraphes, SyntheseAmplitudeEtSpectreSurLeurGraphe) {
    for (Situation s : {Seul, ApresStatistiques, DeuxiemeGraphe}) {
        SCOPED_TRACE(s);
        const auto u = Enregistrement();
        Prepare(s, u);
        fiches.push_back(std::make_unique<TFicheSyntheseDepuisSpectres>(0));
        auto* f = static_cast<TFicheSyntheseDepuisSpectres*>(fiches.back().get());
        f->PanelSourceDragDrop(Info(u));
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        const TGUID amplitude = f->fIDFAmplitude;
        EXPECT_FALSE(GrapheDe(amplitude).IsNull());
        TempsSansResultat({amplitude}, "amplitude");
        // The synthesized signal is a time curve: beside its source.
        EXPECT_EQ(GrapheDe(f->Memoire().Destination()), Temps());

        // A new spectrum: on a graph of its own too.
        auto* n = Fiche<TFicheSyntheseNouveauSpectre>();
        n->EditNbPoints->setValue(64);
        n->bsSkinButton1->click();
        ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        const TGUID spectre = n->Memoire().Source();
        EXPECT_FALSE(GrapheDe(spectre).IsNull());
        TempsSansResultat({spectre, n->Memoire().Destination()}, "nouveau spectre");
    }
}

} // namespace
