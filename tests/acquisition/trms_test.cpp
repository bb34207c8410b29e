// True-RMS runs on the Q7 card over the simulated box: RMS values whatever the phase, NaN without
// periods, sound levels in dB, power and energy with the wattmeter and joulemeter, Escape, the card
// left without the block arrays, and the sound-level curves switched with the step-by-step option.
#include "tests/acquisition/banc_q7reel.h"

#include <cmath>

namespace {
bool gEchapTRMS = false;
bool EchapTRMS() {
    return gEchapTRMS;
}

// The identifier texts of the power and energy curves, after the 8 input lines.
std::vector<std::string> LignesSup(IManagerAcquisition* m) {
    std::string s;
    OleCheck(m->FournirIDFCourbeLieeEntreeEx(true, &s));
    std::vector<std::string> l = BancAcquisition::Lignes(s);
    return l.size() > 8 ? std::vector<std::string>(l.begin() + 8, l.end()) : std::vector<std::string>{};
}
} // namespace

class TRMS : public BancQ7Reel {
public:
    void Lance(int32_t voies, double duree) {
        Parametre(voies, TC_TRMS);
        rappel->Notifications.clear();
        OleCheck(manager->StartTRMS(1.0, duree, -1, 0.0, 0));
    }
    void VerifieCarteSansTableaux() {
        for (int32_t e = 0; e < 8; ++e) {
            ComPtr<IEntrees> entree;
            OleCheck(carte->Entrees(e, entree.Put()));
            PSafeArray x = reinterpret_cast<PSafeArray>(1), y = x;
            OleCheck(entree->Get_DataX(&x));
            OleCheck(entree->Get_DataY(&y));
            EXPECT_EQ(x, nullptr) << e;
            EXPECT_EQ(y, nullptr) << e;
        }
    }
};

TEST_F(TRMS, SinusDonneSaValeurEfficaceQuelleQueSoitLaPhaseEtConstanteNaN) {
    const double phases[3] = {0.0, 1.3, 4.0};
    for (size_t e = 0; e < 3; ++e)
        boite->Sources[e] = TSourceSignal::FaitSinusPhase(2.0, 50.0, phases[e]);
    boite->Sources[3] = TSourceSignal::FaitContinu(1.0);
    Lance(0b1111, 0.5);
    const std::vector<int32_t> types = Types();
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.front(), 53);
    EXPECT_EQ(std::vector<int32_t>(types.end() - 2, types.end()), (std::vector<int32_t>{55, 4}));
    EXPECT_EQ(DeType(55)[0].P1, 0);
    for (int32_t e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        ComPtr<ICourbe2D> c = Courbe(IDF(e));
        ASSERT_TRUE(c);
        const std::vector<double> x = Colonne(c, true), y = Colonne(c, false);
        ASSERT_GE(y.size(), 5u);
        EXPECT_EQ(x[0], 0.0);
        EXPECT_GE(x.back(), 0.5);
        for (size_t k = 1; k < x.size(); ++k)
            EXPECT_GT(x[k], x[k - 1]);
        for (double v : y) {
            if (e < 3) {
                EXPECT_NEAR(v, 2.0 / std::sqrt(2.0), 0.005 * std::sqrt(2.0));
            } else {
                EXPECT_TRUE(std::isnan(v)) << v;
            }
        }
    }
    // One message per point and channel.
    EXPECT_EQ(DeType(17).size(), 4 * static_cast<size_t>(Points(Courbe(IDF(0)))));
    VerifieCarteSansTableaux();
    // The card is given the curves' arrays again by the next run (AddressSanitizer watches).
    Parametre(0b1);
    Regle(100, 1000);
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 100);
}

TEST_F(TRMS, SonometreEnDecibels) {
    // A sound-level sensor (type 43) in slot 0 is input 4; its raw value a 50 Hz tone around 512.
    TCapteurSimule son = TCapteurSimule::Fait(0x4321, 43, 0.001f, -0.512f);
    son.Script = [](double t) {
        return static_cast<int>(std::lround(512 + 300 * std::sin(2 * 3.141592653589793 * 50 * t)));
    };
    boite->Capteur(0) = son;
    // The box is asked for its sensors (through input 0), as the program's periodic search does.
    ComPtr<IEntrees> e0, e4;
    OleCheck(carte->Entrees(0, e0.Put()));
    OleCheck(carte->Entrees(4, e4.Put()));
    int32_t id = 0;
    OleCheck(e0->Get_idFCapteur(&id));
    OleCheck(e4->Get_idFCapteur(&id));
    ASSERT_EQ(id, 811);
    Lance(0b10000, 0.4);
    ComPtr<ICourbe2D> c = Courbe(IDF(4));
    ASSERT_TRUE(c);
    EXPECT_EQ(Unite(c), "{566FDDC9-57E6-49C4-B922-EC769D1BD5EE}");
    double mn = 0, mx = 0;
    OleCheck(Var(c, false)->Get_MinPlageCapteur(&mn));
    OleCheck(Var(c, false)->Get_MaxPlageCapteur(&mx));
    EXPECT_EQ(mn, 40.0);
    EXPECT_EQ(mx, 110.0);
    const double attendu = 20 * std::log10(0.3 / std::sqrt(2.0) / 2E-5);
    const std::vector<double> y = Colonne(c, false);
    ASSERT_GE(y.size(), 3u);
    for (double v : y)
        EXPECT_NEAR(v, attendu, 0.2);
}

TEST_F(TRMS, WattmetreEtJoulemetre) {
    boite->Sources[2] = TSourceSignal::FaitSinus(2.0, 50.0);
    boite->Sources[3] = TSourceSignal::FaitSinus(1.0, 50.0);
    OleCheck(manager->Set_Wattmetre(WB_TRUE));
    OleCheck(manager->Set_Joulemetre(WB_TRUE));
    Lance(0b1100, 0.6);
    const std::vector<std::string> sup = LignesSup(manager.Get());
    ASSERT_GE(sup.size(), 2u);
    ComPtr<ICourbe2D> puissance = Courbe(sup[0]), energie = Courbe(sup[1]);
    ASSERT_TRUE(puissance && energie);
    const std::vector<double> p = Colonne(puissance, false), x = Colonne(energie, true),
                              w = Colonne(energie, false);
    const std::vector<double> u = Colonne(Courbe(IDF(2)), false), i = Colonne(Courbe(IDF(3)), false);
    ASSERT_GE(p.size(), 5u);
    ASSERT_EQ(u.size(), p.size());
    ASSERT_EQ(i.size(), p.size());
    // Power: RMS voltage x RMS current (input 3 reads the current in amperes); energy: the power
    // times the time since time zero, block after block.
    EXPECT_NEAR(u[1], std::sqrt(2.0), 0.01);
    for (size_t k = 0; k < p.size(); ++k)
        EXPECT_NEAR(p[k], u[k] * i[k], 1e-9) << k;
    EXPECT_EQ(w[0], 0.0);
    double e = 0;
    for (size_t k = 1; k < w.size(); ++k) {
        e += p[k] * (x[k] - x[k - 1]);
        EXPECT_NEAR(w[k], e, 1e-9) << k;
    }
    EXPECT_GT(e, 0.0);
    EXPECT_EQ(DeType(17).size(), 4 * p.size());
}

TEST_F(TRMS, EchapTermineSansErreurEtSansTableauxDansLaCarte) {
    boite->Sources[0] = TSourceSignal::FaitSinus(2.0, 50.0);
    PiroxSetEscapeHook(&EchapTRMS);
    gEchapTRMS = false;
    int blocs = 0;
    rappel->Reaction = [&](int32_t type) {
        if (type == 17 && ++blocs == 3) gEchapTRMS = true;
    };
    Lance(0b1, 60.0);
    rappel->Reaction = nullptr;
    gEchapTRMS = false;
    const std::vector<int32_t> types = Types();
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(types.end() - 3, types.end()), (std::vector<int32_t>{55, 4, 4}));
    EXPECT_EQ(Points(Courbe(IDF(0))), 3);
    VerifieCarteSansTableaux();
    EXPECT_FALSE(boite->AcquisitionEnCours());
}

TEST_F(TRMS, CourbeDuSonometreBasculeAvecLOptionPasAPas) {
    boite->Capteur(0) = TCapteurSimule::Fait(0x4321, 43, 0.001f, -0.512f);
    ComPtr<IEntrees> e0;
    OleCheck(carte->Entrees(0, e0.Put()));
    int32_t id = 0;
    OleCheck(e0->Get_idFCapteur(&id));
    Parametre(0b10000);
    ComPtr<ICourbe2D> c = Courbe(IDF(4));
    ASSERT_TRUE(c);
    OleCheck(Var(c, false)->Set_Unite(VOLT));
    OleCheck(manager->Set_PasApas_TRMS(WB_TRUE));
    rappel->Notifications.clear();
    OleCheck(manager->RefreshCourbe_PAP_TRMS());
    EXPECT_EQ(Unite(c), "{566FDDC9-57E6-49C4-B922-EC769D1BD5EE}");
    double mn = 0, mx = 0;
    OleCheck(Var(c, false)->Get_MinPlageCapteur(&mn));
    OleCheck(Var(c, false)->Get_MaxPlageCapteur(&mx));
    EXPECT_EQ(mn, 40.0);
    EXPECT_EQ(mx, 100.0);
    // The document's own message of a changed property (1) aside: 41, then 46 for an empty curve.
    std::vector<int32_t> types;
    for (int32_t t : Types())
        if (t != 1) types.push_back(t);
    EXPECT_EQ(types, (std::vector<int32_t>{41, 46}));
    EXPECT_EQ(DeType(41)[0].P1, 1);
    EXPECT_EQ(DeType(41)[0].P2, 1);
    // Again: nothing to change.
    rappel->Notifications.clear();
    OleCheck(manager->RefreshCourbe_PAP_TRMS());
    EXPECT_TRUE(rappel->Notifications.empty());
    // Option off: back to volts.
    OleCheck(manager->Set_PasApas_TRMS(WB_FALSE));
    OleCheck(manager->RefreshCourbe_PAP_TRMS());
    EXPECT_EQ(Unite(c), VOLT);
    OleCheck(Var(c, false)->Get_MaxPlageCapteur(&mx));
    EXPECT_EQ(mx, 10.0);
}

TEST_F(TRMS, RefusSansEntree) {
    HRESULT code = 0;
    EXPECT_EQ(Echec(manager->StartTRMS(1.0, 1.0, -1, 0, 0), &code), "Aucune voie active");
    EXPECT_EQ(code, CODE_INFORMATION);
}

// Trigger on the RMS value: rising waits for a value below the level (less the band), then above
// it; falling for a value above the level plus the band, then below it.
TEST_F(TRMS, DeclenchementSurLaValeurEfficace) {
    struct Cas {
        const char* quoi;
        double avant, apres;
        int32_t type;
    };
    for (const Cas& c : {Cas{"montant", 0.5, 2.0, 1}, Cas{"descendant", 2.0, 0.5, 2}}) {
        SCOPED_TRACE(c.quoi);
        const double front = Maintenant() + 0.5;
        boite->Sources[0] = TSourceSignal::FaitSinusEchelon(c.avant, c.apres, 50.0, front);
        Parametre(0b1, TC_TRMS);
        double debut = 0;
        rappel->Reaction = [&](int32_t type) {
            if (type == 53) debut = Maintenant();
        };
        OleCheck(manager->StartTRMS(1.0, 0.3, 0, 1.0, c.type));
        rappel->Reaction = nullptr;
        EXPECT_GE(debut, front);
        EXPECT_LT(debut, front + 0.5);
        const std::vector<double> y = Colonne(Courbe(IDF(0)), false);
        ASSERT_GE(y.size(), 2u);
        EXPECT_NEAR(y.back(), c.apres / std::sqrt(2.0), 0.01);
    }
}
