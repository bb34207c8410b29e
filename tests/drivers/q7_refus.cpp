// Requests the Q7 box cannot run are refused by the driver before anything reaches the box, each
// with its own message naming the value and the limit.
#include "q7_banc_carte.h"

#include <limits>

using RefusQ7 = BancCarteQ7;

namespace {
// Orders and starts of a run (the service reads "A", "I", "W"... are not).
bool OrdreDeRun(const std::string& c) {
    static const std::string lettres = "NVPREOKFQGMCDL";
    return !c.empty() && lettres.find(c[0]) != std::string::npos;
}
} // namespace

TEST_F(RefusQ7, DemandesImpossiblesRefuseesAvantToutEnvoi) {
    ASSERT_TRUE(Present());
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Cas {
        const char* nom;
        std::vector<int32_t> voies;
        int32_t n;
        double te;
        bool permanent;
        const char* message; // nullptr: accepted
    };
    // Default box "Q7+2MHz": 0.5 µs at least on one or two inputs; 32000 words of memory.
    const std::vector<Cas> cas{
        {"période infinie", {0}, 100, inf, false, "Période d'échantillonnage invalide : +∞ µs"},
        {"période NaN", {0}, 100, nan, false, "Acquisition trop rapide. Te minimum de 0 µs"},
        {"période nulle", {0}, 100, 0, false, "Période d'échantillonnage invalide : 0 µs"},
        {"période négative", {0}, 100, -1, false, "Période d'échantillonnage invalide : -1 µs"},
        {"sous le minimum", {0, 1, 2, 3}, 100, 0.5, false, "Acquisition trop rapide. Te minimum de 1 µs"},
        {"capteur sous le minimum", {0, 4}, 100, 50, false, "Acquisition trop rapide. Te minimum de 100 µs"},
        {"au-delà de la plage", {0}, 100, 70e6, false,
         "Période d'échantillonnage trop grande. Te maximum de 65536000 µs"},
        {"aucun point", {0}, 0, 20, false, "Nombre de points impossible : 0 (de 1 à 32000)"},
        {"points négatifs", {0}, -1, 20, false, "Nombre de points impossible : -1 (de 1 à 32000)"},
        {"mémoire dépassée d'un point", {0}, 32001, 20, false, "Nombre de points impossible : 32001 (de 1 à 32000)"},
        {"mémoire partagée par trois places", {0, 1, 16}, 10668, 60, false,
         "Nombre de points impossible : 10668 (de 1 à 10667)"},
        {"quarante mille points en mémoire", {0}, 40000, 20, false,
         "Nombre de points impossible : 40000 (de 1 à 32000)"},
        {"point par point sans nombre de points", {0}, 0, 2000, true, nullptr},
        {"au-delà du champ en flux", {0}, 70000, 2000, false, "Nombre de points impossible : 70000 (de 1 à 65535)"},
        {"aucune voie", {}, 100, 20, false, "Aucune voie d'acquisition sélectionnée"},
        {"32001 points en flux", {0}, 32001, 2000, false, nullptr},
        {"quarante mille points en flux", {0}, 40000, 2000, false, nullptr},
        {"limite de la mémoire", {0}, 32000, 20, false, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : c.voies)
            OleCheck(acq->OrdreVoie_Ajoute(v));
        OleCheck(acq->Set_NombreDePoint(c.n));
        OleCheck(acq->Set_DureeEchantillonnage(c.te));
        OleCheck(acq->Set_ModePermanent(ToWordBool(c.permanent)));
        boite->EffacerCommandes();
        const HRESULT hr = c.permanent ? acq->PreparerModeFast() : acq->Preparer();
        if (c.n == 0 && c.message) {
            // A preparation without a run may ask for no point (the step-by-step mode does); the run
            // itself is refused before anything of it is sent.
            EXPECT_EQ(hr, S_OK);
            boite->EffacerCommandes();
            int32_t n = -7;
            EXPECT_TRUE(Failed(acq->Start(&n)));
            TErrorInfo info;
            PiroxGetErrorInfo(&info);
            EXPECT_EQ(info.Description, c.message);
            for (const std::string& commande : boite->Commandes())
                EXPECT_FALSE(OrdreDeRun(commande)) << commande;
            continue;
        }
        if (!c.message) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(boite->Ordre('N'), HexQ7(c.n, 4));
            EXPECT_TRUE(boite->Violations().empty());
            continue;
        }
        ASSERT_TRUE(Failed(hr));
        TErrorInfo info;
        PiroxGetErrorInfo(&info);
        EXPECT_EQ(info.Description, c.message);
        for (const std::string& commande : boite->Commandes())
            EXPECT_FALSE(OrdreDeRun(commande)) << commande;
        // A start without a sound preparation is refused the same way.
        if (!c.permanent) {
            boite->EffacerCommandes();
            int32_t n = -7;
            EXPECT_TRUE(Failed(acq->Start(&n)));
            PiroxGetErrorInfo(&info);
            EXPECT_EQ(info.Description, c.message);
            EXPECT_EQ(n, 0);
            for (const std::string& commande : boite->Commandes())
                EXPECT_FALSE(OrdreDeRun(commande)) << commande;
        }
    }
    OleCheck(acq->Set_ModePermanent(WB_FALSE));
}

// A fast run whose skip field cannot hold the period is timed as a slow run instead of reaching the
// box with a field it refuses.
TEST_F(RefusQ7, PeriodeRapideTropLonguePourLeSautPasseEnLent) {
    ASSERT_TRUE(Present());
    Regler({0, 1, 2}, 50, 3000);
    Lier(0, 50);
    Lier(1, 50);
    Lier(2, 50);
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 50);
    EXPECT_EQ(carte->Moteur().fTypeAcquisition, TA_Slow);
    EXPECT_DOUBLE_EQ(boite->PeriodeAcquisition(), 3000.0);
    EXPECT_TRUE(boite->Violations().empty());
}

// The simulated box is as strict as a real one: what the driver would refuse, the box refuses too
// when the orders reach it anyway.
TEST_F(RefusQ7, LeBoitierRefuseAussiCeQueLePiloteRefuse) {
    ASSERT_TRUE(Present());
    TMoteurKaltoQ7& m = carte->Moteur();
    TListeVoiesQ7 liste;
    liste.fill(Q7_VOIE_INUTILISEE);
    liste[0] = 0;
    struct Cas {
        const char* nom;
        int n;
        double te;
        const char* depart;
        const char* violation;
    };
    for (const Cas& c : {Cas{"période sous le minimum", 100, 0.2, "C", "période sous le minimum du modèle"},
                         Cas{"mémoire dépassée", 32001, 20, "D", "nombre de points au-delà de la mémoire"}}) {
        SCOPED_TRACE(c.nom);
        EXPECT_THROW(m.VerifierDemande(liste, false, c.n, c.te), EOleSysError);
        m.ConstruireRegistre(liste, TT_Aucun, false, false, c.n, 0, 0, true, -1, c.te);
        ASSERT_TRUE(m.MemorisationDesOrdres->ExecuteLesOrdres(m.fRegistreQ7));
        ASSERT_TRUE(m.Start());
        m.fQ7->EcritureAvecSynchronisation(c.depart, Q7_ATTENTE);
        ASSERT_FALSE(boite->Violations().empty());
        EXPECT_EQ(boite->Violations().back(), c.violation);
        EXPECT_FALSE(boite->AcquisitionEnCours());
        m.StopperAcquisition();
    }
}

TEST_F(RefusQ7, EtatsDeLaMemoireDeLAlimentationEtDeLaSynchro) {
    ASSERT_TRUE(Present());
    TMoteurKaltoQ7& m = carte->Moteur();
    EXPECT_TRUE(m.EtatRAM());
    EXPECT_FALSE(m.AlimSurcharge());
    EXPECT_FALSE(m.EtatSynchro());
    boite->MemoireCorrecte = false;
    boite->Surcharge = true;
    boite->FrontSynchro = horloge.MicroSecondes();
    EXPECT_FALSE(m.EtatRAM());
    EXPECT_TRUE(m.AlimSurcharge());
    WordBool synchro = WB_FALSE;
    OleCheck(carte->EtatSynchro(&synchro));
    EXPECT_EQ(synchro, WB_TRUE);
}
