// The bounded wait for samples on the Q7 card: the time-out counts from the first sample, so a run
// whose trigger comes late still starts; a stream that stops ends the run as a failure at once.
#include "q7_banc_carte.h"

using AttenteQ7 = BancCarteQ7;

namespace {
const char* const kMessageFlux =
    "Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.";
}

TEST_F(AttenteQ7, UnDeclenchementPlusLongQueLeDelaiDemarreQuandMeme) {
    ASSERT_TRUE(Present());
    struct Cas {
        const char* nom;
        int32_t sens;
    };
    for (const Cas& c : {Cas{"seuil", 1}, Cas{"externe", 2}}) {
        SCOPED_TRACE(c.nom);
        const uint64_t debut = horloge.MicroSecondes();
        const double front = static_cast<double>(debut) * 1e-6 + 5.0;
        // The level is crossed, or the synchronisation input rises, five seconds after the start.
        boite->Sources[0] = TSourceSignal::FaitEchelon(0.0, 3.0, front);
        boite->FrontSynchro = debut + 5'000'000;
        Regler({0}, 100, 2000);
        Lier(0, 100);
        TDeclanchement d;
        d.Entree = c.sens == 1 ? 0 : -1;
        d.Niveau = 1.0;
        d.Sens = c.sens;
        OleCheck(acq->Set_Declanchement(d));
        OleCheck(carte->Set_TimeOutAcquisition(1));
        int32_t n = 0;
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_EQ(n, 100);
        EXPECT_GE(boite->DebutAcquisition(), debut + 5'000'000 - 2000);
        EXPECT_NEAR(Y(0)[99], 3.0, 2 * carte->Moteur().AmpliCAN(0));
        boite->FrontSynchro.reset();
    }
    OleCheck(carte->Set_TimeOutAcquisition(0));
    OleCheck(acq->Set_Declanchement(TDeclanchement{}));
}

// Without a time-out set, the card bounds the wait from the run's own timing: a few periods, at least a
// second. A run held in the box's memory sends its first sample once all its points are taken.
TEST_F(AttenteQ7, SansDelaiRegleLaCarteBorneParLaCadence) {
    ASSERT_TRUE(Present());
    EXPECT_EQ(TAcquisition_Q7::DelaiMotsMs(20), 1000u);
    EXPECT_EQ(TAcquisition_Q7::DelaiMotsMs(2e6), 8100u);
    EXPECT_EQ(DelaiAcquisitionSecondes(20), 1);
    EXPECT_EQ(DelaiAcquisitionSecondes(2e6), 9);
    struct Cas {
        const char* nom;
        double te;
        int32_t n;
    };
    for (const Cas& c : {Cas{"en mémoire", 999, 1000}, Cas{"en flux", 3e6, 10}}) {
        SCOPED_TRACE(c.nom);
        Regler({0}, c.n, c.te);
        Lier(0, static_cast<size_t>(c.n));
        TFauteQ7 f;
        f.Genre = TGenreFauteQ7::FluxInterrompu;
        f.Points = c.n / 2;
        boite->ProgrammerFaute(f);
        int32_t n = 0;
        EXPECT_NE(Lancer(n), S_OK);
        EXPECT_EQ(erreur, kMessageFlux);
        EXPECT_EQ(puits->SansPoints().back(), "Termine " + std::to_string(c.n / 2));
        // Given up within the bound after the last sample (and the bounded stop).
        const double dernier = static_cast<double>(boite->DebutAcquisition()) + (c.n / 2 - 1) * c.te;
        const double borne = static_cast<double>(TAcquisition_Q7::DelaiMotsMs(c.te)) * 1000 + 5.2e6;
        EXPECT_LE(static_cast<double>(horloge.MicroSecondes()) - dernier, borne);
        // The box is usable again at once.
        puits->Journal.clear();
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_EQ(n, c.n);
    }
}

// Unplugged during a run: the run ends with the message and the points measured; plugged in again,
// the next run works.
TEST_F(AttenteQ7, DebrancheEnCoursPuisRebranche) {
    ASSERT_TRUE(Present());
    Regler({0}, 20, 2000);
    Lier(0, 20);
    puits->Reaction = [this](const std::string& e) {
        if (e == "Point 5") boite->Debrancher();
        return S_OK;
    };
    int32_t n = 0;
    EXPECT_NE(Lancer(n), S_OK);
    EXPECT_EQ(erreur, kMessageFlux);
    EXPECT_EQ(puits->SansPoints(), (std::vector<std::string>{"Start", "Termine 6"}));
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(X(0)[i], i * 2000e-6, 1e-12);
    puits->Reaction = nullptr;
    boite->Rebrancher();
    ASSERT_TRUE(Present());
    puits->Journal.clear();
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 20);
}

// A box deaf for good, outside any run: the sensor detection and the service commands each end at the
// bound of the command exchanges (the tests shorten it), instead of sending the same byte again after
// every echo time-out; once the box hears again, it is found and a run works at once (what the box
// sent late for the exchange given up is dropped first).
TEST_F(AttenteQ7, UnBoitierSourdNeRetientPasLesCommandesHorsAcquisition) {
    ASSERT_TRUE(Present());
    constexpr uint64_t kBorneMs = 2000;
    DefinirBorneCommandes(kBorneMs);
    struct Operation {
        const char* nom;
        std::function<void()> faire;
    };
    IEntrees* entree = nullptr;
    OleCheck(carte->Entrees(0, &entree));
    const std::vector<Operation> operations = {
        {"détection des capteurs", [&] {
             int32_t id = -1;
             OleCheck(entree->Get_idFCapteur(&id));
         }},
        {"lecture d'une voie", [&] {
             try {
                 carte->Moteur().ValeurVoie(0);
             } catch (const std::exception&) {
             }
         }},
        {"réglage de la sortie", [&] { carte->Moteur().ValeurDAC(1000); }},
    };
    for (TGenreFauteQ7 genre : {TGenreFauteQ7::OctetPerdu, TGenreFauteQ7::EchoPerdu, TGenreFauteQ7::EchoFaux,
                                TGenreFauteQ7::ReponseAbsente, TGenreFauteQ7::StatutEcriture,
                                TGenreFauteQ7::EcriturePartielle}) {
        for (const Operation& o : operations) {
            SCOPED_TRACE(std::string(NomFauteQ7(genre)) + " / " + o.nom);
            TFauteQ7 f;
            f.Genre = genre;
            f.Nombre = -1;
            boite->ProgrammerFaute(f);
            const uint64_t debut = horloge.MicroSecondes();
            o.faire();
            // One bound: the waits after it give up at once on a box found deaf.
            EXPECT_LE(horloge.MicroSecondes() - debut, 3 * kBorneMs * 1000);
            boite->EffacerFautes();
            // Heard again: found present, and a run works.
            ASSERT_TRUE(Present());
            Regler({0}, 20, 2000);
            Lier(0, 20);
            int32_t n = 0;
            ASSERT_EQ(Lancer(n), S_OK) << erreur;
            EXPECT_EQ(n, 20);
        }
    }
}
