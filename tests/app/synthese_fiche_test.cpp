// The harmonic synthesis windows on the real libraries, offscreen: the saved settings, the fade
// window of the emission, the new spectrum and its synthesis, the harmonic sequence, the change
// detection, the three windows working from the spectra of a curve, the graph's pointer tool, and
// the choice between the windows with its options.
#include "app/graph/ensembleadaptation.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/pointeur.h"
#include "app/main/gestionfiche.h"
#include "app/processing/fichesynthese.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/app/fourier_environnement.h"

#include <cmath>
#include <numbers>
#include <unistd.h>

namespace {

using std::numbers::pi;

class Synthese : public EnvironnementFourier {
protected:
    void SetUp() override {
        EnvironnementFourier::SetUp();
        TFicheSyntheseNouveauSpectre::InstalleChoixPlage([this](int) { return plage; });
    }
    void TearDown() override {
        TFicheSyntheseNouveauSpectre::InstalleChoixPlage({});
        LibereGestionFiche();
        EnvironnementFourier::TearDown();
    }
    // A new spectrum of n lines on range 2 (10 Hz per line).
    TFicheSyntheseNouveauSpectre* NouveauSpectre(int n = 1024) {
        auto* f = Fiche<TFicheSyntheseNouveauSpectre>();
        f->EditNbPoints->setValue(n);
        f->bsSkinButton1->click();
        return f;
    }
    // Sets line i of the curve's ordinate and tells the window, as the document's broadcast does.
    static void Ligne(TFicheSyntheseBase* f, const ComPtr<ICourbe2D>& c, int i, double v) {
        OleCheck(Variable(c, false)->Set_Valeur(v, i));
        f->CourbeModifier(Texte(c));
    }
    // 50 periods of 2 sin(2π·50t) + 0.5 sin(2π·150t + 0.3) over 1000 points at 1 ms.
    ComPtr<ICourbe2D> Signal(const std::string& nom = "U") {
        std::vector<double> x, y;
        for (int i = 0; i < 1000; ++i) {
            x.push_back(i * 1e-3);
            y.push_back(2 * std::sin(2 * pi * 50 * x.back()) + 0.5 * std::sin(2 * pi * 150 * x.back() + 0.3));
        }
        return Courbe(nom, x, y, IDFUniteVolt, IDFUniteTemps);
    }
    static double EcartMax(const std::vector<double>& a, const std::vector<double>& b) {
        double e = a.size() == b.size() ? 0 : INFINITY;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) e = std::max(e, std::abs(a[i] - b[i]));
        return e;
    }
    ComPtr<ICourbe2D> ParNom(const std::string& nom) {
        ComPtr<ICourbe2D> c;
        if (courbes->RechercherCourbe(nom, c.Put()) != S_OK) c = nullptr;
        return c;
    }
    TFicheSyntheseDepuisSpectres* Spectres(int type) {
        fiches.push_back(std::make_unique<TFicheSyntheseDepuisSpectres>(type));
        return static_cast<TFicheSyntheseDepuisSpectres*>(fiches.back().get());
    }
    int plage = 2;
};

// "DATA-SYNTHESE" round trip and its defaults; the fade window for several point counts.
TEST_F(Synthese, DonneesEtFenetreDAttenuation) {
    const TGUID g = TFctGuid::StringToGuidSecurise("{11111111-2222-3333-4444-555555555555}");
    const std::string t = TDataPourSyntheseBase::GetData(512, 2.5e-4, false, false, true, 1, 2, 3, 4000000000u, g);
    EXPECT_NE(t.find("DATA-SYNTHESE"), std::string::npos);
    int32_t n = 0;
    double te = 0;
    bool recalcul = true, avance = true, filtre = false;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    TGUID lu{};
    TDataPourSyntheseBase::SetData(t, n, te, recalcul, avance, filtre, a, b, c, d, lu);
    EXPECT_EQ(n, 512);
    EXPECT_EQ(te, 2.5e-4);
    EXPECT_FALSE(recalcul);
    EXPECT_FALSE(avance);
    EXPECT_TRUE(filtre);
    EXPECT_EQ(std::vector<uint32_t>({a, b, c, d}), std::vector<uint32_t>({1, 2, 3, 4000000000u}));
    EXPECT_EQ(lu, g);
    TDataPourSyntheseBase::SetData("", n, te, recalcul, avance, filtre, a, b, c, d, lu);
    EXPECT_EQ(n, 200);
    EXPECT_EQ(te, 5e-6);
    EXPECT_TRUE(recalcul && avance && !filtre);
    EXPECT_EQ(std::vector<uint32_t>({a, b, c, d}), std::vector<uint32_t>({0, 0, 0, 0}));
    EXPECT_TRUE(lu.IsNull());

    // 100 points: 0, 1/9 .. 1 over 0..9, 1 from 10 to 90, then 0.9 .. 0.1.
    const std::vector<double> w = FenetreAttenuation(100);
    for (int i = 0; i <= 9; ++i) EXPECT_NEAR(w[static_cast<size_t>(i)], i / 9.0, 1e-12) << i;
    for (int i = 10; i <= 90; ++i) EXPECT_EQ(w[static_cast<size_t>(i)], 1) << i;
    for (int i = 91; i <= 99; ++i) EXPECT_NEAR(w[static_cast<size_t>(i)], (100 - i) / 10.0, 1e-12) << i;
    struct Cas {
        int n;
        std::vector<double> attendu;
    } cas[] = {{5, {1, 1, 1, 1, 1}},
               // round(1.5) = 2: q = 1.
               {15, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 / 1.5}},
               // round(2.5) = 2 (halves to even): q = 1.
               {25, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 / 2.5}},
               // round(3.5) = 4: q = 3.
               {35, {0, 1 / 3.0, 2 / 3.0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                     1, 1, 1, 1, 3 / 3.5, 2 / 3.5, 1 / 3.5}}};
    for (const Cas& k : cas) {
        const std::vector<double> v = FenetreAttenuation(k.n);
        ASSERT_EQ(v.size(), k.attendu.size()) << k.n;
        EXPECT_LT(EcartMax(v, k.attendu), 1e-12) << k.n;
    }
}

// A new spectrum: its lines and abscissas, the result made once; a line raised to 1 V gives a 1 V
// sine at its frequency over the chosen periods; the fundamental follows the strongest line; an
// all-zero spectrum gives zeros; cancelling the range dialog creates nothing.
TEST_F(Synthese, NouveauSpectre) {
    const int32_t n0 = NbCourbes();
    plage = -1;
    auto* f = NouveauSpectre();
    EXPECT_EQ(NbCourbes(), n0);
    EXPECT_TRUE(f->Spectre().IsNull());
    plage = 2;
    f->bsSkinButton1->click();
    EXPECT_EQ(NbCourbes(), n0 + 2);
    const ComPtr<ICourbe2D> s = CourbeParIDF(f->Spectre()), r = f->Memoire().FournirDestination();
    ASSERT_TRUE(s && r);
    const std::vector<double> x = Valeurs(s, true);
    ASSERT_EQ(x.size(), 1024u);
    EXPECT_EQ(x[1], 10);
    EXPECT_EQ(x.back(), 10230);
    EXPECT_EQ(Valeurs(s, false), std::vector<double>(1024, 0.0));
    TGUID classe{};
    OleCheck(s->Get_ClassDeCourbe(&classe));
    EXPECT_EQ(GUIDToString(classe), IDFClasseSpectre);
    EXPECT_EQ(Unite(s), IDFUniteVolt);
    std::string nomX;
    OleCheck(Variable(r, true)->Get_Nom(&nomX));
    EXPECT_EQ(nomX, "Temps");
    EXPECT_TRUE(Place(s));
    EXPECT_TRUE(Place(r));

    // Line 100 (1000 Hz) to 1 V: 3 periods in 1024 points.
    Ligne(f, s, 100, 1);
    std::vector<double> t = Valeurs(r, true), y = Valeurs(r, false);
    ASSERT_EQ(y.size(), 1024u);
    const double te = 3.0 / (1000 * 1024);
    EXPECT_NEAR(t[1] - t[0], te, 1e-15);
    for (size_t i = 0; i < y.size(); i += 37) EXPECT_NEAR(y[i], std::sin(2 * pi * 1000 * t[i]), 1e-9) << i;
    EXPECT_EQ(TFicheSyntheseNouveauSpectre::FrequenceFondamentale(s), 1000);
    // A weaker second line keeps the fundamental; a stronger one takes it.
    Ligne(f, s, 300, 0.5);
    EXPECT_NEAR(Valeurs(r, true)[1], te, 1e-15);
    Ligne(f, s, 300, 2);
    EXPECT_NEAR(Valeurs(r, true)[1], 3.0 / (3000 * 1024), 1e-15);
    // All zero: zeros (line 1's frequency as fundamental).
    Ligne(f, s, 100, 0);
    Ligne(f, s, 300, 0);
    EXPECT_EQ(TFicheSyntheseNouveauSpectre::FrequenceFondamentale(s), 10);
    EXPECT_LT(EcartMax(Valeurs(r, false), std::vector<double>(1024, 0.0)), 1e-12);
    EXPECT_EQ(NbCourbes(), n0 + 2);

    // Another spectrum: a new source with a result of its own; the former ones stay.
    plage = 4;
    f->bsSkinButton1->click();
    EXPECT_EQ(NbCourbes(), n0 + 4);
    EXPECT_EQ(Valeurs(CourbeParIDF(f->Spectre()), true)[1], 1000);
    EXPECT_NE(Idf(f->Memoire().FournirDestination()), Idf(r));
    EXPECT_TRUE(CourbeParIDF(Idf(s)));
}

// A new spectrum on a shown graph goes on its secondary ordinate, below the result: the secondary
// range puts the spectrum's -10 to 10 V in the lower half, the main range the result in the upper
// half.
TEST_F(Synthese, NouveauSpectreDansLaMoitieBasse) {
    Graphe->resize(600, 400);
    Graphe->Resize();
    Graphe->show();
    Graphe->FeuilleGraphique->AffectePlage(0, 1, -1, 1, -1, 1, true, false);
    auto* f = NouveauSpectre(1024);
    const ComPtr<ICourbe2D> s = CourbeParIDF(f->Spectre()), r = f->Memoire().FournirDestination();
    ComPtr<IAffichage> as, ar;
    ASSERT_EQ(affichages->Get_AffichageCourbe(Idf(s), 0, as.Put()), S_OK);
    ASSERT_EQ(affichages->Get_AffichageCourbe(Idf(r), 0, ar.Put()), S_OK);
    TGUID gs{}, gr{};
    OleCheck(as->Get_IDFGraphique(&gs));
    OleCheck(ar->Get_IDFGraphique(&gr));
    EXPECT_EQ(GUIDToString(gs), Graphe->Get_IDF());
    EXPECT_EQ(GUIDToString(gr), Graphe->Get_IDF());
    WordBool principale = WB_TRUE;
    OleCheck(as->Get_OrdonneePrincipale(&principale));
    EXPECT_FALSE(principale);
    OleCheck(ar->Get_OrdonneePrincipale(&principale));
    EXPECT_TRUE(principale);

    TEnsembleAdaptation* ad = Graphe->FeuilleGraphique->FAdaptation.get();
    IAdaptationReelToReel* y1 = ad->OrdonneePrincipale.Get();
    IAdaptationReelToReel* y2 = ad->OrdonneeSecondaire.Get();
    // The graph's global calibration spreads: the main curves over the top, the spectrum (its
    // display range -10 to 10 V with the calibration's margin) over the bottom.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, y2min = 0, y2max = 0;
    Graphe->FeuilleGraphique->GestionCourbes()->CalibrageGlobal(xmin, xmax, ymin, ymax, y2min, y2max, true, false,
                                                                 false, false);
    ASSERT_LE(y2min, -10);
    ASSERT_GE(y2max, 10);
    const double a = ymax - ymin, c = y2max - y2min;
    ASSERT_GT(a, 0);
    EXPECT_NEAR(Min1(y2), y2min - 0.05 * c, 1e-9);
    EXPECT_NEAR(Max1(y2), y2max + 1.1 * c, 1e-9);
    EXPECT_NEAR(Min1(y1), ymin - 1.1 * a, 1e-9);
    EXPECT_NEAR(Max1(y1), ymax + 0.05 * a, 1e-9);
    // On screen (rows grow downwards): the spectrum below the middle, the result above it.
    const int milieu = ad->OrdonneeReelToPixel((Min1(y2) + Max1(y2)) / 2, false);
    EXPECT_GT(ad->OrdonneeReelToPixel(10, false), milieu);
    EXPECT_GT(ad->OrdonneeReelToPixel(-10, false), ad->OrdonneeReelToPixel(10, false));
    EXPECT_LT(ad->OrdonneeReelToPixel(ymin, true), milieu);
    Graphe->hide();
}

// The finishing of a synthesis widens the result's display range to its values when the scale of a
// shown graph lies inside them, never narrows it, and leaves it alone for a hidden graph.
TEST_F(Synthese, LaPlageDuResultatSElargit) {
    Graphe->resize(600, 400);
    Graphe->Resize();
    Graphe->show();
    auto* f = NouveauSpectre(64);
    const ComPtr<ICourbe2D> s = CourbeParIDF(f->Spectre()), r = f->Memoire().FournirDestination();
    ASSERT_TRUE(Place(r));
    const ComPtr<ICourbe1D> ry = Variable(r, false);
    struct Cas {
        bool visible;
        double echelleMin, echelleMax; // the graph's main ordinate
        double raie;                   // line 3's amplitude
        bool elargiMin, elargiMax;     // the range takes the values' minimum, maximum
    } cas[] = {{true, -1, 1, 5, true, true},       {true, -20, 20, 2, false, false},
               {true, -20, 1, 3, false, true},     {true, -1, 20, 4, true, false},
               {false, -1, 1, 8, false, false}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.raie);
        Graphe->setVisible(k.visible);
        Graphe->FeuilleGraphique->AffectePlage(0, 1, k.echelleMin, k.echelleMax, -1, 1, true, false);
        OleCheck(ry->Set_MinPlageCapteur(-0.5));
        OleCheck(ry->Set_MaxPlageCapteur(0.5));
        Ligne(f, s, 3, k.raie);
        double dmin = 0, dmax = 0, pmin = 0, pmax = 0;
        OleCheck(ry->Get_DataMin(&dmin));
        OleCheck(ry->Get_DataMax(&dmax));
        ASSERT_NEAR(dmax, k.raie, 0.05 * k.raie);
        OleCheck(ry->Get_MinPlageCapteur(&pmin));
        OleCheck(ry->Get_MaxPlageCapteur(&pmax));
        EXPECT_EQ(pmin, k.elargiMin ? dmin : -0.5);
        EXPECT_EQ(pmax, k.elargiMax ? dmax : 0.5);
    }
    Graphe->hide();
}

// Only a change of the spectrum re-synthesizes (once); an unrelated curve does nothing.
TEST_F(Synthese, DetectionDesChangements) {
    auto* f = NouveauSpectre(64);
    const ComPtr<ICourbe2D> s = CourbeParIDF(f->Spectre()), r = f->Memoire().FournirDestination();
    Ligne(f, s, 3, 1);
    EXPECT_FALSE(f->CourbesSourcesModidiees());
    const auto autre = Courbe("W", {0, 1, 2}, {1, 2, 3});
    const std::vector<double> avant = Valeurs(r, false);
    OleCheck(Variable(autre, false)->Set_Valeur(7, 1));
    f->CourbeModifier(Texte(autre));
    EXPECT_EQ(Valeurs(r, false), avant);
    OleCheck(Variable(s, false)->Set_Valeur(0.5, 5));
    EXPECT_TRUE(f->CourbesSourcesModidiees());
    f->CourbeModifier(Texte(s));
    EXPECT_FALSE(f->CourbesSourcesModidiees());
    EXPECT_NE(Valeurs(r, false), avant);
}

// The sequence on lines 0, 5 and 9: forward and back one line at a time, the buttons following;
// "Conserver courbe actuelle" keeps a copy; rolling the box up gives every line back; a window
// without spectrum keeps its buttons disabled; closing stops the sequence; an active pointer tool
// rolls the box up.
TEST_F(Synthese, SequenceHarmonique) {
    auto* vide = Fiche<TFicheSyntheseNouveauSpectre>();
    vide->GroupBoxSequence->setChecked(true);
    EXPECT_FALSE(vide->SequenceEnCours());
    EXPECT_FALSE(vide->BoutonRaieSuivante->isEnabled());
    EXPECT_FALSE(vide->BoutonRaiePrecedente->isEnabled());
    EXPECT_FALSE(vide->BoutonConserverCourbe->isEnabled());

    auto* f = NouveauSpectre(10);
    const ComPtr<ICourbe2D> s = CourbeParIDF(f->Spectre()), r = f->Memoire().FournirDestination();
    for (const auto& [i, v] : {std::pair<int, double>{0, 0.2}, {5, 1}, {9, 0.5}}) Ligne(f, s, i, v);
    const std::vector<double> lignes = Valeurs(s, false);
    f->GroupBoxSequence->setChecked(true);
    ASSERT_TRUE(f->SequenceEnCours());
    EXPECT_EQ(Valeurs(s, false), std::vector<double>(10, 0.0));
    EXPECT_TRUE(f->BoutonRaieSuivante->isEnabled());
    EXPECT_FALSE(f->BoutonRaiePrecedente->isEnabled());
    std::vector<double> attendu(10, 0.0);
    for (int i : {0, 5, 9}) {
        f->BoutonRaieSuivante->click();
        attendu[static_cast<size_t>(i)] = lignes[static_cast<size_t>(i)];
        EXPECT_EQ(Valeurs(s, false), attendu) << i;
        EXPECT_TRUE(f->BoutonRaiePrecedente->isEnabled());
    }
    EXPECT_FALSE(f->BoutonRaieSuivante->isEnabled());
    const int32_t n = NbCourbes();
    f->BoutonConserverCourbe->click();
    EXPECT_EQ(NbCourbes(), n + 1);
    f->BoutonRaiePrecedente->click();
    attendu[9] = 0;
    EXPECT_EQ(Valeurs(s, false), attendu);
    f->BoutonRaiePrecedente->click();
    attendu[5] = 0;
    EXPECT_EQ(Valeurs(s, false), attendu);
    EXPECT_TRUE(f->BoutonRaieSuivante->isEnabled());
    // The result follows the lines shown (the broadcast of each change).
    f->CourbeModifier(Texte(s));
    EXPECT_LT(EcartMax(Valeurs(r, false), std::vector<double>(10, 0.2)), 1e-12);

    f->GroupBoxSequence->setChecked(false);
    EXPECT_FALSE(f->SequenceEnCours());
    EXPECT_EQ(Valeurs(s, false), lignes);

    // Closing while running gives the lines back.
    f->GroupBoxSequence->setChecked(true);
    f->BoutonRaieSuivante->click();
    f->show();
    f->close();
    EXPECT_FALSE(f->SequenceEnCours());
    EXPECT_EQ(Valeurs(s, false), lignes);

    // A pointer tool becoming active rolls up the box of a visible window.
    EnregistreFichesFourier();
    auto* g = dynamic_cast<TFicheSyntheseNouveauSpectre*>(GestionFiche().FicheParIndex(35));
    ASSERT_TRUE(g);
    g->EditNbPoints->setValue(10);
    g->bsSkinButton1->click();
    const ComPtr<ICourbe2D> s2 = CourbeParIDF(g->Spectre());
    Ligne(g, s2, 2, 1);
    g->show();
    g->GroupBoxSequence->setChecked(true);
    ASSERT_TRUE(g->SequenceEnCours());
    TFrameGraphique2D* graphe = Frame();
    graphe->FeuilleGraphique->Pointeur()->Execute(true);
    EXPECT_FALSE(g->GroupBoxSequence->isChecked());
    EXPECT_FALSE(g->SequenceEnCours());
    EXPECT_EQ(Valeurs(s2, false)[2], 1);
    g->hide();
}

// The pointer tool: off and on; dragging a point and releasing stores its new ordinate (0 near the
// zero line), which re-synthesizes the new spectrum.
TEST_F(Synthese, PointeurDeplaceUneRaie) {
    auto* f = NouveauSpectre(16);
    const ComPtr<ICourbe2D> s = CourbeParIDF(f->Spectre()), r = f->Memoire().FournirDestination();
    TFrameGraphique2D* graphe = Frame(600, 400);
    Affiche(graphe, s);
    graphe->FeuilleGraphique->AffectePlage(-10, 160, -10, 10, -10, 10, false, false);
    TPointeur* p = graphe->FeuilleGraphique->Pointeur();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->Actif());
    TEnsembleAdaptation* ad = graphe->FeuilleGraphique->FAdaptation.get();
    const int x = ad->AbscisseReelToPixel(40), y0 = ad->OrdonneeReelToPixel(0, true);
    const int y5 = ad->OrdonneeReelToPixel(5, true);
    // Off: nothing moves.
    const int y4 = ad->OrdonneeReelToPixel(4, true);
    graphe->FeuilleGraphique->SourisDown(Qt::LeftButton, x, y0);
    graphe->FeuilleGraphique->SourisMove(Qt::LeftButton, x, y4);
    graphe->FeuilleGraphique->SourisUp(Qt::LeftButton, x, y4);
    EXPECT_EQ(Valeurs(s, false)[4], 0);
    p->Execute(true);
    EXPECT_TRUE(p->Actif());
    graphe->FeuilleGraphique->SourisDown(Qt::LeftButton, x, y0);
    EXPECT_TRUE(p->PremierPointOk());
    EXPECT_EQ(p->PointEnCours(), 4);
    graphe->FeuilleGraphique->SourisMove(Qt::LeftButton, x, y5);
    graphe->FeuilleGraphique->SourisUp(Qt::LeftButton, x, y5);
    EXPECT_NEAR(Valeurs(s, false)[4], 5, 0.1);
    f->CourbeModifier(Texte(s));
    const std::vector<double> y = Valeurs(r, false);
    EXPECT_NEAR(*std::max_element(y.begin(), y.end()), Valeurs(s, false)[4], 0.05);
    // Dropped close to the zero line: exactly 0.
    const int yp = ad->OrdonneeReelToPixel(Valeurs(s, false)[4], true);
    graphe->FeuilleGraphique->SourisDown(Qt::LeftButton, x, yp);
    graphe->FeuilleGraphique->SourisMove(Qt::LeftButton, x, y0 + 2);
    graphe->FeuilleGraphique->SourisUp(Qt::LeftButton, x, y0 + 2);
    EXPECT_EQ(Valeurs(s, false)[4], 0);
    p->Execute(false);
    EXPECT_FALSE(p->Actif());
}

// The series window: the two series curves made from the source, placed, reused by the next
// "Calcul"; the display ranges put the sine series above the cosine series; the result matches the
// source; dragging a line re-synthesizes without a transform; an unrelated curve does nothing.
TEST_F(Synthese, DepuisSeries) {
    const auto u = Signal();
    auto* f = Spectres(1);
    f->PanelSourceDragDrop(Info(u));
    ASSERT_TRUE(f->BoutonCalcul->isEnabled());
    const int32_t n0 = NbCourbes();
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_EQ(NbCourbes(), n0 + 3);
    const ComPtr<ICourbe2D> sinus = ParNom("Série Sinus de U"), cosinus = ParNom("Série Cosinus de U");
    ASSERT_TRUE(sinus && cosinus);
    EXPECT_EQ(Idf(sinus), f->IDFCourbe1());
    EXPECT_TRUE(Place(sinus));
    EXPECT_TRUE(Place(cosinus));
    double min1 = 0, max1 = 0, min2 = 0, max2 = 0;
    OleCheck(Variable(sinus, false)->Get_MinPlageCapteur(&min1));
    OleCheck(Variable(sinus, false)->Get_MaxPlageCapteur(&max1));
    OleCheck(Variable(cosinus, false)->Get_MinPlageCapteur(&min2));
    OleCheck(Variable(cosinus, false)->Get_MaxPlageCapteur(&max2));
    EXPECT_LT(min1, -std::abs(max1));
    EXPECT_GT(max2, std::abs(min2));
    const ComPtr<ICourbe2D> r = f->Memoire().FournirDestination();
    EXPECT_LT(EcartMax(Valeurs(r, false), Valeurs(u, false)), 0.1);
    EXPECT_EQ(Valeurs(r, false).size(), 1000u);
    EXPECT_NE(SelectionDe(u), std::make_pair(-1, -1));

    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 3);
    EXPECT_EQ(Idf(ParNom("Série Sinus de U")), Idf(sinus));

    const auto autre = Courbe("W", {0, 1, 2}, {1, 2, 3});
    const std::vector<double> avant = Valeurs(r, false);
    f->CourbeModifier(Texte(autre));
    EXPECT_EQ(Valeurs(r, false), avant);
    // One line of the sine series moved: the result follows, the spectra stay as they are.
    std::vector<double> ls = Valeurs(sinus, false);
    const std::vector<double> lc = Valeurs(cosinus, false);
    size_t pic = static_cast<size_t>(std::max_element(ls.begin() + 1, ls.end()) - ls.begin());
    Ligne(f, sinus, static_cast<int>(pic), 0);
    ls[pic] = 0;
    EXPECT_EQ(Valeurs(sinus, false), ls);
    EXPECT_EQ(Valeurs(cosinus, false), lc);
    EXPECT_GT(EcartMax(Valeurs(r, false), avant), 1.5);
}

// The amplitude and phase window: both spectra are document curves; unchanged lines give the
// source back.
TEST_F(Synthese, DepuisAmplitudeEtPhase) {
    const auto u = Signal();
    auto* f = Spectres(3);
    f->PanelSourceDragDrop(Info(u));
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    ASSERT_TRUE(ParNom("Amplitude de U") && ParNom("Argument de U"));
    EXPECT_EQ(Unite(ParNom("Argument de U")), IDFUniteArgument);
    EXPECT_LT(EcartMax(Valeurs(f->Memoire().FournirDestination(), false), Valeurs(u, false)), 0.1);
}

// The synthesis from a curve: the amplitude curve in the document, the argument private; editing
// the source re-synthesizes from the unchanged spectra, editing the amplitude follows it; closing
// clears the source's selection and showing restores it; a window read back reuses the amplitude.
TEST_F(Synthese, DepuisCourbe) {
    const auto u = Signal();
    auto* f = Spectres(0);
    f->PanelSourceDragDrop(Info(u));
    const int32_t n0 = NbCourbes();
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_EQ(NbCourbes(), n0 + 2);
    const ComPtr<ICourbe2D> a = CourbeParIDF(f->fIDFAmplitude), r = f->Memoire().FournirDestination();
    ASSERT_TRUE(a && r);
    ASSERT_TRUE(f->CourbeArgument());
    EXPECT_EQ(Nom(a), "Amplitude de U");
    const std::vector<double> resultat = Valeurs(r, false);
    EXPECT_LT(EcartMax(resultat, Valeurs(u, false)), 0.1);
    const std::pair<int32_t, int32_t> selection = SelectionDe(u);
    EXPECT_EQ(selection, std::make_pair(f->MemDebut(), f->MemFin()));

    // The source edited: a synthesis from the same spectra, hence the same result.
    const std::vector<double> spectre = Valeurs(a, false);
    const double y10 = Valeurs(u, false)[10];
    Ligne(f, u, 10, 40);
    EXPECT_EQ(Valeurs(a, false), spectre);
    EXPECT_LT(EcartMax(Valeurs(r, false), resultat), 1e-12);
    EXPECT_FALSE(f->CourbesSourcesModidiees());
    OleCheck(Variable(u, false)->Set_Valeur(y10, 10));
    // The amplitude edited: the result follows.
    const size_t pic = static_cast<size_t>(std::max_element(spectre.begin() + 1, spectre.end()) - spectre.begin());
    Ligne(f, a, static_cast<int>(pic), 0);
    EXPECT_GT(EcartMax(Valeurs(r, false), resultat), 1.5);

    f->show();
    f->close();
    EXPECT_EQ(SelectionDe(u), std::make_pair(-1, -1));
    f->show();
    EXPECT_EQ(SelectionDe(u), selection);
    f->hide();

    const std::string fichier = (std::filesystem::temp_directory_path() /
                                 ("pirox-synthese-" + std::to_string(getpid()) + ".pxd"))
                                    .string();
    f->Ecrire(fichier, "BLOC-SYNTHESE-COURBE", true);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    std::filesystem::remove(fichier);
    auto* relue = Spectres(0);
    relue->Lire(texte, "BLOC-SYNTHESE-COURBE");
    EXPECT_EQ(relue->fIDFAmplitude, Idf(a));
    const int32_t n1 = NbCourbes();
    relue->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_EQ(NbCourbes(), n1);
    EXPECT_LT(EcartMax(Valeurs(r, false), Valeurs(u, false)), 0.1);
}

// The choice: panels by the four keys stacked from the top, the window shorter for each hidden
// one; a choice closes the other windows, shows its own and saves the options; the menu's entry
// opens the remembered window, or the choice when the type is outside 0 to 3.
TEST_F(Synthese, Choix) {
    EnregistreFichesFourier();
    TConfiguration_Fonction_Reseau* cfg = Configuration_Fonction_Reseau();
    int hauteurToutes = 0;
    {
        TFicheChoixSynthese c;
        for (QFrame* p : c.Panneaux) EXPECT_FALSE(p->isHidden());
        hauteurToutes = c.height();
    }
    cfg->SetValue(Fct_Synthese_Depuisunecourbe, false);
    cfg->SetValue(Fct_Synthese_Depuisamplitudeetphase, false);
    {
        TFicheChoixSynthese c;
        EXPECT_TRUE(c.Panneaux[0]->isHidden());
        EXPECT_FALSE(c.Panneaux[1]->isHidden());
        EXPECT_TRUE(c.Panneaux[2]->isHidden());
        EXPECT_FALSE(c.Panneaux[3]->isHidden());
        EXPECT_EQ(c.Panneaux[1]->y(), 8);
        EXPECT_EQ(c.Panneaux[3]->y(), TFicheChoixSynthese::HauteurPanneau + 8);
        EXPECT_EQ(c.height(), hauteurToutes - 2 * TFicheChoixSynthese::HauteurPanneau);
    }
    cfg->SetValue(Fct_Synthese_Depuisunecourbe, true);
    cfg->SetValue(Fct_Synthese_Depuisamplitudeetphase, true);

    auto* choix = dynamic_cast<TFicheChoixSynthese*>(GestionFiche().FicheParIndex(33));
    ASSERT_TRUE(choix);
    TFicheBaseSkin* series = GestionFiche().FicheParIndex(34);
    series->show();
    choix->show();
    choix->CheckBoxMemoriserChoix->setChecked(true);
    choix->Boutons[0]->click();
    EXPECT_FALSE(series->isVisible());
    EXPECT_FALSE(choix->isVisible());
    TFicheBaseSkin* courbe = GestionFiche().Existante(37);
    ASSERT_TRUE(courbe);
    EXPECT_TRUE(courbe->isVisible());
    EXPECT_TRUE(cfg->GetValueBoolean(Fct_SyntheseMemorisee));
    EXPECT_EQ(cfg->GetValueInteger(Fct_TypeSynthese), 0);
    courbe->hide();

    struct Cas {
        bool memorise;
        int type;
        int fiche;
    } cas[] = {{true, 1, 34}, {true, 2, 35}, {true, 3, 36}, {true, 7, 33}, {true, -1, 33}, {false, 1, 33}};
    for (const Cas& k : cas) {
        cfg->SetValue(Fct_SyntheseMemorisee, k.memorise);
        cfg->SetValue(Fct_TypeSynthese, k.type);
        AfficherFicheSynthese();
        TFicheBaseSkin* f = GestionFiche().Existante(k.fiche);
        ASSERT_TRUE(f) << k.type;
        EXPECT_TRUE(f->isVisible()) << k.type;
        f->hide();
    }
}

} // namespace
