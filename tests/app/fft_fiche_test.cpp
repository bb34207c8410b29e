// The Fourier analysis window on the real libraries, offscreen: spectra of known sines per type,
// weighting windows, validity level, the share of the spectrum kept, the range from the graph's
// selection or whole periods, the result curves (creation, reuse, placement, calibration), the saved
// settings per source, the end-of-acquisition recalculation, the hidden advanced controls.
#include "app/graph/feuillegraphique.h"
#include "app/graph/selection.h"
#include "app/processing/fichefft.h"
#include "shared/fourier.h"
#include "tests/app/fourier_environnement.h"

#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;
// 1024 points at 1 ms: lines every 1/1.024 Hz.
constexpr int N = 1024;
constexpr double Te = 1e-3;
constexpr double DeltaF = 1 / (N * Te);

class FicheFFTTest : public EnvironnementFourier {
protected:
    // Two sines on exact lines: 2 V on line 50, 0.5 V on line 120.
    ComPtr<ICourbe2D> DeuxSinus(const std::string& nom = "U") {
        std::vector<double> x, y;
        for (int i = 0; i < N; ++i) {
            x.push_back(i * Te);
            y.push_back(2 * std::sin(2 * pi * 50 * DeltaF * x.back()) +
                        0.5 * std::sin(2 * pi * 120 * DeltaF * x.back() + 0.3));
        }
        return Courbe(nom, x, y, IDFUniteVolt);
    }
    TFicheFFT* Fenetre(const ComPtr<ICourbe2D>& source, int selection = 0) {
        auto* f = Fiche<TFicheFFT>();
        f->PanelSourceDragDrop(Info(source));
        f->CBoxSelection->setCurrentIndex(selection);
        return f;
    }
    static ComPtr<ICourbe2D> Resultat(TFicheFFT* f) { return f->Memoire().FournirDestination(); }
};

// Each type on two known lines: amplitude, power, argument (the phase of each sine), sine and cosine
// coefficients (their signs aside); the result's
// abscissa is the frequency, its unit and class those of a spectrum.
TEST_F(FicheFFTTest, SpectreParTypeSurDeuxSinus) {
    const auto u = DeuxSinus();
    TFicheFFT* f = Fenetre(u);
    f->bsSkinComboBoxTailleCalibrage->setCurrentIndex(1);
    struct Cas {
        int type;
        const char* unite;
        double l50, l120;
    } cas[] = {{0, IDFUniteVolt, 2, 0.5},
               {1, IDFUnitePuissance, 4, 0.25},
               {3, IDFUniteVolt, 2, 0.5 * std::cos(0.3)},
               {4, IDFUniteVolt, 0, 0.5 * std::sin(0.3)}};
    for (const Cas& c : cas) {
        f->BoutonsType[static_cast<size_t>(c.type)]->setChecked(true);
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        const auto r = Resultat(f);
        const std::vector<double> x = Valeurs(r, true), y = Valeurs(r, false);
        ASSERT_EQ(y.size(), 512u) << c.type;
        EXPECT_NEAR(x[50], 50 * DeltaF, 1e-9);
        EXPECT_NEAR(std::abs(y[50]), c.l50, 1e-6) << c.type;
        EXPECT_NEAR(std::abs(y[120]), std::abs(c.l120), 1e-6) << c.type;
        EXPECT_NEAR(y[300], 0, 1e-9) << c.type;
        EXPECT_EQ(Unite(r), c.unite) << c.type;
        TGUID classe{};
        OleCheck(r->Get_ClassDeCourbe(&classe));
        EXPECT_EQ(GUIDToString(classe), IDFClasseSpectre);
        std::string ux;
        OleCheck(Variable(r, true)->Get_Unite(&ux));
        EXPECT_EQ(ux, IDFUniteFrequence);
        EXPECT_EQ(Nom(r).rfind(NomSpectre(c.type), 0), 0u) << Nom(r);
    }
    // The argument: the phase of each sine (0 and 0.3 rad).
    f->BoutonsType[2]->setChecked(true);
    f->BoutonCalcul->click();
    const std::vector<double> y = Valeurs(Resultat(f), false);
    EXPECT_NEAR(y[50], 0, 1e-6);
    EXPECT_NEAR(y[120], 0.3, 1e-6);
    EXPECT_EQ(Unite(Resultat(f)), IDFUniteArgument);
    EXPECT_EQ(f->AncienType(), 2);
    EXPECT_NE(f->bsSkinStdLabelDeltaF->text().toStdString().find("Hz"), std::string::npos)
        << f->bsSkinStdLabelDeltaF->text().toStdString();
    EXPECT_EQ(f->bsSkinStdLabelDeltaF->text().toStdString().rfind("Delta-F : ", 0), 0u);
}

// Each weighting window gives what the library gives with that window; the validity level clears
// the lines below its share of the largest.
TEST_F(FicheFFTTest, FenetresEtNiveauDeValidite) {
    const auto u = DeuxSinus();
    TFicheFFT* f = Fenetre(u);
    f->bsSkinComboBoxTailleCalibrage->setCurrentIndex(0);
    ComPtr<IFFT> fft;
    OleCheck(traitement->CoFFT(fft.Put()));
    std::vector<double> sansFenetre;
    for (int fenetre = 0; fenetre < 8; ++fenetre) {
        f->CBoxWind->setCurrentIndex(fenetre);
        f->BoutonCalcul->click();
        ComPtr<ICourbe2D> attendu = CourbeDeTravail();
        TLiberationCourbe liberation(attendu);
        int32_t a = 0, b = N - 1;
        double d1 = 0, d2 = 0;
        OleCheck(fft->Execute(u.Get(), attendu.Get(), 0, fenetre, 0, &a, &b, 1, &d1, &d2));
        const std::vector<double> y = Valeurs(Resultat(f), false);
        EXPECT_EQ(y, Valeurs(attendu, false)) << fenetre;
        if (fenetre == 0)
            sansFenetre = y;
        else
            EXPECT_NE(y, sansFenetre) << fenetre;
    }
    f->CBoxWind->setCurrentIndex(0);
    for (int niveau : {1, 20, 30}) {
        f->bsSkinSpinEditNiveauValidite->setValue(niveau);
        f->BoutonCalcul->click();
        const std::vector<double> y = Valeurs(Resultat(f), false);
        EXPECT_NEAR(y[50], 2, 1e-6);
        // 0.5 V is 25 % of 2 V.
        EXPECT_EQ(y[120] != 0, niveau < 25) << niveau;
    }
}

// "0 à Fe" ... "0 à Fe/8" keep n, n/2, n/4, n/8 points; "Auto" keeps max(min(2(j+1), h), m+2).
TEST_F(FicheFFTTest, PlageDuSpectre) {
    const auto u = DeuxSinus();
    TFicheFFT* f = Fenetre(u);
    const size_t attendu[] = {1024, 512, 256, 128, 122};
    for (int plage = 0; plage < 5; ++plage) {
        f->bsSkinComboBoxTailleCalibrage->setCurrentIndex(plage);
        f->BoutonCalcul->click();
        EXPECT_EQ(Valeurs(Resultat(f), false).size(), attendu[plage]) << plage;
        EXPECT_EQ(Valeurs(Resultat(f), true).size(), attendu[plage]) << plage;
    }
}

// The automatic length rule on the examples: the largest line 3 and the last non-zero line 10 of
// 512 keep 12 points; lines 1 to 511 all zero keep 512; ties go to the higher line.
TEST_F(FicheFFTTest, LongueurAutomatique) {
    const auto u = DeuxSinus();
    TFicheFFT* f = Fenetre(u);
    struct Cas {
        std::vector<std::pair<int, double>> lignes;
        size_t attendu;
    } cas[] = {{{{3, 5}, {10, 1}}, 12}, {{}, 512}, {{{0, 9}}, 512}, {{{4, 2}, {40, 2}}, 82}, {{{200, 1}}, 402}};
    f->BoutonCalcul->click();
    const ComPtr<ICourbe2D> d = Resultat(f);
    ASSERT_TRUE(d);
    for (const Cas& c : cas) {
        std::vector<double> x(N), y(N, 0);
        for (int i = 0; i < N; ++i) x[static_cast<size_t>(i)] = i;
        for (const auto& [i, v] : c.lignes) y[static_cast<size_t>(i)] = v;
        Remplir(Variable(d, true), x);
        Remplir(Variable(d, false), y);
        f->AjusteTailleAuto();
        EXPECT_EQ(Valeurs(d, false).size(), c.attendu);
        EXPECT_EQ(Valeurs(d, true).size(), c.attendu);
    }
}

// Manual: the graph's selection tool is on and bounds the analysis; one point gives the error and
// changes nothing but the source's selection. Automatic: the tool is off and the source's selection
// becomes whole periods. A graph selection change reaches the visible window; closing unlinks.
TEST_F(FicheFFTTest, SelectionDesPeriodes) {
    TFrameGraphique2D* graphe = Graphe;
    std::vector<double> x, y;
    for (int i = 0; i < 1000; ++i) {
        x.push_back(i * Te);
        y.push_back(std::sin(2 * pi * 50 * x.back()));
    }
    const auto u = Courbe("U", x, y, IDFUniteVolt);
    Affiche(graphe, u);
    TFicheFFT* f = Fenetre(u, 0);
    EXPECT_TRUE(graphe->SelectionActive());
    TSelection* s = graphe->FeuilleGraphique->Selection();
    s->XLimiteDebutReel = 0.5005;
    s->XLimiteFinReel = 0.1005;
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_EQ(SelectionDe(u), std::make_pair(101, 500));
    EXPECT_EQ(f->LimiteDebutReel(), 0.1005);

    // One point: the error; no new curve, type unchanged.
    const int32_t courbes = NbCourbes();
    f->BoutonsType[1]->setChecked(true);
    s->XLimiteDebutReel = 0.1995;
    s->XLimiteFinReel = 0.2005;
    f->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"Il n'y a pas assez de point"});
    EXPECT_EQ(NbCourbes(), courbes);
    EXPECT_EQ(f->AncienType(), 0);
    Messages.clear();
    f->BoutonsType[0]->setChecked(true);

    // The graph's selection follows to the window (notification 58).
    f->show();
    s->XLimiteDebutReel = 0.2005;
    s->XLimiteFinReel = 0.3005;
    f->MAJ_Selection();
    EXPECT_EQ(SelectionDe(u), std::make_pair(201, 300));
    f->hide();

    f->CBoxSelection->setCurrentIndex(1);
    EXPECT_FALSE(graphe->SelectionActive());
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    const auto [debut, fin] = SelectionDe(u);
    EXPECT_GE(debut, 0);
    EXPECT_GT(fin - debut, 900);
    // Whole periods of 20 points.
    const int reste = (fin - debut) % 20;
    EXPECT_TRUE(reste <= 1 || reste >= 19) << debut << " " << fin;
    // The spectrum's peak on 50 Hz within one line.
    const std::vector<double> fx = Valeurs(Resultat(f), true), fy = Valeurs(Resultat(f), false);
    const size_t pic = static_cast<size_t>(std::max_element(fy.begin() + 1, fy.end()) - fy.begin());
    EXPECT_NEAR(fx[pic], 50, fx[1] * 1.01);

    f->CBoxSelection->setCurrentIndex(0);
    EXPECT_TRUE(graphe->SelectionActive());
    f->close();
    EXPECT_EQ(SelectionDe(u), std::make_pair(-1, -1));
    EXPECT_FALSE(graphe->SelectionActive());
}

// A type change keeps the former result and makes a new one, placed; the same type reuses it;
// "Nouvelle Courbe" with the same type makes another one, placed; "Calibrage Automatique" sends 15.
TEST_F(FicheFFTTest, CourbesResultat) {
    const auto u = DeuxSinus();
    TFicheFFT* f = Fenetre(u);
    const int32_t n0 = NbCourbes();
    f->BoutonCalcul->click();
    const auto premier = Resultat(f);
    ASSERT_TRUE(premier);
    EXPECT_EQ(NbCourbes(), n0 + 1);
    EXPECT_TRUE(Place(premier));
    EXPECT_EQ(Nom(premier).rfind("S_Amplitude", 0), 0u);

    callback->Recus.clear();
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 1);
    EXPECT_EQ(Idf(Resultat(f)), Idf(premier));
    const auto calibrages = Recus(15);
    ASSERT_EQ(calibrages.size(), 1u);
    EXPECT_EQ(calibrages[0].P3, Texte(premier));
    f->CheckBoxCalibrageAuto->setChecked(false);
    callback->Recus.clear();
    f->BoutonCalcul->click();
    EXPECT_TRUE(Recus(15).empty());

    f->BoutonsType[1]->setChecked(true);
    f->BoutonCalcul->click();
    const auto puissance = Resultat(f);
    EXPECT_EQ(NbCourbes(), n0 + 2);
    EXPECT_NE(Idf(puissance), Idf(premier));
    EXPECT_EQ(Nom(puissance).rfind("S_Puissance", 0), 0u) << Nom(puissance);
    EXPECT_TRUE(Place(puissance));
    EXPECT_NEAR(Valeurs(premier, false)[50], 2, 1e-6);
    EXPECT_NEAR(Valeurs(puissance, false)[50], 4, 1e-6);
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 2);

    // The button is in the "Avancé" panel.
    f->BoutonNouvelleCourbe->click();
    EXPECT_EQ(NbCourbes(), n0 + 2);
    f->bsSkinGroupBoxAvance->setChecked(true);
    f->BoutonNouvelleCourbe->click();
    EXPECT_EQ(NbCourbes(), n0 + 3);
    const auto autre = Resultat(f);
    EXPECT_NE(Idf(autre), Idf(puissance));
    EXPECT_TRUE(Place(autre));
    EXPECT_NEAR(Valeurs(autre, false)[50], 4, 1e-6);
}

// "DATA-FFT" round trip and defaults; a source's settings come back when it is dropped again.
TEST_F(FicheFFTTest, DonneesParSource) {
    const auto u = DeuxSinus("U");
    OleCheck(u->Set_DebutSelection(3));
    OleCheck(u->Set_FinSelection(9));
    const std::string t = TDataPourFFT::GetData(3, 5, true, false, 0, 0.25, 0.75, 40, u.Get(), 2);
    EXPECT_NE(t.find("DATA-FFT"), std::string::npos);
    int32_t type = -9, fen = -9, sel = -9, debut = -9, fin = -9, niveau = -9, plage = -9;
    bool logY = false, recalcul = true;
    double dr = 0, fr = 0;
    TDataPourFFT::SetData(t, type, fen, logY, recalcul, sel, debut, fin, dr, fr, niveau, plage);
    EXPECT_EQ(std::vector<int32_t>({type, fen, sel, debut, fin, niveau, plage}),
              std::vector<int32_t>({3, 5, 0, 3, 9, 40, 2}));
    EXPECT_TRUE(logY);
    EXPECT_FALSE(recalcul);
    EXPECT_EQ(dr, 0.25);
    EXPECT_EQ(fr, 0.75);
    TDataPourFFT::SetData("", type, fen, logY, recalcul, sel, debut, fin, dr, fr, niveau, plage);
    EXPECT_EQ(std::vector<int32_t>({type, fen, sel, debut, fin, niveau, plage}),
              std::vector<int32_t>({0, 0, 1, -1, -1, 1, 4}));
    EXPECT_FALSE(logY);
    EXPECT_TRUE(recalcul);
    EXPECT_TRUE(std::isnan(dr) && std::isnan(fr));

    const auto v = DeuxSinus("V");
    TFicheFFT* f = Fenetre(u);
    f->BoutonsType[1]->setChecked(true);
    f->CBoxWind->setCurrentIndex(4);
    f->bsSkinSpinEditNiveauValidite->setValue(7);
    f->bsSkinComboBoxTailleCalibrage->setCurrentIndex(2);
    f->BoutonCalcul->click();
    f->PanelSourceDragDrop(Info(v));
    EXPECT_EQ(f->TypeSpectre(), 0);
    EXPECT_EQ(f->CBoxWind->currentIndex(), 0);
    EXPECT_EQ(f->CBoxSelection->currentIndex(), 1);
    EXPECT_TRUE(f->CaseRecalcul->isChecked());
    f->PanelSourceDragDrop(Info(u));
    EXPECT_EQ(f->TypeSpectre(), 1);
    EXPECT_EQ(f->CBoxWind->currentIndex(), 4);
    EXPECT_EQ(f->bsSkinSpinEditNiveauValidite->value(), 7);
    EXPECT_EQ(f->bsSkinComboBoxTailleCalibrage->currentIndex(), 2);
    EXPECT_EQ(f->CBoxSelection->currentIndex(), 0);
}

// End of an acquisition: recomputed only with "Re calcul si F10" and a source.
TEST_F(FicheFFTTest, CalculAutomatique) {
    auto* vide = Fiche<TFicheFFT>();
    vide->CaseRecalcul->setChecked(true);
    const int32_t n0 = NbCourbes();
    vide->CalculAutomatique();
    EXPECT_EQ(NbCourbes(), n0);

    const auto u = DeuxSinus();
    TFicheFFT* f = Fenetre(u);
    f->CaseRecalcul->setChecked(false);
    f->CalculAutomatique();
    EXPECT_FALSE(Resultat(f));
    f->CaseRecalcul->setChecked(true);
    f->CalculAutomatique();
    ASSERT_TRUE(Resultat(f));
    EXPECT_NEAR(Valeurs(Resultat(f), false)[50], 2, 1e-6);
    // The source changes: the next end of acquisition follows it.
    std::vector<double> y = Valeurs(u, false);
    for (double& v : y) v *= 3;
    Remplir(Variable(u, false), y);
    f->CalculAutomatique();
    EXPECT_NEAR(Valeurs(Resultat(f), false)[50], 6, 1e-6);
}

// Without the advanced key the type, window, level and "%" never show and their saved values are
// used.
TEST_F(FicheFFTTest, SansFonctionsAvancees) {
    Configure(false);
    const auto u = DeuxSinus();
    TFicheFFT* f = Fiche<TFicheFFT>();
    f->PanelSourceDragDrop(Info(u));
    EXPECT_FALSE(f->Avance());
    f->show();
    f->bsSkinGroupBoxAvance->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{f->RGSpecType, f->CBoxWind, f->bsSkinSpinEditNiveauValidite,
                                                      f->LabelPourcent, f->LabelFenetre, f->LabelNiveau})
        EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(f->CBoxSelection->isVisible());
    EXPECT_TRUE(f->BoutonNouvelleCourbe->isVisible());
    f->bsSkinGroupBoxAvance->setChecked(false);
    f->bsSkinGroupBoxAvance->setChecked(true);
    EXPECT_FALSE(f->RGSpecType->isVisible());
    // A power spectrum saved for this source.
    f->Memoire().ValidationDuTraitement(TDataPourFFT::GetData(1, 0, false, true, 0, NAN, NAN, 1, u.Get(), 1), false);
    f->RestaureParametres();
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_NEAR(Valeurs(Resultat(f), false)[50], 4, 1e-6);
    f->hide();
}

} // namespace
