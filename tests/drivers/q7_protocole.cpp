// The echoed command link: echo, framing, the box's faults, stops and time-outs.
#include "q7_banc.h"

#include <cstring>
#include <functional>

namespace {
int NombreDe(const std::vector<std::string>& commandes, const std::string& c) {
    return static_cast<int>(std::count(commandes.begin(), commandes.end(), c));
}
} // namespace

using ProtocoleQ7 = BancQ7;

TEST_F(ProtocoleQ7, PresenceDeChaqueModeleEtEnModeQ7B) {
    for (const char* modele : {"Q7-", "Q7+2MHz", "Q7+6MHz", "Q7+500kHz", "Q7B"}) {
        SCOPED_TRACE(modele);
        Brancher(TModeleQ7Simule::Preset(modele));
        EtatLiaisonQ7().ModeQ7B = std::string(modele) == "Q7B";
        TQ7 q7;
        EXPECT_TRUE(q7.Present());
        // A Q7B answers "Kalto-Q7-B": the fixed read takes 8 characters, the leftovers are dropped
        // by the next echo wait, and the next exchange is sound.
        bool ok = false;
        std::string r;
        q7.SynchoAvecReponse(ok, "W", r, Q7_ATTENTE, -1);
        EXPECT_TRUE(ok);
        EXPECT_EQ(r, "FIRMWARE=" + boite->Modele().VersionFirmware);
    }
}

TEST_F(ProtocoleQ7, SansBoitierPresentRepondFaux) {
    boite->Debrancher();
    TQ7 q7;
    EXPECT_FALSE(q7.DriverOK());
    EXPECT_FALSE(q7.Present());
    std::string v = "avant";
    EXPECT_FALSE(q7.LireUneString(v, 1));
    EXPECT_EQ(v, "avant");
}

TEST_F(ProtocoleQ7, ReponseDeTailleZero) {
    TQ7 q7;
    EXPECT_TRUE(q7.Synchronisation("", Q7_ATTENTE));
    bool ok = false;
    std::string r = "ancien";
    q7.SynchoAvecReponse(ok, "E0000000", r, Q7_ATTENTE, 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r, "");
}

TEST_F(ProtocoleQ7, LireUnWordGardeUnOctetSeul) {
    TQ7 q7;
    // "W" answers 17 bytes: eight words, then a lone "\r".
    q7.EcritureAvecSynchronisation("W", Q7_ATTENTE);
    std::string tout;
    uint16_t w = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(q7.LireUnWord(w));
        tout += static_cast<char>(w & 0xFF);
        tout += static_cast<char>(w >> 8);
    }
    EXPECT_EQ(tout, ":FIRMWARE=3.15@\n");
    EXPECT_FALSE(q7.LireUnWord(w));
    // The lone byte is kept: the next word pairs it with the next byte that comes.
    q7.EcritureAvecSynchronisation("I", Q7_ATTENTE);
    ASSERT_TRUE(q7.LireUnWord(w));
    EXPECT_EQ(w, '\r' | (':' << 8));
}

TEST_F(ProtocoleQ7, LesOctetsLusDAvanceGardentLeurOrdreEtPartentAvecLaPurge) {
    TQ7 q7;
    q7.EcritureAvecSynchronisation("W", Q7_ATTENTE);
    // The whole answer has come: the first word takes it in one block read.
    horloge.Avancer(10'000);
    uint16_t w = 0;
    ASSERT_TRUE(q7.LireUnWord(w));
    EXPECT_EQ(w, ':' | ('F' << 8));
    EXPECT_EQ(OctetsEnAvanceFTDI(), 15u);
    // Reads of strings and the reception count see those bytes first, in order.
    ASSERT_EQ(FileReceptionFTDI(), FT_OK);
    EXPECT_EQ(EtatLiaisonQ7().NbOctetsRecus, 15u);
    std::string v;
    ASSERT_TRUE(q7.LireUneString(v, 3));
    EXPECT_EQ(v, "IRM");
    ASSERT_TRUE(q7.LireUnWord(w));
    EXPECT_EQ(w, 'W' | ('A' << 8));
    // Emptying the reception drops them.
    q7.ViderOut();
    EXPECT_EQ(OctetsEnAvanceFTDI(), 0u);
    EXPECT_FALSE(q7.LireUneString(v, 1));
}

TEST_F(ProtocoleQ7, ReadFlash256LitCentVingtHuitOctets) {
    TQ7 q7;
    q7.EcritureAvecSynchronisation("0", Q7_ATTENTE);
    ASSERT_TRUE(q7.Synchronisation(":", Q7_ATTENTE));
    uint8_t bloc[256];
    std::memset(bloc, 0xAA, sizeof bloc);
    EXPECT_EQ(q7.ReadFlash256(bloc), 128);
    EXPECT_EQ(std::memcmp(bloc, &boite->Modele().Calibrage, 128), 0);
    EXPECT_EQ(bloc[200], 0xAA);
}

TEST_F(ProtocoleQ7, ReadCalibrationLitLEnregistrementDuBoitier) {
    TQ7 q7;
    TCalibrageQ7 c;
    ASSERT_TRUE(q7.ReadCalibration(c));
    EXPECT_EQ(std::memcmp(&c, &boite->Modele().Calibrage, 128), 0);
}

// Each fault of the box, on a command with an answer, and how the exchange ends.
struct CasFaute {
    const char* nom;
    TGenreFauteQ7 genre;
    char octet;
    bool repond;           // the answer is whole in the end
    int envoisDeLaCommande; // times the box took the command
};

class FautesQ7 : public BancQ7, public ::testing::WithParamInterface<CasFaute> {};

TEST_P(FautesQ7, ChaqueFauteFinitCommeLeProtocoleLeDit) {
    const CasFaute c = GetParam();
    TQ7 q7;
    boite->EffacerCommandes();
    TFauteQ7 f;
    f.Genre = c.genre;
    f.Octet = c.octet;
    boite->ProgrammerFaute(f);
    uint64_t debut = TickQ7();
    bool ok = false;
    std::string r = "périmé";
    q7.SynchoAvecReponse(ok, "N03E8", r, Q7_ATTENTE, 4);
    EXPECT_EQ(ok, c.repond);
    if (c.repond) {
        EXPECT_EQ(r, "03E8");
        EXPECT_EQ(q7.DerniereAttente(), TFinAttente::Recu);
    } else {
        // A time-out is reported as such, never as the old text.
        EXPECT_EQ(r, "");
        EXPECT_EQ(q7.DerniereAttente(), TFinAttente::DelaiEcoule);
    }
    EXPECT_EQ(NombreDe(boite->Commandes(), "N03E8"), c.envoisDeLaCommande);
    EXPECT_LT(TickQ7() - debut, 2u * 100000u + 10000u);
    // The link is sound afterwards.
    q7.ViderOut();
    EXPECT_TRUE(q7.Present());
}

INSTANTIATE_TEST_SUITE_P(
    Fautes, FautesQ7,
    ::testing::Values(
        // A lost byte is sent again after the echo time-out.
        CasFaute{"OctetPerdu", TGenreFauteQ7::OctetPerdu, '3', true, 1},
        // A lost echo: the byte is sent again, the box takes it once.
        CasFaute{"EchoPerdu", TGenreFauteQ7::EchoPerdu, 'E', true, 1},
        // A double echo in the middle: the copy is dropped by the next byte's echo wait.
        CasFaute{"EchoDouble", TGenreFauteQ7::EchoDouble, '0', true, 1},
        CasFaute{"ReponseTronquee", TGenreFauteQ7::ReponseTronquee, 'N', false, 1},
        CasFaute{"ReponseAbsente", TGenreFauteQ7::ReponseAbsente, 'N', false, 1}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ProtocoleQ7, UnDoubleEchoSurLeDernierOctetDecaleUneReponseFixe) {
    TQ7 q7;
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::EchoDouble;
    f.Octet = 'I';
    boite->ProgrammerFaute(f);
    // As the protocol is: the extra copy is read as the first byte of the fixed answer.
    EXPECT_FALSE(q7.Present());
    q7.ViderOut();
    EXPECT_TRUE(q7.Present());
}

TEST_F(ProtocoleQ7, ReponseVariableTronqueeOuAbsente) {
    for (TGenreFauteQ7 g : {TGenreFauteQ7::ReponseTronquee, TGenreFauteQ7::ReponseAbsente}) {
        TQ7 q7;
        TFauteQ7 f;
        f.Genre = g;
        f.Octet = 'W';
        boite->ProgrammerFaute(f);
        bool ok = true;
        std::string r;
        q7.SynchoAvecReponse(ok, "W", r, Q7_ATTENTE, -1);
        EXPECT_FALSE(ok);
        EXPECT_EQ(q7.DerniereAttente(), TFinAttente::DelaiEcoule);
    }
}

TEST_F(ProtocoleQ7, EchapPendantUnEchoQuiNeVientPasNeBloquePas) {
    TQ7 q7;
    boite->EffacerJournal();
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::OctetPerdu;
    f.Nombre = 1000; // the box hears nothing more
    boite->ProgrammerFaute(f);
    gEchapEnfonce = true;
    PiroxSetEscapeHook(EchapTest);
    q7.EcritureAvecSynchronisation("N0010", Q7_ATTENTE);
    gEchapEnfonce = false;
    EXPECT_EQ(q7.DerniereAttente(), TFinAttente::Arret);
    // Each remaining byte is still written once, its wait cut short by the stop.
    EXPECT_EQ(JournalDe("Write").size(), 5u);
}

TEST_F(ProtocoleQ7, LEcheanceArreteLesAttentes) {
    TQ7 q7;
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::ReponseAbsente;
    boite->ProgrammerFaute(f);
    Echeance(3000);
    uint64_t debut = TickQ7();
    bool ok = true;
    std::string r;
    // No limit of polls: only the deadline ends the wait.
    q7.SynchoAvecReponse(ok, "W", r, 0, -1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(q7.DerniereAttente(), TFinAttente::Arret);
    EXPECT_LE(TickQ7() - debut, 3100u);
    EXPECT_TRUE(ArretDemande(false));
}

TEST_F(ProtocoleQ7, EchapEstInterrogeAuPlusToutesLesDeuxSecondes) {
    int appels = 0;
    static int* compteur = nullptr;
    compteur = &appels;
    PiroxSetEscapeHook([] {
        ++*compteur;
        return false;
    });
    ArretDemande(true);
    appels = 0;
    for (int i = 0; i < 100; ++i) {
        ArretDemande(false);
        horloge.Avancer(10000); // 10 ms
    }
    EXPECT_EQ(appels, 0); // one second: not polled
    for (int i = 0; i < 150; ++i) {
        ArretDemande(false);
        horloge.Avancer(10000);
    }
    EXPECT_EQ(appels, 1); // polled once past the two seconds
}

TEST_F(ProtocoleQ7, UnBoitierDebrancheEnCoursDEchangeNeBloquePas) {
    TQ7 q7;
    ASSERT_TRUE(q7.Present());
    boite->Debrancher();
    bool ok = true;
    std::string r;
    q7.SynchoAvecReponse(ok, "W", r, Q7_ATTENTE, -1);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(EtatLiaisonQ7().LiaisonOuverte);
    EXPECT_EQ(q7.DerniereAttente(), TFinAttente::LiaisonFermee);
    // Plugged back: the presence test opens the link again.
    boite->Rebrancher();
    EXPECT_TRUE(q7.Present());
}

// The box pulled out while the link waits for it (an echo, an answer's ":" or its bytes): the wait
// ends at once with the link closed, not at its time-out of 100 s, and the link opens again once the
// box is back.
TEST_F(ProtocoleQ7, UnBoitierDebranchePendantUneAttenteLaTermineAussitot) {
    struct TCas {
        const char* nom;
        std::function<void(TQ7&)> attente;
    };
    const TCas cas[] = {
        {"écho d'un octet", [](TQ7& q7) { q7.EcritureAvecSynchronisation("W", Q7_ATTENTE); }},
        {"écho d'une commande et sa réponse",
         [](TQ7& q7) {
             bool ok = true;
             std::string r;
             q7.SynchoAvecReponse(ok, "W", r, Q7_ATTENTE, -1);
             EXPECT_FALSE(ok);
         }},
        {"écho d'une commande à réponse de taille fixe",
         [](TQ7& q7) {
             bool ok = true;
             std::string r;
             q7.SynchoAvecReponse(ok, "W", r, Q7_ATTENTE, 16);
             EXPECT_FALSE(ok);
         }},
        {"deux-points d'une réponse", [](TQ7& q7) { EXPECT_FALSE(q7.Synchronisation(":", Q7_ATTENTE)); }},
        {"réponse encadrée",
         [](TQ7& q7) {
             bool ok = true;
             std::string r;
             q7.LireReponse(ok, Q7_ATTENTE, r);
             EXPECT_FALSE(ok);
         }},
        {"bloc de taille fixe", [](TQ7& q7) { q7.SynchronisationString("\n\r", Q7_ATTENTE); }},
    };
    for (size_t i = 0; i < std::size(cas); ++i) {
        SCOPED_TRACE(cas[i].nom);
        TQ7 q7;
        ASSERT_TRUE(q7.Present());
        if (i < 3) {
            // Gone as it takes the order's letter: the byte is written, its echo never comes.
            TFauteQ7 f;
            f.Genre = TGenreFauteQ7::Debranchement;
            f.Octet = 'W';
            boite->ProgrammerFaute(f);
        } else {
            boite->Debrancher();
        }
        boite->EffacerJournal();
        const uint64_t debut = TickQ7();
        cas[i].attente(q7);
        EXPECT_FALSE(boite->Branche());
        EXPECT_EQ(q7.DerniereAttente(), TFinAttente::LiaisonFermee);
        EXPECT_FALSE(EtatLiaisonQ7().LiaisonOuverte);
        EXPECT_LT(TickQ7() - debut, 1000u);
        // The order's byte once, never sent again to a box that is gone.
        if (i < 3) {
            EXPECT_EQ(JournalDe("Write"), std::vector<std::string>{"Write 1 statut 0"});
        }
        boite->Rebrancher();
        EXPECT_TRUE(q7.Present());
    }
}

TEST_F(ProtocoleQ7, LaDestructionEndortLeBoitierEtLibereLaLiaison) {
    {
        TQ7 q7;
        ASSERT_TRUE(q7.Present());
    }
    EXPECT_TRUE(boite->Endormi());
    EXPECT_FALSE(EtatLiaisonQ7().BibliothequeFTDIChargee);
    EXPECT_FALSE(EtatLiaisonQ7().LiaisonOuverte);
}

TEST_F(ProtocoleQ7, TrameCapteurEnUnBloc) {
    boite->Capteur(2) = TCapteurSimule::Fait(0x01020304, 7, 1.0f, 0.0f);
    TQ7 q7;
    boite->EffacerJournal();
    std::string r;
    ASSERT_TRUE(q7.Capteur("5FFFFFFFF0100", "", r));
    // One write of the 13 characters, no per-byte echo wait.
    EXPECT_EQ(JournalDe("Write"), std::vector<std::string>{"Write 13 statut 0"});
    EXPECT_EQ(r, "00000100" "00000000" "00000400" "00000300" "00000200" "00000100");
}
