// The PCI driver as strict as the Q7 one: every impossible request refused with the Q7 driver's
// message before anything is written to the card; AutoSet gives the same settings on every call; the
// simulated card's dated register log, failed registration and refused limit violations.
#include "pci_banc.h"

#include "core/base/texte/flottant.h"

#include <cmath>
#include <limits>

namespace {
class RefusPCI : public BancPCI {
protected:
    void SetUp() override {
        BancPCI::SetUp();
        Creer();
        ASSERT_TRUE(Present());
    }
};
} // namespace

TEST_F(RefusPCI, DemandesImpossiblesRefuseesSansRienEcrire) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::string minimum =
        "Acquisition trop rapide. Te minimum de " + FloatToStr(0.5, PiroxSeparateurDecimal()) + " µs";
    struct Cas {
        const char* nom;
        std::vector<int32_t> voies;
        int32_t points;
        double te;
        std::string message;
    };
    const Cas cas[] = {
        {"+inf", {0}, 100, inf, "Période d'échantillonnage invalide : +∞ µs"},
        {"1e12", {0}, 100, 1e12, "Période d'échantillonnage trop grande. Te maximum de 137438953472 µs"},
        {"juste au-delà",
         {0},
         100,
         137438953473.0,
         "Période d'échantillonnage trop grande. Te maximum de 137438953472 µs"},
        {"NaN", {0}, 100, std::nan(""), minimum},
        {"0", {0}, 100, 0, "Période d'échantillonnage invalide : 0 µs"},
        {"-1", {0}, 100, -1, "Période d'échantillonnage invalide : -1 µs"},
        {"-inf", {0}, 100, -inf, "Période d'échantillonnage invalide : -∞ µs"},
        {"sous le minimum", {0}, 100, 0.2, minimum},
        {"0 point", {0}, 0, 1000, "Nombre de points impossible : 0 (de 1 à 16000)"},
        {"-5 points", {0}, -5, 1000, "Nombre de points impossible : -5 (de 1 à 16000)"},
        {"trop de points", {0}, 16001, 1000, "Nombre de points impossible : 16001 (de 1 à 16000)"},
        {"trop de points en tout",
         {0, 1, 2, 3, 4, 5},
         14000,
         1000,
         "Nombre de points impossible : 14000 (de 1 à 13333)"},
        {"aucune voie", {}, 100, 1000, "Aucune voie d'acquisition sélectionnée"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : c.voies) {
            OleCheck(acq->OrdreVoie_Ajoute(v));
            Lier(v, 16001);
        }
        OleCheck(acq->Set_NombreDePoint(c.points));
        OleCheck(acq->Set_DureeEchantillonnage(c.te));
        sim->EffacerEcritures();
        puits->Journal.clear();
        // Refused at the preparation and at the start alike, the card untouched; a preparation with
        // no point writes nothing either, and only a start of it is refused.
        if (c.points == 0) {
            EXPECT_EQ(acq->Preparer(), S_OK) << DerniereErreur();
        } else {
            EXPECT_NE(acq->Preparer(), S_OK);
            EXPECT_EQ(DerniereErreur(), c.message);
        }
        int32_t n = -1;
        EXPECT_NE(acq->Start(&n), S_OK);
        EXPECT_EQ(DerniereErreur(), c.message);
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(sim->EcrituresDatees().empty());
        for (uint32_t r :
             {REG_PCI_BASE_TEMPS, REG_PCI_POINT_GAIN, REG_PCI_FIFO, REG_PCI_ORDRE_VOIES, REG_PCI_CONTROLE})
            EXPECT_TRUE(Ecrits(r).empty()) << std::hex << r;
        EXPECT_FALSE(sim->EnMarche());
        EXPECT_TRUE(puits->Journal.empty());
    }
    // The card is as it was: a sound run works.
    Regler({0}, 100, 1000);
    Lier(0, 100);
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 100);
}

TEST_F(RefusPCI, AutoSetDonneLesMemesReglagesAChaqueAppel) {
    for (double frequence : {20.0, 50.0, 170.0, 1000.0, 1234.0}) {
        SCOPED_TRACE(frequence);
        sim->Signaux[0] = TSourceSignal::FaitSinus(4, frequence);
        Regler({0}, 777, 333);
        double te = 0;
        int32_t points = 0;
        for (int k = 0; k < 10; ++k) {
            // Each call starts at another phase of the signal.
            sim->Avancer(1000 + 7919u * static_cast<unsigned>(k));
            ASSERT_EQ(acq->AutoSet(), S_OK) << DerniereErreur();
            if (k == 0) {
                te = acq->FDureeEchantillion;
                points = acq->FNombreDePoint;
                // About a fiftieth of a period per point.
                EXPECT_NEAR(te, 1e6 / (frequence * 50), 1e6 / (frequence * 50) * 0.05 + 1);
            }
            EXPECT_EQ(acq->FDureeEchantillion, te) << "appel " << k;
            EXPECT_EQ(acq->FNombreDePoint, points) << "appel " << k;
        }
        // The frequency itself, from several periods, is the signal's.
        double f = 0;
        OleCheck(acq->FrequenceMax(&f));
        EXPECT_NEAR(f, frequence, frequence * 1e-3);
    }
}

TEST_F(RefusPCI, JournalDateDesEcritures) {
    Regler({0, 1}, 50, 1000);
    Lier(0, 50);
    Lier(1, 50);
    sim->EffacerEcritures();
    const uint64_t debut = sim->MicroSecondes() * 1000;
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    const auto& journal = sim->EcrituresDatees();
    ASSERT_EQ(journal.size(), sim->Ecritures().size());
    ASSERT_FALSE(journal.empty());
    uint64_t precedent = debut;
    for (size_t k = 0; k < journal.size(); ++k) {
        EXPECT_GE(journal[k].InstantNs, precedent) << k;
        EXPECT_LE(journal[k].InstantNs, sim->MicroSecondes() * 1000 + 999) << k;
        EXPECT_EQ(journal[k].Offset, sim->Ecritures()[k].first);
        EXPECT_EQ(journal[k].Valeur, sim->Ecritures()[k].second);
        precedent = journal[k].InstantNs;
    }
    // The run's 50 ms lie between its first and its last write.
    EXPECT_GE(journal.back().InstantNs - journal.front().InstantNs, 49'000'000u);
}

TEST(CartePCISimulee, EnregistrementRefuse) {
    auto sim = std::make_shared<TCartePCISimulee>();
    sim->RefuserEnregistrement = true;
    DefinirAccesPCI(sim);
    {
        ComPtr<TCarte_PCI> carte = TCarte::Creer<TCarte_PCI>();
        WordBool present = WB_TRUE;
        OleCheck(carte->Present(&present));
        EXPECT_EQ(present, WB_FALSE);
        // Nothing half open behind a failed registration.
        EXPECT_EQ(sim->Enregistrements(), 0);
        EXPECT_EQ(sim->DMAVerrouilles(), 0);
        EXPECT_TRUE(sim->Ecritures().empty());
    }
    // Registered again once the fault is gone.
    sim->RefuserEnregistrement = false;
    {
        ComPtr<TCarte_PCI> carte = TCarte::Creer<TCarte_PCI>();
        WordBool present = WB_FALSE;
        OleCheck(carte->Present(&present));
        EXPECT_EQ(present, WB_TRUE);
        EXPECT_EQ(sim->Enregistrements(), 1);
    }
    DefinirAccesPCI(nullptr);
}

TEST(CartePCISimulee, RefuseUnDepartHorsDeSesLimites) {
    TCartePCISimulee sim;
    const TEmplacementPCI e{};
    struct Cas {
        const char* nom;
        uint32_t base, points;
        std::string violation;
    };
    const Cas cas[] = {
        {"période de 125 ns", 0, 10, "période sous 500 ns"},
        {"aucun point", 7, 0, "aucun point à transférer"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const size_t avant = sim.Violations().size();
        sim.EcrireConfiguration(e, REG_PCI_BASE_TEMPS, c.base);
        sim.EcrireConfiguration(e, REG_PCI_FIFO, 1u << 16);
        sim.EcrireConfiguration(e, REG_PCI_POINT_GAIN, c.points);
        sim.EcrireConfiguration(e, REG_PCI_DCR_CAN, 0x78);
        // Start, one channel.
        sim.EcrireConfiguration(e, REG_PCI_CONTROLE, 1u | 1u << 28);
        EXPECT_FALSE(sim.EnMarche());
        ASSERT_EQ(sim.Violations().size(), avant + 1);
        EXPECT_EQ(sim.Violations().back(), c.violation);
        sim.Avancer(10000);
        sim.Interroger();
        EXPECT_EQ(sim.MotsEcrits(), 0);
        sim.EcrireConfiguration(e, REG_PCI_CONTROLE, 1u << 31);
    }
    // Within its limits the card runs.
    sim.EcrireConfiguration(e, REG_PCI_BASE_TEMPS, 7);
    sim.EcrireConfiguration(e, REG_PCI_POINT_GAIN, 10);
    sim.EcrireConfiguration(e, REG_PCI_CONTROLE, 1u | 1u << 28);
    EXPECT_TRUE(sim.EnMarche());
}

// Asked from the card's event sink while a run is on, a preparation, a start, a frequency search and
// an automatic setting are refused with a message, writing nothing to the card; the run goes on
// whole.
TEST_F(RefusPCI, DemarrageEtAutoSetPendantUneCourseRefuses) {
    sim->Signaux[0] = TSourceSignal::FaitSinus(4, 50);
    Regler({0}, 100, 1000);
    Lier(0, 100);
    std::vector<std::string> refus;
    puits->Reaction = [&](const std::string& e) {
        // Asked once, at the run's first event.
        if (!refus.empty() || e.empty()) return S_OK;
        int32_t n = -1;
        double f = 0;
        const size_t ecritures = sim->EcrituresDatees().size();
        EXPECT_EQ(acq->Preparer(), CODE_INFORMATION);
        refus.push_back(DerniereErreur());
        EXPECT_EQ(acq->Start(&n), CODE_INFORMATION);
        refus.push_back(DerniereErreur());
        EXPECT_EQ(n, 0);
        EXPECT_EQ(acq->AutoSet(), CODE_INFORMATION);
        refus.push_back(DerniereErreur());
        EXPECT_EQ(acq->FrequenceMax(&f), CODE_INFORMATION);
        refus.push_back(DerniereErreur());
        EXPECT_EQ(sim->EcrituresDatees().size(), ecritures);
        return S_OK;
    };
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    puits->Reaction = nullptr;
    EXPECT_EQ(n, 100);
    EXPECT_EQ(refus, std::vector<std::string>(4, "Une acquisition est déjà en cours"));
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 100);
}
