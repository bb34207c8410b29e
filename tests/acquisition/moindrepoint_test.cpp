// Point-by-point runs on the Q7 card over the simulated box: sparse points on a constant signal, a
// step stored on every input at once, F10 lengthening the run, Escape ending it (also during the
// warm-up), the refusal without inputs, and the largest number of samples a line absorbs.
#include "acquisition/acquisitionmoindrepoint.h"
#include "tests/acquisition/banc_q7reel.h"

#include "shared/marqueurs.h"

#include <cmath>

namespace {
// Keys pressed over windows of the box's clock (s).
struct TFenetre {
    double debut, fin;
};
std::vector<TFenetre> gFenetresF10, gFenetresEchap, gFenetresF12;
bool Dans(const std::vector<TFenetre>& f) {
    const double t = static_cast<double>(HorlogeQ7Test()) * 1e-6;
    for (const TFenetre& w : f)
        if (t >= w.debut && t < w.fin) return true;
    return false;
}
bool F10Scripte() {
    return Dans(gFenetresF10);
}
// F12 is pressed once in its window, then released (the library waits for the release).
bool gF12Presse = false;
bool F12Scripte() {
    if (gF12Presse || !Dans(gFenetresF12)) return false;
    gF12Presse = true;
    return true;
}
// Escape also once the box has been sampling for that long (s); negative: never.
TBoitierQ7Simule* gBoite = nullptr;
double gEchapApresDebut = -1;
bool EchapScripte() {
    if (gEchapApresDebut >= 0 && gBoite && gBoite->AcquisitionEnCours() &&
        static_cast<double>(HorlogeQ7Test()) >=
            static_cast<double>(gBoite->DebutAcquisition()) + gEchapApresDebut * 1e6)
        return true;
    return Dans(gFenetresEchap);
}
} // namespace

class MoindrePoint : public BancQ7Reel {
public:
    void SetUp() override {
        BancQ7Reel::SetUp();
        gFenetresF10.clear();
        gFenetresEchap.clear();
        gFenetresF12.clear();
        gF12Presse = false;
        gBoite = boite.get();
        gEchapApresDebut = -1;
        PiroxSetAllongementHook(&F10Scripte);
        PiroxSetEscapeHook(&EchapScripte);
        boite->Sources = {TSourceSignal::FaitContinu(1.0), TSourceSignal::FaitContinu(-2.0),
                          TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
    }
    void Lance(int32_t voies, double duree) {
        Parametre(voies);
        rappel->Notifications.clear();
        OleCheck(manager->StartMoindrePoint(1.0, duree, -1, 0.0, 0));
    }
};

TEST(MoindrePointMesures, NombreMaximalDeMesuresParDroite) {
    struct Cas {
        double duree;
        int32_t attendu;
    };
    // The duration x 100, rounded half to even, between 500 and 5000.
    for (const Cas& c : {Cas{1, 500}, Cas{5, 500}, Cas{5.125, 512}, Cas{5.375, 538}, Cas{7.5, 750},
                         Cas{49.99, 4999}, Cas{50, 5000}, Cas{3600, 5000}}) {
        EXPECT_EQ(TAcquisitionMoindrePoint::ValeurMaxNbMesurePour(c.duree), c.attendu) << c.duree;
    }
}

TEST_F(MoindrePoint, SignalConstantDonneDesPointsEspacesDeLaDroitePleine) {
    OleCheck(acquisition->Set_DureeEchantillonnage(250.0));
    Lance(0b11, 5.0);
    const std::vector<int32_t> types = Types();
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.front(), 53);
    EXPECT_EQ(std::vector<int32_t>(types.end() - 2, types.end()), (std::vector<int32_t>{55, 4}));
    EXPECT_EQ(DeType(55)[0].P1, 0);
    for (int32_t e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        ComPtr<ICourbe2D> c = Courbe(IDF(e));
        ASSERT_TRUE(c);
        // The first point, one every 501 samples, then the last one at the end.
        const std::vector<double> x = Colonne(c, true);
        ASSERT_EQ(x.size(), 11u);
        EXPECT_EQ(x[0], 0.0);
        for (size_t k = 1; k < 10; ++k)
            EXPECT_NEAR(x[k], 0.501 * static_cast<double>(k), 1e-6);
        EXPECT_NEAR(x[10], 5.0, 1.5e-3);
        const double attendu = e == 0 ? 1.0 : -2.0;
        for (double y : Colonne(c, false))
            EXPECT_NEAR(y, attendu, PasConvertisseur(e));
    }
    // One message per stored point and channel, the flag 1 on the last channel's first point.
    const auto points = DeType(17);
    ASSERT_EQ(points.size(), 22u);
    EXPECT_EQ(points[0].P3, IDF(0));
    EXPECT_EQ(points[1].P3, IDF(1));
    EXPECT_EQ(points[1].P2 & 1, 1);
    EXPECT_EQ(points[0].P2 & 1, 0);
    EXPECT_EQ(points.back().P1, 10);
    // The card's period is given back and the run's state is over.
    double te = 0;
    OleCheck(acquisition->Get_DureeEchantillonnage(&te));
    EXPECT_EQ(te, 250.0);
    EXPECT_FALSE(boite->AcquisitionEnCours());
}

TEST_F(MoindrePoint, UnEchelonSurUneEntreeStockeUnPointSurChaqueEntree) {
    boite->Sources[1] = TSourceSignal::FaitEchelon(-2.0, 2.0, Maintenant() + 2.0);
    Lance(0b111, 4.0);
    ComPtr<ICourbe2D> c0 = Courbe(IDF(0)), c1 = Courbe(IDF(1)), c2 = Courbe(IDF(2));
    ASSERT_TRUE(c0 && c1 && c2);
    const std::vector<double> x1 = Colonne(c1, true);
    EXPECT_GT(x1.size(), 11u);
    EXPECT_EQ(Colonne(c0, true), x1);
    EXPECT_EQ(Colonne(c2, true), x1);
    // The step is followed: points before it near -2, the last one near 2.
    const std::vector<double> y1 = Colonne(c1, false);
    EXPECT_NEAR(y1.front(), -2.0, 0.01);
    EXPECT_NEAR(y1.back(), 2.0, 0.01);
    // The constant inputs keep their value at the extra points.
    for (double y : Colonne(c0, false))
        EXPECT_NEAR(y, 1.0, 0.01);
}

TEST_F(MoindrePoint, F10AllongeLaCourseEtEchapLaTermine) {
    const double t0 = Maintenant();
    gFenetresF10 = {{t0 + 0.5, t0 + 0.55}, {t0 + 1.0, t0 + 1.05}};
    Lance(0b1, 1.0);
    const auto allonge = DeType(51);
    ASSERT_EQ(allonge.size(), 2u);
    EXPECT_EQ(allonge[0].P3, "2");
    EXPECT_EQ(allonge[1].P3, "3");
    ComPtr<ICourbe2D> c = Courbe(IDF(0));
    EXPECT_NEAR(Colonne(c, true).back(), 3.0, 1.5e-3);

    // Escape in the recording loop: the curve keeps what was stored, the run ends without error
    // and with one more 4.
    gFenetresF10.clear();
    gFenetresEchap = {{Maintenant() + 1.3, 1e9}};
    Lance(0b1, 10.0);
    const std::vector<int32_t> types = Types();
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(types.end() - 3, types.end()), (std::vector<int32_t>{55, 4, 4}));
    c = Courbe(IDF(0));
    const std::vector<double> x = Colonne(c, true);
    ASSERT_GE(x.size(), 2u);
    EXPECT_LT(x.back(), 1.3);
    EXPECT_NEAR(x[1], 1.001, 1e-6);
    EXPECT_FALSE(boite->AcquisitionEnCours());

    // Escape during the warm-up (the box sampling for 20 ms): no point, the same end, success.
    gFenetresEchap.clear();
    gEchapApresDebut = 0.02;
    Lance(0b1, 10.0);
    EXPECT_EQ(Types(), (std::vector<int32_t>{55, 4, 4}));
    EXPECT_EQ(Points(Courbe(IDF(0))), 0);
    // Nothing is left running: a new run goes.
    gEchapApresDebut = -1;
    Lance(0b1, 1.0);
    EXPECT_EQ(Points(Courbe(IDF(0))), 3);
}

TEST_F(MoindrePoint, RefusSansEntreeEtSecondDemarrageRefuse) {
    HRESULT code = 0;
    EXPECT_EQ(Echec(manager->StartMoindrePoint(1.0, 5.0, -1, 0, 0), &code), "Aucune voie active");
    EXPECT_EQ(code, CODE_INFORMATION);
    EXPECT_EQ(NbCourbes(), 0);
    Parametre(0b1);
    int nichees = 0;
    rappel->Reaction = [&](int32_t type) {
        if (type != 53) return;
        ++nichees;
        EXPECT_EQ(Echec(manager->StartMoindrePoint(1.0, 5.0, -1, 0, 0)), "Une acquisition est déjà en cours");
        int32_t n = -1;
        EXPECT_EQ(Echec(manager->Start(&n)), "Une acquisition est déjà en cours");
        EXPECT_EQ(n, 0);
    };
    OleCheck(manager->StartMoindrePoint(1.0, 0.6, -1, 0, 0));
    rappel->Reaction = nullptr;
    EXPECT_EQ(nichees, 1);
    EXPECT_EQ(Points(Courbe(IDF(0))), 3);
}

// Software trigger: the recording starts once the smoothed input has risen through the level, or
// crossed it either way; the card's own external trigger direction overrides the type asked.
TEST_F(MoindrePoint, DeclenchementLogicielSurLEntree) {
    struct Cas {
        const char* quoi;
        double avant, apres;
        int32_t type;
    };
    for (const Cas& c :
         {Cas{"montant", -1.0, 1.0, 1}, Cas{"descendant", 1.0, -1.0, -1}, Cas{"les deux", 1.0, -1.0, 3}}) {
        SCOPED_TRACE(c.quoi);
        const double front = Maintenant() + 1.0;
        boite->Sources[0] = TSourceSignal::FaitEchelon(c.avant, c.apres, front);
        Parametre(0b1);
        double debut = 0;
        rappel->Reaction = [&](int32_t type) {
            if (type == 53) debut = Maintenant();
        };
        OleCheck(manager->StartMoindrePoint(1.0, 0.6, 0, 0.0, c.type));
        rappel->Reaction = nullptr;
        EXPECT_GE(debut, front);
        EXPECT_LT(debut, front + 0.2);
        ComPtr<ICourbe2D> c0 = Courbe(IDF(0));
        ASSERT_TRUE(c0);
        EXPECT_NEAR(Colonne(c0, false).back(), c.apres, 0.01);
    }
    // A card set for its external falling trigger runs with it whatever the type asked.
    TDeclanchement d;
    d.Entree = -1;
    d.Sens = -2;
    OleCheck(acquisition->Set_Declanchement(d));
    boite->Sources[0] = TSourceSignal::FaitContinu(0.5);
    // The box starts on the edge of its synchronisation input.
    boite->FrontSynchro = horloge.MicroSecondes() + 100000;
    Parametre(0b1);
    OleCheck(manager->StartMoindrePoint(1.0, 0.6, 0, 0.0, 1));
    OleCheck(acquisition->Get_Declanchement(&d));
    EXPECT_EQ(d.Sens, -2);
}

// Missing samples, on a scripted card without smoothing: a missing value never causes a point by
// itself, nor does the sample that follows it; when another input forces a point, the missing one
// is stored as missing at the same abscissa.
TEST_F(BancAcquisition, MoindrePointValeursManquantes) {
    BrancheCarte();
    Parametre(0b11);
    auto lecture = [](double a, double b) {
        TTab8Double t;
        t.Valeurs[0] = a;
        t.Valeurs[1] = b;
        return t;
    };
    // Reads 0-99 warm the run up, read 100 gives the first point, read r then lies at (r - 100) ms.
    for (int32_t r = 0; r < 2200; ++r) {
        TTab8Double t = lecture(1.0, 2.0);
        if (r >= 300 && r < 310) t = lecture(1.0, NaNPirox);
        if (r >= 500 && r < 503) t = lecture(1.5, NaNPirox);
        if (r >= 503) t = lecture(1.5, 2.0);
        OleCheck(factice->AjouteLecture(t));
    }
    OleCheck(manager->StartMoindrePoint(1.0, 1.0, -1, 0.0, 0));
    ComPtr<ICourbe2D> c0 = Courbe(IDF(0)), c1 = Courbe(IDF(1));
    ASSERT_TRUE(c0 && c1);
    std::vector<double> x0, x1, y1;
    for (int32_t i = 0; i < Points(c0); ++i)
        x0.push_back(Valeur(c0, true, i));
    for (int32_t i = 0; i < Points(c1); ++i) {
        x1.push_back(Valeur(c1, true, i));
        y1.push_back(Valeur(c1, false, i));
    }
    EXPECT_EQ(x0, x1);
    ASSERT_GE(x1.size(), 3u);
    EXPECT_EQ(x1[0], 0.0);
    EXPECT_EQ(y1[0], 2.0);
    // Nothing between the first point and the step of input 0 at 400 ms, which input 1 (missing
    // then) stores as missing.
    EXPECT_NEAR(x1[1], 0.4, 1e-9);
    EXPECT_TRUE(std::isnan(y1[1]));
    EXPECT_NEAR(x1.back(), 1.0, 1.5e-3);
    EXPECT_EQ(y1.back(), 2.0);
}

// F12 during the recording: a marker of the document at the abscissa reached, and notification 38.
TEST_F(MoindrePoint, F12PlaceUnMarqueur) {
    PiroxSetMarqueurHook(&F12Scripte);
    const double t0 = Maintenant();
    gFenetresF12 = {{t0 + 0.6, t0 + 0.65}};
    Lance(0b1, 1.0);
    PiroxSetMarqueurHook(nullptr);
    ASSERT_EQ(DeType(38).size(), 1u);
    ComPtr<IMarqueurs> marqueurs;
    OleCheck(edition->Marqueurs(marqueurs.Put()));
    ComPtr<IMarqueur> m;
    OleCheck(marqueurs->Get_Marqueur(0, m.Put()));
    ASSERT_TRUE(m);
    double t = NaNPirox;
    OleCheck(m->Get_Temps(&t));
    // The recording started after about 100 ms of warm-up.
    EXPECT_GT(t, 0.3);
    EXPECT_LT(t, 0.6);
}

// With a CO2 sensor, the light input stores a point only when it moves by 500 or more from its
// last stored value (once it holds two points), or when another input forces one; the CO2
// curve's resolution follows the range of its stored values.
TEST_F(BancAcquisition, MoindrePointLumiereAvecCapteurCO2) {
    BrancheCarte();
    OleCheck(factice->SetIdCapteur(0, 305));
    OleCheck(factice->SetIdCapteur(1, 258));
    Parametre(0b11);
    for (int32_t r = 0; r < 1200; ++r) {
        TTab8Double t;
        t.Valeurs[0] = 4.0;
        // Read r lies at (r - 100) ms: 1200 lux from 600 ms, 1600 lux from 800 ms.
        t.Valeurs[1] = r < 700 ? 1000.0 : (r < 900 ? 1200.0 : 1600.0);
        OleCheck(factice->AjouteLecture(t));
    }
    OleCheck(manager->StartMoindrePoint(1.0, 1.0, -1, 0.0, 0));
    ComPtr<ICourbe2D> lux = Courbe(IDF(1)), co2 = Courbe(IDF(0));
    ASSERT_TRUE(lux && co2);
    std::vector<double> x;
    for (int32_t i = 0; i < Points(lux); ++i) x.push_back(Valeur(lux, true, i));
    ASSERT_EQ(x.size(), 4u);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_NEAR(x[1], 0.501, 1e-9);
    EXPECT_NEAR(x[2], 0.8, 1e-9);
    EXPECT_NEAR(x[3], 1.0, 1.5e-3);
    EXPECT_EQ(Points(co2), 4);
    double lsb = 0;
    OleCheck(Var(co2, false)->Get_LSB(&lsb));
    // One stored value: no range, the smallest resolution.
    EXPECT_DOUBLE_EQ(lsb, 0.0035);
}

// Wattmeter and joulemeter on: the power (voltage x current) and the energy (its sum over the
// 1 ms reads) are two more channels, stored at the same abscissas as the inputs.
TEST_F(MoindrePoint, PuissanceEtEnergie) {
    boite->Sources[2] = TSourceSignal::FaitContinu(2.0);
    boite->Sources[3] = TSourceSignal::FaitContinu(1.0);
    OleCheck(manager->Set_Wattmetre(WB_TRUE));
    OleCheck(manager->Set_Joulemetre(WB_TRUE));
    Lance(0b1100, 2.0);
    std::string s;
    OleCheck(manager->FournirIDFCourbeLieeEntreeEx(true, &s));
    const std::vector<std::string> l = Lignes(s);
    ASSERT_GE(l.size(), 10u);
    ComPtr<ICourbe2D> p = Courbe(l[8]), e = Courbe(l[9]), u = Courbe(IDF(2)), i = Courbe(IDF(3));
    ASSERT_TRUE(p && e && u && i);
    EXPECT_EQ(Colonne(p, true), Colonne(u, true));
    EXPECT_EQ(Colonne(e, true), Colonne(u, true));
    const double puissance = Valeur(u, false, 0) * Valeur(i, false, 0);
    for (double v : Colonne(p, false)) EXPECT_NEAR(v, puissance, 1e-9);
    // The energy counts the read just before the first point too.
    const std::vector<double> x = Colonne(e, true), w = Colonne(e, false);
    for (size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], puissance * (x[k] + 0.001), 1e-6) << k;
    // Points spread by the line's largest number of samples only: the energy is a straight line.
    EXPECT_EQ(w.size(), 5u);
}

namespace {
// A clock that moves 10 µs each time it is read.
unsigned long long gHorlogeZELK = 1'000'000;
unsigned long long HorlogeZELK() { return gHorlogeZELK += 10; }
} // namespace

// On a ZELK card each read is 21 single-channel reads, and the abscissa grows by the measured time
// of a read, not by 1 ms.
TEST_F(BancAcquisition, MoindrePointCarteZELKAbscisseParTempsMesure) {
    BrancheCarte("KALTO-ZELK", 8);
    Parametre(0b1);
    TTab8Double t;
    t.Valeurs[0] = 1.0;
    OleCheck(factice->AjouteLecture(t));
    PiroxSetHorlogeHook(&HorlogeZELK);
    OleCheck(manager->StartMoindrePoint(1.0, 0.05, -1, 0.0, 0));
    PiroxSetHorlogeHook(nullptr);
    int32_t lectures = 0;
    OleCheck(factice->NombreLectures(&lectures));
    // At 1 ms a read, 0.05 s would take about 150 reads of 21; the measured time is far shorter.
    EXPECT_GT(lectures, 21 * 1000);
    ComPtr<ICourbe2D> c = Courbe(IDF(0));
    ASSERT_TRUE(c);
    ASSERT_GE(Points(c), 2);
    EXPECT_NEAR(Valeur(c, true, Points(c) - 1), 0.05, 0.001);
}
