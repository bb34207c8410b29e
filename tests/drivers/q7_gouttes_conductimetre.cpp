// The drop counter and the conductimeter of the simulated box, read by the Q7 card as a point-by-point
// run reads them: drops counted from the light gate's level changes, and the current / voltage ratio
// of the alternating measurement, times the cell coefficient the identification read from the sensor.
#include "q7_banc_carte.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using GouttesConductimetreQ7 = BancCarteQ7;

namespace {
// Instant (s) of point j of the box's last stream.
double InstantPoint(TBoitierQ7Simule& b, int j) {
    return (static_cast<double>(b.DebutAcquisition()) + j * b.PeriodeAcquisition()) * 1e-6;
}
} // namespace

TEST_F(GouttesConductimetreQ7, LeCompteSuitLesGouttesDuRun) {
    struct Cas {
        const char* nom;
        std::vector<int32_t> voies;
        double gouttesParSeconde;
    };
    // Input 7 (slot 3): the start level read by "A7" is the sensor's own.
    const Cas cas[] = {
        {"compte-gouttes seul", {7}, 40.0},
        {"avec une entrée analogique", {0, 7}, 25.0},
        {"goutte à chaque point", {7}, 1000.0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        BrancherCarte(TModeleQ7Simule::ParDefaut());
        boite->Capteur(3) = TCapteurSimule::CompteGouttes(0x00BEAD07, c.gouttesParSeconde);
        ASSERT_TRUE(Present());
        IEntrees* e = nullptr;
        int32_t idf = 0;
        OleCheck(carte->Entrees(0, &e));
        OleCheck(e->Get_idFCapteur(&idf));
        OleCheck(carte->Entrees(7, &e));
        OleCheck(e->Get_idFCapteur(&idf));
        ASSERT_EQ(idf, 806);
        Regler(std::initializer_list<int32_t>{}, 100, 1000);
        for (int32_t v : c.voies)
            OleCheck(acq->OrdreVoie_Ajoute(v));
        // Drops start falling 0.1 s from now, once the run is under way.
        const double debut = static_cast<double>(horloge.MicroSecondes()) * 1e-6 + 0.1;
        boite->Capteur(3).Modele = TCapteurSimule::ModeleGouttes(debut);
        OleCheck(acq->PreparerModeFast());
        OleCheck(acq->StartModeFast());
        ASSERT_DOUBLE_EQ(boite->PeriodeAcquisition(), 1000.0);
        // Points 0 and 1 were the two priming readings.
        ASSERT_LT(InstantPoint(*boite, 2), debut);
        const size_t place = c.voies.size() - 1;
        for (int j = 2; j < 300; ++j) {
            TTab8Double v;
            int32_t nb = 0;
            OleCheck(acq->Acquerir1PointFast(&v, &nb));
            ASSERT_EQ(nb, static_cast<int32_t>(c.voies.size()));
            const double attendu =
                TCapteurSimule::NombreGouttes(c.gouttesParSeconde, debut, InstantPoint(*boite, j));
            ASSERT_EQ(v.Valeurs[place], attendu) << "point " << j;
        }
        // About 0.2 s of drops went by, counted one by one.
        EXPECT_NEAR(TCapteurSimule::NombreGouttes(c.gouttesParSeconde, debut, InstantPoint(*boite, 299)),
                    0.2 * c.gouttesParSeconde, 0.02 * c.gouttesParSeconde);
        acq->Stop();
    }
}

TEST_F(GouttesConductimetreQ7, RapportCourantTensionEtCoefficientDeCellule) {
    struct Cas {
        const char* nom;
        int slot;
        int mode;
        float constante; // cell coefficient, cm-1
        double conductance;
        int32_t identifiant;
        double attendu;
    };
    const Cas cas[] = {
        {"conductance", 0, 0, 1.0f, 4e-4, 801, 4e-4},
        {"conductance, cellule ignorée", 2, 0, 2.5f, 2e-4, 801, 2e-4},
        {"conductivité", 1, 1, 2.5f, 4e-4, 1057, 1e-3},
        {"conductivité, autre cellule", 3, 1, 0.5f, 1.5e-3, 1057, 7.5e-4},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        BrancherCarte(TModeleQ7Simule::ParDefaut());
        const uint32_t serie = 0x00A1B2C0u + static_cast<uint32_t>(c.slot);
        boite->Capteur(c.slot) = TCapteurSimule::Conductimetre(serie, c.conductance, c.mode, c.constante);
        ASSERT_TRUE(Present());
        const int32_t entree = 4 + c.slot;
        IEntrees* e = nullptr;
        int32_t idf = 0;
        OleCheck(carte->Entrees(0, &e));
        OleCheck(e->Get_idFCapteur(&idf));
        OleCheck(carte->Entrees(entree, &e));
        OleCheck(e->Get_idFCapteur(&idf));
        ASSERT_EQ(idf, c.identifiant);
        ASSERT_EQ(carte->Moteur().fIndexKRZ, entree);
        // The identification hands the sensor's cell coefficient to the acquisition settings.
        double k = 0;
        OleCheck(acq->Get_k_KRZ(0, &k));
        EXPECT_FLOAT_EQ(static_cast<float>(k), c.constante);

        Regler({0, entree}, 100, 1000);
        OleCheck(acq->PreparerModeFast());
        OleCheck(acq->StartModeFast());
        char adresse[9];
        std::snprintf(adresse, sizeof adresse, "%08X", serie);
        EXPECT_EQ(boite->AdresseAlternee(), serie);
        EXPECT_NE(
            std::find(boite->Commandes().begin(), boite->Commandes().end(), "L1" + std::string(adresse)),
            boite->Commandes().end());
        for (int i = 0; i < 6; ++i) {
            TTab8Double v;
            int32_t nb = 0;
            OleCheck(acq->Acquerir1PointFast(&v, &nb));
            ASSERT_EQ(nb, 2);
            EXPECT_NEAR(v.Valeurs[1], c.attendu, c.attendu * 1e-3) << "lecture " << i;
        }
        acq->Stop();
    }
}

TEST_F(GouttesConductimetreQ7, UnRunChronometreMesureSansAlterner) {
    // A timed run sends "L000000000": the conductimeter's words are its voltage on every point.
    boite->Capteur(1) = TCapteurSimule::Conductimetre(0x00A1B2C1, 4e-4, 0, 1.0f);
    ASSERT_TRUE(Present());
    IEntrees* e = nullptr;
    int32_t idf = 0;
    OleCheck(carte->Entrees(0, &e));
    OleCheck(e->Get_idFCapteur(&idf));
    Regler({5}, 100, 1000);
    OleCheck(acq->PreparerModeFast());
    OleCheck(acq->StartModeFast());
    ASSERT_NE(boite->AdresseAlternee(), 0u);
    acq->Stop();
    Lier(5, 20);
    Regler({5}, 20, 1000);
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 20);
    EXPECT_EQ(boite->AdresseAlternee(), 0u);
    const double tension = TCapteurSimule::kTensionKRZ;
    for (int i = 0; i < 20; ++i)
        ASSERT_NEAR(Y(5)[i], tension, 2 * TCapteurSimule::kGainTensionKRZ) << i;
}
