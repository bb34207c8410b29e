// Runs of the Q7 card on the simulated box: fast, slow, permanent, with the output and a trigger;
// how Escape, the deadline, a stalled box, a lost link and a failing sink end them; the single
// readings; the highest-frequency search and the automatic ranging.
#include "q7_banc_carte.h"

#include <cmath>
#include <numbers>

using AcquisitionQ7 = BancCarteQ7;

namespace {
// Value of an input's source at a sample of the last run of the box.
double Signal(TBoitierQ7Simule& b, int entree, int point) {
    const double t = (static_cast<double>(b.DebutAcquisition()) + point * b.PeriodeAcquisition()) * 1e-6;
    return b.Sources[static_cast<size_t>(entree)].Valeur(t, b.SortieVolts(t));
}
} // namespace

TEST_F(AcquisitionQ7, RunRapideDeChaqueModele) {
    struct Cas {
        const char* modele;
        bool q7b;
        double decalage; // offset of the second place, s
    };
    for (Cas c : {Cas{"Q7-", false, 1e-5}, Cas{"Q7+2MHz", false, 3.5e-7}, Cas{"Q7+6MHz", false, 3.5e-7},
                  Cas{"Q7+500kHz", false, 3.5e-7}, Cas{"Q7B", true, 1e-5}}) {
        SCOPED_TRACE(c.modele);
        BrancherCarte(TModeleQ7Simule::Preset(c.modele), c.q7b);
        ASSERT_TRUE(Present());
        boite->Sources[0] = TSourceSignal::FaitSinus(5.0, 1000.0);
        boite->Sources[1] = TSourceSignal::FaitSinus(3.0, 1000.0, 1.0);
        Regler({0, 1}, 1000, 20);
        Lier(0, 1000);
        Lier(1, 1000);
        int32_t n = 0;
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_EQ(n, 1000);
        EXPECT_EQ(puits->Journal, (std::vector<std::string>{"Start", "Termine 1000"}));
        EXPECT_EQ(carte->Moteur().fTypeAcquisition, TA_Fast);
        EXPECT_DOUBLE_EQ(boite->PeriodeAcquisition(), 20.0);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_NEAR(Y(0)[i], Signal(*boite, 0, i), carte->Moteur().AmpliCAN(0) * 1.01) << i;
            ASSERT_NEAR(Y(1)[i], Signal(*boite, 1, i), carte->Moteur().AmpliCAN(1) * 1.01) << i;
            ASSERT_NEAR(X(0)[i], i * 20e-6, 1e-12);
            ASSERT_NEAR(X(1)[i] - X(0)[i], c.decalage, 1e-12);
        }
        EXPECT_EQ(boite->Commandes().back(), "%");
    }
}

// A fast run's stream is converted block by block: every value is the one the engine gives for the
// box's raw word at that point, in volts or raw, with the output's place in the stream or not, and
// with the word-by-word path kept for a sensor's place.
TEST_F(AcquisitionQ7, RunRapideValeursExactesDuFlux) {
    struct Cas {
        const char* nom;
        std::vector<int32_t> voies;
        bool brut;
    };
    for (const Cas& c : std::vector<Cas>{{"deux entrées", {0, 1}, false},
                                         {"quatre entrées en brut", {0, 1, 2, 3}, true},
                                         {"sortie en tête", {16, 0, 2}, false}}) {
        SCOPED_TRACE(c.nom);
        ASSERT_TRUE(Present());
        boite->Sources[0] = TSourceSignal::FaitSinus(5.0, 1000.0);
        boite->Sources[1] = TSourceSignal::FaitSinus(3.0, 700.0, 1.0);
        boite->Sources[2] = TSourceSignal::FaitRampe(4.0, 300.0);
        boite->Sources[3] = TSourceSignal::FaitSinus(0.05, 50.0);
        const int32_t n = 3000;
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : c.voies) OleCheck(acq->OrdreVoie_Ajoute(v));
        OleCheck(acq->Set_NombreDePoint(n));
        OleCheck(acq->Set_DureeEchantillonnage(10));
        OleCheck(acq->Set_AcquisitionNumerique(ToWordBool(c.brut)));
        for (int32_t v : c.voies) Lier(v, n);
        if (c.voies[0] == 16)
            for (int32_t i = 0; i < n; ++i) Y(16)[i] = 0;
        int32_t lus = 0;
        ASSERT_EQ(Lancer(lus), S_OK) << erreur;
        ASSERT_EQ(lus, n);
        for (int32_t v : c.voies) {
            if (v == 16) continue;
            int differents = 0;
            for (int32_t i = 0; i < n; ++i) {
                const double t = (static_cast<double>(boite->DebutAcquisition()) + i * boite->PeriodeAcquisition()) * 1e-6;
                const int brut = boite->ValeurCode(2 * v, t, i);
                const double attendu = c.brut ? brut : carte->Moteur().CAN_NumeriqueToAnalogique(brut, v);
                differents += Y(v)[i] != attendu;
            }
            EXPECT_EQ(differents, 0) << v;
        }
        OleCheck(acq->Set_AcquisitionNumerique(WB_FALSE));
    }
}

TEST_F(AcquisitionQ7, DecalagesDesPlacesParGenreDeRun) {
    struct Cas {
        const char* nom;
        std::vector<int32_t> voies;
        TTypeAcquisition genre;
        const char* modele;
        std::vector<double> attendus;
    };
    const double p = 3.5e-7;
    for (const Cas& c : std::vector<Cas>{
             {"quatre entrées très rapides", {0, 1, 2, 3}, TA_HightFast, "Q7+2MHz", {0, 0, p, p}},
             {"trois entrées très rapides", {0, 1, 2}, TA_HightFast, "Q7+2MHz", {0, 0, 0}},
             {"entrées 0 et 2 rapides sur Q7-", {0, 2}, TA_Fast, "Q7-", {0, 1e-5}},
             {"rapide Q7+ avec la sortie en tête", {16, 0, 1}, TA_Fast, "Q7+6MHz", {0, 0, p}},
             {"moyen Q7+", {1, 2, 5}, TA_Medium, "Q7+2MHz", {0, 2 * p, 0}},
             {"moyen Q7-", {1, 2, 5}, TA_Medium, "Q7-", {1.02e-4, 1.22e-4, 0}},
             {"lent Q7-", {0, 3}, TA_Slow, "Q7-", {0, 6e-5}},
             {"lent Q7+", {0, 3}, TA_Slow, "Q7+500kHz", {0, 0}},
             {"continu", {0, 3}, TA_Continue, "Q7-", {0, 0}}}) {
        SCOPED_TRACE(c.nom);
        TOrdreVoie o;
        for (int32_t v : c.voies)
            o.Ajoute(v);
        const auto d = TAcquisition_Q7::DecalagesTemps(o, c.genre, c.modele);
        for (size_t k = 0; k < c.attendus.size(); ++k)
            EXPECT_NEAR(d[k], c.attendus[k], 1e-15) << k;
    }
}

TEST_F(AcquisitionQ7, RunLentPointParPointAuRythmeDeLHorloge) {
    ASSERT_TRUE(Present());
    boite->Sources[2] = TSourceSignal::FaitRampe(4.0, 2.0);
    Regler({2}, 20, 20000);
    Lier(2, 20);
    const uint64_t debut = horloge.MicroSecondes();
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 20);
    std::vector<std::string> attendu{"Start"};
    for (int i = 0; i < 20; ++i)
        attendu.push_back("Point " + std::to_string(i));
    attendu.push_back("Termine 20");
    EXPECT_EQ(puits->Journal, attendu);
    EXPECT_GE(horloge.MicroSecondes() - debut, 19u * 20000u);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(Y(2)[i], Signal(*boite, 2, i), carte->Moteur().AmpliCAN(2) * 1.01);
    EXPECT_EQ(boite->Commandes().back(), "%");
}

TEST_F(AcquisitionQ7, RunPermanentBoucleJusquAEchap) {
    ASSERT_TRUE(Present());
    PiroxSetEscapeHook(EchapTest);
    Regler({0}, 10, 2000);
    Lier(0, 10);
    OleCheck(acq->Set_ModePermanent(WB_TRUE));
    puits->Reaction = [](const std::string& e) {
        if (e == "Boucle 3") gEchapEnfonce = true;
        return S_OK;
    };
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    const auto j = puits->SansPoints();
    ASSERT_GE(j.size(), 7u);
    // Each new block: its start, then the loop event before its samples.
    EXPECT_EQ(std::vector<std::string>(j.begin(), j.begin() + 6),
              (std::vector<std::string>{"Start", "Termine 10", "Start", "Boucle 2", "Termine 10", "Start"}));
    EXPECT_EQ(j[6], "Boucle 3");
    EXPECT_EQ(j.back(), "Termine " + std::to_string(n));
    EXPECT_TRUE(acq->arretuser);
    EXPECT_EQ(boite->Commandes().back(), "%");
}

// How a run ends on a stop: Escape in a long fast run, the deadline before the first point, and a
// box that stops sending.
TEST_F(AcquisitionQ7, ArretsDUnRun) {
    ASSERT_TRUE(Present());
    {
        SCOPED_TRACE("Échap pendant un run rapide");
        const uint64_t appui = horloge.MicroSecondes() + 1'500'000;
        static uint64_t sAppui;
        static THorlogeSimulee* sHorloge;
        sAppui = appui;
        sHorloge = &horloge;
        PiroxSetEscapeHook([] { return sHorloge->MicroSecondes() >= sAppui; });
        Regler({0}, 5000, 900);
        Lier(0, 5000);
        int32_t n = 0;
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_GT(n, 0);
        EXPECT_LT(n, 5000);
        // The fast kinds drop the point being read when the stop came.
        EXPECT_EQ(puits->Journal, (std::vector<std::string>{"Start", "Termine " + std::to_string(n)}));
        EXPECT_TRUE(std::isnan(Y(0)[static_cast<size_t>(n) + 1]));
        EXPECT_EQ(boite->Commandes().back(), "%");
        PiroxSetEscapeHook(nullptr);
    }
    {
        SCOPED_TRACE("échéance avant le premier point");
        puits->Journal.clear();
        // A threshold of 5 V on a constant 1 V: the box never triggers.
        boite->Sources[0] = TSourceSignal::FaitContinu(1.0);
        Regler({0}, 100, 20);
        TDeclanchement d;
        d.Entree = 0;
        d.Niveau = 5.0;
        d.Sens = 1;
        OleCheck(acq->Set_Declanchement(d));
        // The sample time-out does not cut the wait for the trigger; the deadline does, as Escape.
        OleCheck(carte->Set_TimeOutAcquisition(1));
        Echeance(2000);
        const uint64_t debut = horloge.MicroSecondes();
        int32_t n = 0;
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_EQ(n, 0);
        EXPECT_GE(horloge.MicroSecondes() - debut, 2'000'000u);
        EXPECT_EQ(puits->Journal, (std::vector<std::string>{"Start", "Termine 0"}));
        EXPECT_EQ(boite->Commandes().back(), "%");
        OleCheck(carte->Set_TimeOutAcquisition(0));
        OleCheck(acq->Set_Declanchement(TDeclanchement{}));
    }
    {
        SCOPED_TRACE("boîtier muet");
        Echeance(kEcheanceMs);
        puits->Journal.clear();
        TFauteQ7 f;
        f.Genre = TGenreFauteQ7::FluxInterrompu;
        f.Points = 30;
        boite->ProgrammerFaute(f);
        Regler({0}, 100, 2000);
        Lier(0, 100);
        OleCheck(carte->Set_TimeOutAcquisition(3));
        int32_t n = 0;
        // A stalled stream is a failure with its message, never a shorter success.
        EXPECT_NE(Lancer(n), S_OK);
        EXPECT_EQ(erreur, "Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont "
                          "conservés.");
        EXPECT_EQ(puits->SansPoints(), (std::vector<std::string>{"Start", "Termine 30"}));
        for (int i = 0; i < 30; ++i)
            EXPECT_NEAR(X(0)[i], i * 2000e-6, 1e-12);
        // Given up three seconds after the last sample, not later.
        const double dernier = static_cast<double>(boite->DebutAcquisition()) + 29 * 2000.0;
        EXPECT_LE(static_cast<double>(horloge.MicroSecondes()) - dernier, 3.0e6 + 3 * 2000 + 5.1e6);
        EXPECT_EQ(boite->Commandes().back(), "%");
        OleCheck(carte->Set_TimeOutAcquisition(0));
    }
}

// An error during a run is never a success: the box gets its stop and the caller the error.
TEST_F(AcquisitionQ7, UneErreurPendantUnRunLeTermineEnErreur) {
    ASSERT_TRUE(Present());
    Regler({0}, 50, 2000);
    Lier(0, 50);
    {
        SCOPED_TRACE("puits en panne");
        puits->Reaction = [](const std::string& e) { return e == "Point 5" ? CODE_ERREUR : S_OK; };
        int32_t n = 0;
        EXPECT_EQ(Lancer(n), CODE_ERREUR);
        EXPECT_EQ(erreur, "Panne du puits");
        EXPECT_EQ(puits->SansPoints(), std::vector<std::string>{"Start"});
        EXPECT_EQ(boite->Commandes().back(), "%");
        EXPECT_FALSE(boite->AcquisitionEnCours());
    }
    {
        SCOPED_TRACE("puits qui demande l'arrêt");
        puits->Journal.clear();
        puits->Reaction = [](const std::string& e) { return e == "Point 5" ? CODE_ARRET : S_OK; };
        int32_t n = 0;
        EXPECT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_EQ(n, 5);
        EXPECT_EQ(puits->SansPoints(), (std::vector<std::string>{"Start", "Termine 5"}));
    }
    {
        SCOPED_TRACE("liaison perdue");
        puits->Journal.clear();
        puits->Reaction = [this](const std::string& e) {
            if (e == "Point 5") boite->Debrancher();
            return S_OK;
        };
        int32_t n = 0;
        EXPECT_NE(Lancer(n), S_OK);
        EXPECT_EQ(erreur, "Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont "
                          "conservés.");
        EXPECT_EQ(puits->SansPoints(), (std::vector<std::string>{"Start", "Termine 6"}));
    }
}

TEST_F(AcquisitionQ7, DesTableauxTropCourtsSontRefusesAvantToutEnvoi) {
    ASSERT_TRUE(Present());
    struct Cas {
        const char* nom;
        size_t x, y;
        const char* message;
    };
    for (Cas c :
         {Cas{"X trop court", 99, 100, "Les tableaux de l'entrée EA2 ne peuvent pas recevoir 100 points"},
          Cas{"Y trop court", 100, 10, "Les tableaux de l'entrée EA2 ne peuvent pas recevoir 100 points"},
          Cas{"aucun tableau", 0, 0, "Les tableaux de l'entrée EA2 ne peuvent pas recevoir 100 points"}}) {
        SCOPED_TRACE(c.nom);
        Regler({1}, 100, 20);
        IEntrees* e = nullptr;
        OleCheck(carte->Entrees(1, &e));
        TSafeArrayDouble x(c.x), y(c.y);
        OleCheck(e->Set_DataX(c.x ? &x : nullptr));
        OleCheck(e->Set_DataY(c.y ? &y : nullptr));
        OleCheck(acq->Preparer());
        boite->EffacerCommandes();
        int32_t n = 0;
        EXPECT_EQ(acq->Start(&n), CODE_ERREUR);
        TErrorInfo info;
        PiroxGetErrorInfo(&info);
        EXPECT_EQ(info.Description, c.message);
        for (const std::string& cmd : boite->Commandes())
            EXPECT_TRUE(cmd == "%" || cmd[0] == 'A') << cmd;
        EXPECT_TRUE(puits->Journal.empty());
        OleCheck(e->Set_DataX(nullptr));
        OleCheck(e->Set_DataY(nullptr));
    }
    // The output's curve must hold the points to send.
    Regler({16, 0}, 100, 2000);
    Lier(0, 100);
    Lier(16, 50);
    int32_t n = 0;
    EXPECT_EQ(Lancer(n), CODE_ERREUR);
    EXPECT_EQ(erreur, "La courbe de la sortie SA1 n'a pas les 100 points à émettre");
}

TEST_F(AcquisitionQ7, SortieEnvoyeeParKEtRelueSurLEntreeBouclee) {
    ASSERT_TRUE(Present());
    boite->Sources[0] = TSourceSignal::FaitSortie(1.0);
    const int n = 40;
    Regler({16, 0}, n, 5000);
    Lier(16, n);
    Lier(0, n);
    for (int i = 0; i < n; ++i)
        Y(16)[i] = 4.0 * std::sin(2 * std::numbers::pi * i / n);
    int32_t count = 0;
    ASSERT_EQ(Lancer(count), S_OK) << erreur;
    EXPECT_EQ(count, n);
    EXPECT_EQ(boite->EchantillonsSortie().size(), static_cast<size_t>(n));
    EXPECT_TRUE(boite->Violations().empty());
    const double pas = carte->Moteur().AmpliCAN(0) + 1.0 / carte->Moteur().AmpliDAC();
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(Y(0)[i], Y(16)[i], pas) << i;
    // Back to 0 V after the run.
    EXPECT_EQ(boite->ValeurDAC(), carte->Moteur().DAC_AnalogiqueToNumerique(0));
}

TEST_F(AcquisitionQ7, PreDeclenchementPlaceXZeroAuDeclenchement) {
    ASSERT_TRUE(Present());
    boite->Sources[0] = TSourceSignal::FaitSinus(5.0, 200.0);
    const int n = 1000;
    const double te = 20;
    struct Cas {
        std::vector<int32_t> voies;
        int pre; // percent
    };
    // One input (a threshold watched alone) and two (fast kind), at 100, 250 and 500 host points.
    for (const Cas& c : {Cas{{0}, 10}, Cas{{0}, 25}, Cas{{0}, 50}, Cas{{0, 1}, 10}, Cas{{0, 1}, 25}, Cas{{0, 1}, 50}}) {
        const int avant = n * c.pre / 100;
        SCOPED_TRACE(std::to_string(c.voies.size()) + " voie(s), " + std::to_string(avant) + " points avant");
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : c.voies)
            OleCheck(acq->OrdreVoie_Ajoute(v));
        OleCheck(acq->Set_NombreDePoint(n));
        OleCheck(acq->Set_DureeEchantillonnage(te * static_cast<double>(c.voies.size())));
        Lier(0, n);
        if (c.voies.size() > 1) Lier(1, n);
        TDeclanchement d;
        d.Entree = 0;
        d.Niveau = 1.0;
        d.Sens = 1;
        d.PreTrigger = c.pre;
        OleCheck(acq->Set_Declanchement(d));
        int32_t count = 0;
        ASSERT_EQ(Lancer(count), S_OK) << erreur;
        EXPECT_EQ(count, n);
        const double pas = te * static_cast<double>(c.voies.size()) * 1e-6;
        EXPECT_NEAR(X(0)[0], -avant * pas, 1e-12);
        EXPECT_NEAR(X(0)[static_cast<size_t>(avant)], 0.0, 1e-12);
        // The level is crossed upward exactly at X = 0: the sample before is under it.
        EXPECT_LT(Y(0)[static_cast<size_t>(avant) - 1], 1.0);
        EXPECT_GE(Y(0)[static_cast<size_t>(avant)], 1.0 - carte->Moteur().AmpliCAN(0));
    }
    OleCheck(acq->Set_Declanchement(TDeclanchement{}));
}

TEST_F(AcquisitionQ7, LecturesUniquesEnTexte) {
    ASSERT_TRUE(Present());
    boite->Sources[0] = TSourceSignal::FaitContinu(2.5);
    boite->Sources[1] = TSourceSignal::FaitContinu(-7.25);
    Regler({0, 1}, 100, 1000);
    OleCheck(acq->PreparerModeFast());
    OleCheck(acq->StartModeFast());
    PiroxSetSeparateurDecimal(',');
    std::string texte;
    OleCheck(acq->Acquerir1PointReel(&texte));
    const size_t cr = texte.find('\r');
    ASSERT_NE(cr, std::string::npos);
    EXPECT_EQ(texte.find('\r', cr + 1), std::string::npos);
    auto lire = [](std::string s) {
        for (char& c : s)
            if (c == ',') c = '.';
        return std::stod(s);
    };
    EXPECT_NEAR(lire(texte.substr(0, cr)), 2.5, carte->Moteur().AmpliCAN(0));
    EXPECT_NEAR(lire(texte.substr(cr + 1)), -7.25, carte->Moteur().AmpliCAN(1));
    OleCheck(acq->Acquerir1PointEntier(&texte));
    EXPECT_EQ(texte,
              std::to_string(boite->BrutEntree(0, 2.5)) + "\r" + std::to_string(boite->BrutEntree(1, -7.25)));
    TTab8Double v;
    int32_t nb = 0;
    OleCheck(acq->Acquerir1PointFast(&v, &nb));
    EXPECT_EQ(nb, 2);
    EXPECT_NEAR(v.Valeurs[0], 2.5, carte->Moteur().AmpliCAN(0));
    EXPECT_NEAR(v.Valeurs[1], -7.25, carte->Moteur().AmpliCAN(1));
    PiroxSetSeparateurDecimal('.');
    acq->Stop();
}

TEST_F(AcquisitionQ7, CompteGouttesEtConductimetre) {
    // Slot 0: a drop counter (type 38, identifier 806); readings follow the script in order.
    static std::vector<int> sSuite;
    static size_t sIndex;
    auto scripte = [](std::vector<int> suite) {
        sSuite = std::move(suite);
        sIndex = 0;
        return [](double) { return sIndex < sSuite.size() ? sSuite[sIndex++] : sSuite.back(); };
    };
    {
        SCOPED_TRACE("compte-gouttes");
        boite->Capteur(0) = TCapteurSimule::Fait(0x1234, 38, 1.0f, 0.0f);
        // "A4" reads input 2 here: below 600, so the first reading counts at once.
        boite->Sources[2] = TSourceSignal::FaitContinu(-11);
        ASSERT_TRUE(Present());
        int32_t idf = 0;
        IEntrees* e0 = nullptr;
        OleCheck(carte->Entrees(0, &e0));
        OleCheck(e0->Get_idFCapteur(&idf));
        IEntrees* e4 = nullptr;
        OleCheck(carte->Entrees(4, &e4));
        OleCheck(e4->Get_idFCapteur(&idf));
        ASSERT_EQ(idf, 806);
        Regler({4}, 100, 1000);
        OleCheck(acq->PreparerModeFast());
        // Two priming readings, then 0, 700, 700, 0, 650.
        boite->Capteur(0).Script = scripte({0, 0, 0, 700, 700, 0, 650});
        OleCheck(acq->StartModeFast());
        std::vector<double> comptes;
        for (int i = 0; i < 5; ++i) {
            TTab8Double v;
            int32_t nb = 0;
            OleCheck(acq->Acquerir1PointFast(&v, &nb));
            comptes.push_back(v.Valeurs[0]);
        }
        EXPECT_EQ(comptes, (std::vector<double>{0, 1, 1, 2, 3}));
        acq->Stop();
    }
    {
        SCOPED_TRACE("conductimètre");
        BrancherCarte(TModeleQ7Simule::ParDefaut());
        boite->Capteur(1) = TCapteurSimule::Fait(0x5678, 33, 1.0f, 0.0f);
        ASSERT_TRUE(Present());
        int32_t idf = 0;
        IEntrees* e0 = nullptr;
        OleCheck(carte->Entrees(0, &e0));
        OleCheck(e0->Get_idFCapteur(&idf));
        ASSERT_EQ(carte->Moteur().fIndexKRZ, 5);
        Regler({5}, 100, 1000);
        OleCheck(acq->PreparerModeFast());
        // Readings alternate voltage (even) and current (odd): priming U = 400, I = 100; then
        // U = 200 (ratio 100 / 200), I = 300 (ratio 300 / 200).
        boite->Capteur(1).Script = scripte({400, 100, 200, 300});
        OleCheck(acq->StartModeFast());
        EXPECT_EQ(boite->Commandes()[boite->Commandes().size() - 2], "L100005678");
        std::vector<double> r;
        for (int i = 0; i < 2; ++i) {
            TTab8Double v;
            int32_t nb = 0;
            OleCheck(acq->Acquerir1PointFast(&v, &nb));
            r.push_back(v.Valeurs[0]);
        }
        EXPECT_DOUBLE_EQ(r[0], 0.5);
        EXPECT_DOUBLE_EQ(r[1], 1.5);
        acq->Stop();
    }
}

TEST_F(AcquisitionQ7, FrequenceMaxSurUnSinusEtSurUnSignalConstant) {
    for (const char* modele : {"Q7-", "Q7+2MHz", "Q7+6MHz", "Q7+500kHz"}) {
        SCOPED_TRACE(modele);
        BrancherCarte(TModeleQ7Simule::Preset(modele));
        ASSERT_TRUE(Present());
        boite->Sources[0] = TSourceSignal::FaitSinus(4.0, 1000.0, 0.5);
        boite->Sources[1] = TSourceSignal::FaitContinu(2.0);
        Regler({0, 1}, 500, 100);
        Lier(0, 500);
        Lier(1, 500);
        double f = 0;
        ASSERT_EQ(acq->FrequenceMax(&f), S_OK);
        EXPECT_NEAR(f, 1000.0, 10.0);
        // The caller's arrays are bound again; the last trial's settings stay.
        IEntrees* e = nullptr;
        OleCheck(carte->Entrees(0, &e));
        PSafeArray x = nullptr;
        OleCheck(e->Get_DataX(&x));
        EXPECT_EQ(x, &X(0));
        int32_t n = 0;
        OleCheck(acq->Get_NombreDePoint(&n));
        EXPECT_EQ(n, 100);
    }
    boite->Sources[0] = TSourceSignal::FaitContinu(3.0);
    double f = 0;
    EXPECT_EQ(acq->FrequenceMax(&f), CODE_INFORMATION);
    TErrorInfo info;
    PiroxGetErrorInfo(&info);
    EXPECT_EQ(info.Description, "Signal hors limite ou non périodique");
    double te = 0;
    EXPECT_EQ(acq->AutoSet(), CODE_INFORMATION);
    OleCheck(acq->Get_DureeEchantillonnage(&te));
    EXPECT_NE(te, 0);
}

TEST_F(AcquisitionQ7, ArrondirTe) {
    struct Cas {
        const char* modele;
        std::vector<int32_t> voies;
        double demande, attendu;
    };
    for (const Cas& c : std::vector<Cas>{{"Q7-", {0, 1}, 25, 40},
                                         {"Q7-", {0, 1}, 10, 20},
                                         {"Q7-", {0}, 15, 20},
                                         {"Q7-", {0}, 7, 10},
                                         {"Q7-", {0, 1, 2}, 100, 120},
                                         {"Q7+2MHz", {0, 1}, 7.3, 10},
                                         {"Q7+2MHz", {0}, 25, 20},
                                         {"Q7+2MHz", {0}, 0.2, 0.5},
                                         {"Q7+6MHz", {0, 1, 2, 3}, 133, 130}}) {
        EtatLiaisonQ7().TypeCarteQ7 = c.modele;
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : c.voies)
            OleCheck(acq->OrdreVoie_Ajoute(v));
        EXPECT_DOUBLE_EQ(acq->ArrondirTe(c.demande), c.attendu)
            << c.modele << " " << c.voies.size() << " " << c.demande;
    }
}

TEST_F(AcquisitionQ7, AutoSetChoisitPeriodeEtPoints) {
    struct Cas {
        int32_t periodes;
        double precision;
        double te;
        int32_t n;
    };
    ASSERT_TRUE(Present());
    boite->Sources[0] = TSourceSignal::FaitSinus(4.0, 1000.0);
    for (Cas c : {Cas{3, 1.0, 20, 150}, Cas{500, 1.0, 40, 16000}, Cas{3, 2.0, 10, 300}}) {
        Regler({0}, 500, 100);
        Lier(0, 500);
        OleCheck(acq->Set_AutoSetNbPeriode(c.periodes));
        OleCheck(acq->Set_AutoSetPrecision(c.precision));
        ASSERT_EQ(acq->AutoSet(), S_OK);
        double te = 0;
        int32_t n = 0;
        OleCheck(acq->Get_DureeEchantillonnage(&te));
        OleCheck(acq->Get_NombreDePoint(&n));
        EXPECT_DOUBLE_EQ(te, c.te) << c.periodes;
        EXPECT_EQ(n, c.n) << c.periodes;
    }
}

// AutoSet on the same clean sine, each call at another phase of it, gives one setting per frequency:
// a fiftieth of a period per point rounded as the box does, and three periods (50 Hz: 400 µs and 150
// points; 1 kHz: 20 µs and 150 points).
TEST_F(AcquisitionQ7, AutoSetDonneLesMemesReglagesAChaqueAppel) {
    ASSERT_TRUE(Present());
    struct Cas {
        double frequence;
        double te;
        int32_t n;
    };
    for (const Cas& c :
         {Cas{50, 400, 150}, Cas{170, 130, 136}, Cas{1000, 20, 150}, Cas{1234, 30, 81}, Cas{5000, 4, 150}}) {
        SCOPED_TRACE(c.frequence);
        boite->Sources[0] = TSourceSignal::FaitSinus(4.0, c.frequence);
        for (int k = 0; k < 10; ++k) {
            Regler({0}, 777, 333);
            Lier(0, 777);
            horloge.Avancer(1000 + 7919u * static_cast<unsigned>(k));
            ASSERT_EQ(acq->AutoSet(), S_OK) << "appel " << k;
            double te = 0;
            int32_t n = 0;
            OleCheck(acq->Get_DureeEchantillonnage(&te));
            OleCheck(acq->Get_NombreDePoint(&n));
            EXPECT_DOUBLE_EQ(te, c.te) << "appel " << k;
            EXPECT_EQ(n, c.n) << "appel " << k;
        }
    }
}

// Asked from the card's event sink while a run is on, a preparation, a start, a frequency search, an
// automatic setting and a point-by-point start are refused with a message, sending nothing to the
// box; the run goes on whole, and the next one works.
TEST_F(AcquisitionQ7, DemarrageEtAutoSetPendantUneCourseRefuses) {
    ASSERT_TRUE(Present());
    boite->Sources[0] = TSourceSignal::FaitSinus(3.0, 50.0);
    auto message = [] {
        TErrorInfo info;
        PiroxGetErrorInfo(&info);
        return info.Description;
    };
    for (const double te : {2000.0, 20.0}) {
        SCOPED_TRACE(te);
        Regler({0}, 20, te);
        Lier(0, 20);
        std::vector<std::string> refus;
        puits->Reaction = [&](const std::string& e) {
            if (e != "Start") return S_OK;
            int32_t n = -1;
            double f = 0;
            const size_t commandes = boite->Commandes().size();
            EXPECT_EQ(acq->Preparer(), CODE_INFORMATION);
            refus.push_back(message());
            EXPECT_EQ(acq->PreparerModeFast(), CODE_INFORMATION);
            refus.push_back(message());
            EXPECT_EQ(acq->Start(&n), CODE_INFORMATION);
            refus.push_back(message());
            EXPECT_EQ(n, 0);
            EXPECT_EQ(acq->AutoSet(), CODE_INFORMATION);
            refus.push_back(message());
            EXPECT_EQ(acq->FrequenceMax(&f), CODE_INFORMATION);
            refus.push_back(message());
            EXPECT_EQ(acq->StartPointAPoint(), CODE_INFORMATION);
            refus.push_back(message());
            EXPECT_EQ(boite->Commandes().size(), commandes);
            return S_OK;
        };
        int32_t n = 0;
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        puits->Reaction = nullptr;
        EXPECT_EQ(n, 20);
        EXPECT_EQ(refus, std::vector<std::string>(6, "Une acquisition est déjà en cours"));
        for (int i = 0; i < 20; ++i)
            EXPECT_NEAR(Y(0)[i], Signal(*boite, 0, i), carte->Moteur().AmpliCAN(0) * 1.01) << i;
        puits->Journal.clear();
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_EQ(n, 20);
    }
}
