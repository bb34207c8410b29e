// The simulated Q7 box seen from the wire: echo and framing, the box-side rules, pacing by the
// simulated clock, plugging.
#include "shared/identifiants_materiel.h"
#include "sim/boitierq7simule.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {
// A bare host: writes bytes, waits for echoes, reads what arrives, all in simulated time.
struct Hote {
    THorlogeSimulee& h;
    TBoitierQ7Simule& b;

    void Ecrire(const std::string& s) {
        uint32_t n = 0;
        ASSERT_EQ(b.Write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()), &n), FT_OK);
    }
    // Everything that arrives within ms of simulated time.
    std::string Lire(uint64_t ms = 20) {
        std::string r;
        uint64_t fin = h.MicroSecondes() + ms * 1000;
        while (h.MicroSecondes() < fin) {
            uint32_t n = 0;
            b.GetQueueStatus(&n);
            if (n == 0) continue;
            std::vector<uint8_t> buf(n);
            uint32_t lus = 0;
            b.Read(buf.data(), n, &lus);
            r.append(reinterpret_cast<const char*>(buf.data()), lus);
        }
        return r;
    }
    // The host's way: each byte alone, then its echo; the answer is what follows.
    std::string Commande(const std::string& s, uint64_t ms = 20) {
        for (char c : s) {
            Ecrire(std::string(1, c));
            uint8_t o = 0;
            uint32_t lus = 0;
            for (int i = 0; i < 100; ++i) {
                uint32_t n = 0;
                b.GetQueueStatus(&n);
                if (n && b.Read(&o, 1, &lus) == FT_OK && lus == 1 && o == static_cast<uint8_t>(c)) break;
            }
            EXPECT_EQ(o, static_cast<uint8_t>(c)) << "pas d'écho pour " << c;
        }
        return Lire(ms);
    }
};

std::vector<int> Mots(const std::string& flux) {
    std::vector<int> mots;
    for (size_t i = 0; i + 1 < flux.size(); i += 2)
        mots.push_back(static_cast<uint8_t>(flux[i]) | (static_cast<uint8_t>(flux[i + 1]) << 8));
    return mots;
}

class SimQ7 : public ::testing::Test {
protected:
    void Preparer(const std::string& modele = "Q7+2MHz") {
        boite = std::make_unique<TBoitierQ7Simule>(horloge, TModeleQ7Simule::Preset(modele));
        const char* desc = modele == "Q7B" ? materiel::Q7B_DESCRIPTION : materiel::Q7_DESCRIPTION;
        ASSERT_EQ(boite->OpenEx(desc, FT_OPEN_BY_DESCRIPTION), FT_OK);
        hote = std::make_unique<Hote>(Hote{horloge, *boite});
    }
    void SetUp() override { Preparer(); }

    THorlogeSimulee horloge;
    std::unique_ptr<TBoitierQ7Simule> boite;
    std::unique_ptr<Hote> hote;
};
} // namespace

TEST_F(SimQ7, IdentiteEtTextesDeChaqueModele) {
    struct Cas {
        const char* modele;
        const char* identite;
        const char* serie;
        const char* firmware;
    };
    for (Cas c : {Cas{"Q7-", "Kalto-Q7", "Q7-00042", "1.10"}, Cas{"Q7+2MHz", "Kalto-Q7", "Q7-2+00123", "3.15"},
                  Cas{"Q7+6MHz", "Kalto-Q7", "Q7-6+00077", "3.15"},
                  Cas{"Q7+500kHz", "Kalto-Q7", "Q7-0.5+00031", "3.15"}, Cas{"Q7B", "Kalto-Q7-B", "Q7B00012", "3.15"}}) {
        SCOPED_TRACE(c.modele);
        Preparer(c.modele);
        EXPECT_EQ(hote->Commande("I"), std::string(":") + c.identite + "@\n\r");
        std::string ns = c.serie;
        ns.resize(16, '\xFF');
        EXPECT_EQ(hote->Commande("2"), ":NS=" + ns + "@\n\r");
        // The version begins at the tenth character of the answer.
        EXPECT_EQ(hote->Commande("W"), std::string(":FIRMWARE=") + c.firmware + "@\n\r");
        std::string cal = hote->Commande("0");
        ASSERT_EQ(cal.size(), 132u);
        EXPECT_EQ(std::memcmp(cal.data() + 1, &boite->Modele().Calibrage, 128), 0);
        EXPECT_TRUE(boite->Violations().empty());
    }
}

TEST_F(SimQ7, LeCodeDeProtectionGardeLaMemoire) {
    std::vector<uint8_t> flash = boite->Flash();
    TCalibrageQ7 cal = boite->Modele().Calibrage;
    const std::string mauvais = "1234";
    ASSERT_NE(mauvais, materiel::Q7_CODE_PROTECTION_ECRITURE);
    EXPECT_EQ(hote->Commande("X" + mauvais + "7A005E"), "");
    EXPECT_EQ(hote->Commande("Y" + mauvais), "");
    EXPECT_EQ(hote->Commande("H" + mauvais + "H0000200"), "");
    EXPECT_EQ(boite->Flash(), flash);
    EXPECT_EQ(std::memcmp(&cal, &boite->Modele().Calibrage, 128), 0);
    int refus = 0;
    for (const std::string& v : boite->Violations()) refus += v.find("code de protection incorrect") != std::string::npos;
    EXPECT_EQ(refus, 3);
    // With the right code the flash reads.
    std::string r = hote->Commande(std::string("H") + materiel::Q7_CODE_PROTECTION_ECRITURE + "H0200200");
    ASSERT_EQ(r.size(), 1 + 1024 + 3u);
    EXPECT_EQ(r.substr(1, 2), [&] {
        char t[3];
        std::snprintf(t, sizeof t, "%02X", flash[512]);
        return std::string(t);
    }());
}

TEST_F(SimQ7, UnChampTropLargeEstRefuseEtSignale) {
    EXPECT_EQ(hote->Commande("P0013"), ":0013@\n\r");
    // Slow periods of 65.5 s and more need five digits: the box reads four and refuses the order.
    hote->Commande("P10000");
    EXPECT_EQ(boite->Ordre('P'), "0013");
    ASSERT_EQ(boite->Violations().size(), 1u);
    EXPECT_NE(boite->Violations()[0].find("champ trop long"), std::string::npos);
    // The box is ready for the next order.
    EXPECT_EQ(hote->Commande("N0010"), ":0010@\n\r");
}

TEST_F(SimQ7, FormesDuPiloteEtDeLaConsole) {
    // The driver's "R": the letter, the box's ":", the value, then "@", LF, CR.
    EXPECT_EQ(hote->Commande("R"), ":");
    EXPECT_EQ(hote->Commande("31"), "@\n\r");
    EXPECT_EQ(boite->Ordre('R'), "31");
    // The console's "R00" in one order, and its "E".
    EXPECT_EQ(hote->Commande("R00"), ":@\n\r");
    EXPECT_EQ(boite->Ordre('R'), "00");
    EXPECT_EQ(hote->Commande("E2028000"), ":@\n\r");
    EXPECT_EQ(boite->Ordre('E'), "2028000");
    EXPECT_TRUE(boite->Violations().empty());
}

TEST_F(SimQ7, PlaceDesMotsDesCapteursDansLeFlux) {
    boite->Sources[0] = TSourceSignal::FaitContinu(1.0);
    boite->Sources[1] = TSourceSignal::FaitContinu(2.0);
    boite->Sources[2] = TSourceSignal::FaitContinu(3.0);
    boite->Capteur(0) = TCapteurSimule::Fait(0x11, 5, 1.0f, 0.0f);
    boite->Capteur(0).ValeurFixe = 100;
    boite->Capteur(1) = TCapteurSimule::Fait(0x22, 6, 1.0f, 0.0f);
    boite->Capteur(1).ValeurFixe = 200;
    hote->Commande("S0400");
    const int e0 = boite->BrutEntree(0, 1.0), e1 = boite->BrutEntree(1, 2.0), dac = 0x400;
    struct Cas {
        const char* v;
        std::vector<int> mots;
    };
    const Cas cas[] = {
        // Output first, then inputs 0 and 1, with sensor 5 (slot 1) flagged: after the last input.
        {"2800020F0F", {dac, e0, e1, 200}},
        // Inputs, sensor, output.
        {"2002080F0F", {e0, e1, 200, dac}},
        // No input code: the sensors after all codes.
        {"280F0F0F0F", {dac, 200}},
        // Sensors only.
        {"3F0F0F0F0F", {100, 200}},
    };
    for (const Cas& c : cas) {
        std::string v = c.v;
        SCOPED_TRACE(v);
        hote->Commande("N0002");
        hote->Commande("V" + v);
        // A sensor sampled: the medium kind, 100 µs a point, armed by "Q" and sent on "D".
        hote->Commande("P0000");
        EXPECT_EQ(hote->Commande("Q"), ":@\n\r");
        std::string flux = hote->Commande("D", 50);
        ASSERT_GE(flux.size(), 4u);
        EXPECT_EQ(flux.front(), ':');
        EXPECT_EQ(flux.substr(flux.size() - 3), "@\n\r");
        std::vector<int> mots = Mots(flux.substr(1, flux.size() - 4));
        std::vector<int> attendu = c.mots;
        attendu.insert(attendu.end(), c.mots.begin(), c.mots.end());
        EXPECT_EQ(mots, attendu);
    }
    EXPECT_TRUE(boite->Violations().empty());
}

TEST_F(SimQ7, LeFluxSuitLHorlogeSimulee) {
    hote->Commande("N0005");
    hote->Commande("V000F0F0F0F");
    hote->Commande("P0009"); // Slow: (9 + 1) x 1000 µs = 10 ms a point
    // Point 0 comes at once, then one point every 10 ms.
    std::string debut = hote->Commande("G", 1);
    EXPECT_EQ(debut.substr(0, 5), ":@\n\r:");
    EXPECT_EQ(debut.size(), 5u + 2u);
    uint32_t n = 0;
    boite->GetQueueStatus(&n);
    EXPECT_EQ(n, 0u);
    // 20 ms later, without sleeping: points 1 and 2.
    horloge.Avancer(20000);
    boite->GetQueueStatus(&n);
    EXPECT_EQ(n, 4u);
    std::string reste = hote->Lire(100);
    EXPECT_EQ(reste.size(), 4u + 4u + 3u);
    EXPECT_EQ(reste.substr(reste.size() - 3), "@\n\r");
    EXPECT_FALSE(boite->AcquisitionEnCours());
}

// The program's box runs on the real clock: waiting for an answer, or for a read's time-out, puts
// nobody to sleep (the box's time jumps ahead of the system's), while a stream stays paced by the
// real clock.
TEST(SimQ7TempsReel, LesReponsesNEndormentPasEtLeFluxSuitLeTempsReel) {
    using namespace std::chrono;
    THorlogeSimulee horloge(true);
    TBoitierQ7Simule boite(horloge, TModeleQ7Simule::Preset("Q7+2MHz"));
    ASSERT_EQ(boite.OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_OK);
    Hote hote{horloge, boite};
    ASSERT_EQ(boite.SetTimeouts(600000, 1000), FT_OK);
    const auto debut = steady_clock::now();
    const uint64_t avant = horloge.MicroSecondes();
    hote.Ecrire("I");
    std::vector<uint8_t> tampon(200);
    uint32_t lus = 0;
    // Echo and answer, then ten minutes of time-out for the bytes that never come.
    ASSERT_EQ(boite.Read(tampon.data(), 200, &lus), FT_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tampon.data()), lus), "I:Kalto-Q7@\n\r");
    EXPECT_GE(horloge.MicroSecondes() - avant, 600'000'000u);
    EXPECT_LT(steady_clock::now() - debut, seconds(60));

    hote.Commande("N0005");
    hote.Commande("V000F0F0F0F");
    hote.Commande("P0009"); // (9 + 1) x 1000 µs = 10 ms a point
    const auto lancement = steady_clock::now();
    std::string flux = hote.Commande("G", 1);
    while (flux.size() < 5 + 5 * 2 + 3 && steady_clock::now() - lancement < seconds(60))
        flux += hote.Lire(1);
    EXPECT_EQ(flux.size(), 5u + 5u * 2u + 3u);
    EXPECT_EQ(flux.substr(flux.size() - 3), "@\n\r");
    // Points 1 to 4 came 10 ms apart.
    EXPECT_GE(steady_clock::now() - lancement, milliseconds(40));
}

// The time the box takes to make an answer ready (the driver's wait after asking the calibration
// record) passes in the box's own time: the real-time clock jumps instead of sleeping, the simulated
// one advances.
TEST(SimQ7TempsReel, LaPreparationDUneReponseNEndortPersonne) {
    using namespace std::chrono;
    THorlogeSimulee reel(true);
    const auto debut = steady_clock::now();
    const uint64_t avant = reel.MicroSecondes();
    reel.AttendrePreparation(600'000'000);
    EXPECT_GE(reel.MicroSecondes() - avant, 600'000'000u);
    EXPECT_LT(steady_clock::now() - debut, seconds(60));

    THorlogeSimulee simule;
    const uint64_t t0 = simule.MicroSecondes();
    simule.AttendrePreparation(10'000);
    EXPECT_EQ(simule.MicroSecondes() - t0, 10'000u);
}

TEST_F(SimQ7, SignauxEtBouclageDeLaSortie) {
    // Default profile: EA0 a 50 Hz sine, EA3 the output through 100 ohms.
    EXPECT_EQ(boite->Sources[0].Genre, TSourceSignal::Sinus);
    EXPECT_DOUBLE_EQ(boite->Sources[0].Frequence, 50.0);
    EXPECT_EQ(boite->Sources[1].Genre, TSourceSignal::Carre);
    EXPECT_EQ(boite->Sources[2].Genre, TSourceSignal::Rampe);
    EXPECT_EQ(boite->Sources[3].Genre, TSourceSignal::Sortie);
    EXPECT_NEAR(boite->Sources[0].Valeur(0.005, 0), 5.0, 1e-9);
    EXPECT_NEAR(boite->Sources[2].Valeur(0.25, 0), -2.5, 1e-9);
    // Seeded noise: the same for a seed, whatever the order of reading.
    TSourceSignal a = TSourceSignal::FaitBruit(1.0, 7), b = TSourceSignal::FaitBruit(1.0, 7),
                  c = TSourceSignal::FaitBruit(1.0, 8);
    EXPECT_EQ(a.Valeur(0.5, 0), b.Valeur(0.5, 0));
    EXPECT_NE(a.Valeur(0.5, 0), c.Valeur(0.5, 0));
    EXPECT_LE(std::abs(a.Valeur(0.25, 0)), 1.0);
    // The output set to +2 V is read back on EA3 as 20 mA.
    const TCalibrageQ7& cal = boite->Modele().Calibrage;
    int brut = static_cast<int>(std::nearbyint(2.0 * cal.AmpliDac + cal.OffsetDac));
    char cmd[8];
    std::snprintf(cmd, sizeof cmd, "S%04X", brut);
    hote->Commande(cmd);
    std::string r = hote->Commande("A6");
    ASSERT_EQ(r.size(), 8u);
    int lu = std::stoi(r.substr(1, 4), nullptr, 16);
    EXPECT_NEAR(lu * cal.AmpliCan[3] + cal.OffsetCan[3], 0.02, 1e-4);
    EXPECT_EQ(hote->Commande("A8"), ":" + [&] {
        char t[5];
        std::snprintf(t, sizeof t, "%04X", brut);
        return std::string(t);
    }() + "@\n\r");
}

TEST_F(SimQ7, KLitExactementDeuxFoisNOctets) {
    hote->Commande("N0004");
    hote->Commande("K");
    hote->Ecrire(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(hote->Lire(), ":@\n\r");
    EXPECT_EQ(boite->EchantillonsSortie(), (std::vector<uint16_t>{0x0201, 0x0403, 0x0605, 0x0807}));
    EXPECT_TRUE(boite->Violations().empty());
    // Fewer bytes than 2 x N, then another order: a violation, and the order still runs.
    hote->Commande("K");
    hote->Ecrire(std::string(6, '\0'));
    horloge.Avancer(100000);
    EXPECT_EQ(hote->Commande("I"), ":Kalto-Q7@\n\r");
    ASSERT_EQ(boite->Violations().size(), 1u);
    EXPECT_NE(boite->Violations()[0].find("6 octets reçus pour 8"), std::string::npos);
}

TEST_F(SimQ7, DeclenchementSurFrontMontant) {
    boite->Sources[2] = TSourceSignal::FaitRampe(5.0, 1.0); // -5 V to 5 V each second
    int niveau = boite->BrutEntree(2, 0.0);
    char e[9];
    std::snprintf(e, sizeof e, "E201%03X4", niveau);
    hote->Commande("N0004");
    hote->Commande("V040F0F0F0F");
    hote->Commande("P0009");
    hote->Commande(e);
    // One input watched outside the fast kind: the host asks index 2 as 2 + 1 + 1.
    hote->Commande("O0004");
    std::string flux = hote->Commande("G", 1500);
    std::vector<int> mots = Mots(flux.substr(5, 8));
    ASSERT_EQ(mots.size(), 4u);
    // Two points before the crossing, the crossing at the third.
    EXPECT_LT(mots[1], niveau);
    EXPECT_GE(mots[2], niveau);
    EXPECT_LT(mots[0], mots[1]);
}

TEST_F(SimQ7, DebrancherEtRebrancher) {
    std::vector<bool> evenements;
    boite->SurBranchement = [&](bool b) { evenements.push_back(b); };
    hote->Commande("N0010");
    boite->Debrancher();
    uint32_t n = 0;
    const uint8_t i = 'I';
    EXPECT_EQ(boite->Write(&i, 1, &n), FT_IO_ERROR);
    EXPECT_EQ(boite->GetQueueStatus(&n), FT_IO_ERROR);
    EXPECT_EQ(boite->Close(), FT_OK);
    EXPECT_EQ(boite->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_DEVICE_NOT_FOUND);
    boite->Rebrancher();
    EXPECT_EQ(evenements, (std::vector<bool>{false, true}));
    ASSERT_EQ(boite->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_OK);
    // A new box state after power-up.
    EXPECT_EQ(boite->Ordre('N'), "");
    EXPECT_EQ(hote->Commande("I"), ":Kalto-Q7@\n\r");
}

// One box for every holder of its lock file, as a device node: busy while another object or
// another process holds it open, free once closed or once its holder is killed.
TEST_F(SimQ7, UnSeulDetenteurAUneFoisParSonFichierVerrou) {
    TDossierTemporaire dossier;
    const std::string verrou = dossier / "boitier.verrou";
    auto nouvelle = [&] {
        auto b = std::make_unique<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
        b->FichierVerrou = verrou;
        return b;
    };
    auto premiere = nouvelle(), seconde = nouvelle();
    ASSERT_EQ(premiere->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_OK);
    EXPECT_EQ(seconde->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(seconde->Open(0), FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(premiere->Close(), FT_OK);
    ASSERT_EQ(seconde->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_OK);
    EXPECT_EQ(premiere->Open(0), FT_DEVICE_NOT_OPENED);
    // A box object that goes away while open lets the box go too.
    seconde.reset();
    ASSERT_EQ(premiere->Open(0), FT_OK);
    EXPECT_EQ(premiere->Close(), FT_OK);

    // Another process holds it, then is killed.
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t p = ::fork();
    if (p == 0) {
        ::close(tube[0]);
        auto b = nouvelle();
        const char r = b->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION) == FT_OK ? '1' : '0';
        if (::write(tube[1], &r, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(tube[1]);
    char r = 0;
    ASSERT_EQ(::read(tube[0], &r, 1), 1);
    ::close(tube[0]);
    EXPECT_EQ(r, '1');
    EXPECT_EQ(premiere->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_DEVICE_NOT_OPENED);
    ::kill(p, SIGKILL);
    int etat = 0;
    ::waitpid(p, &etat, 0);
    EXPECT_EQ(premiere->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_OK);
    // Without a lock file the box belongs to nobody else.
    auto libre = std::make_unique<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
    EXPECT_EQ(libre->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_OK);
}

TEST_F(SimQ7, UnHandlePerimeApresRebranchement) {
    boite->Debrancher();
    boite->Rebrancher();
    uint32_t n = 0;
    const uint8_t i = 'I';
    EXPECT_EQ(boite->Write(&i, 1, &n), FT_INVALID_HANDLE);
}

TEST_F(SimQ7, LeBoitierRefuseCeQueSonModeleNePeutPas) {
    struct Cas {
        const char* nom;
        const char* n;
        const char* v;
        const char* p;
        const char* depart;
        const char* violation; // nullptr: runs
    };
    // "Q7+2MHz": 0.5 µs a point at least for one or two inputs, 1 µs for four; 32000 words of memory.
    const Cas cas[] = {
        {"sous le minimum", "N0010", "V000F0F0F0F", "P0064", "C", "période sous le minimum du modèle"},
        {"quatre entrées sous le minimum", "N0010", "V00020406FF", "P01F4", "C",
         "période sous le minimum du modèle"},
        {"au minimum", "N0010", "V000F0F0F0F", "P01F4", "C", nullptr},
        {"mémoire dépassée", "N7D01", "V000F0F0F0F", "P01F4", "C", "nombre de points au-delà de la mémoire"},
        {"mémoire partagée", "N3E81", "V00020F0F0F", "P03E8", "C", "nombre de points au-delà de la mémoire"},
        {"mémoire pleine", "N7D00", "V000F0F0F0F", "P01F4", "C", nullptr},
        {"en flux, pas de limite de mémoire", "NFFFF", "V000F0F0F0F", "P0000", "G", nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Preparer();
        hote->Commande(c.n);
        hote->Commande(c.v);
        hote->Commande(c.p);
        const std::string r = hote->Commande(c.depart, 1);
        if (!c.violation) {
            EXPECT_TRUE(boite->Violations().empty());
            EXPECT_EQ(boite->Commandes().back(), c.depart);
            EXPECT_EQ(r.substr(0, 1), ":");
            continue;
        }
        ASSERT_EQ(boite->Violations().size(), 1u);
        EXPECT_EQ(boite->Violations()[0], c.violation);
        EXPECT_FALSE(boite->AcquisitionEnCours());
        EXPECT_EQ(boite->Commandes().back(), std::string(c.depart) + " (refusé)");
        // Nothing follows: no stream, no end of stream.
        EXPECT_EQ(r + hote->Lire(100), "");
    }
}

TEST_F(SimQ7, EtatsDeLaMemoireDeLAlimentationEtDeLaSynchro) {
    EXPECT_EQ(hote->Commande("8"), ":1@\n\r");
    EXPECT_EQ(hote->Commande("7"), ":0@\n\r");
    EXPECT_EQ(hote->Commande("?"), ":0@\n\r");
    boite->MemoireCorrecte = false;
    boite->Surcharge = true;
    boite->FrontSynchro = horloge.MicroSecondes() + 50000;
    EXPECT_EQ(hote->Commande("8"), ":0@\n\r");
    EXPECT_EQ(hote->Commande("7"), ":1@\n\r");
    EXPECT_EQ(hote->Commande("?"), ":0@\n\r");
    horloge.Avancer(60000);
    EXPECT_EQ(hote->Commande("?"), ":1@\n\r");
}

TEST_F(SimQ7, DeclenchementExterne) {
    hote->Commande("N0004");
    hote->Commande("V000F0F0F0F");
    hote->Commande("P0009"); // 10 ms a point
    hote->Commande("E1020000");
    hote->Commande("O0001"); // the host's index 0
    {
        SCOPED_TRACE("pas de front : le boîtier attend");
        EXPECT_EQ(hote->Commande("G", 2000), ":@\n\r:");
        EXPECT_FALSE(boite->AcquisitionEnCours());
    }
    const uint64_t front = horloge.MicroSecondes() + 3'000'000;
    boite->FrontSynchro = front;
    std::string flux = hote->Commande("G", 3100);
    ASSERT_EQ(flux.size(), 5u + 8u + 3u);
    EXPECT_EQ(flux.substr(flux.size() - 3), "@\n\r");
    // The first point is the first at or after the edge.
    EXPECT_GE(boite->DebutAcquisition(), front);
    EXPECT_LT(boite->DebutAcquisition(), front + 10000);
}

TEST_F(SimQ7, FautesDuFluxDeLEchoEtDeLaLiaison) {
    auto courir = [&] {
        hote->Commande("N0006");
        hote->Commande("V000F0F0F0F");
        hote->Commande("P01F4");
        std::string flux = hote->Commande("C", 5);
        return flux.size() >= 4 ? Mots(flux.substr(1, flux.size() - 4)).size() : 0u;
    };
    EXPECT_EQ(courir(), 6u);
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::MotPerdu;
    f.Points = 2;
    boite->ProgrammerFaute(f);
    EXPECT_EQ(courir(), 5u);
    f.Genre = TGenreFauteQ7::MotDouble;
    boite->ProgrammerFaute(f);
    EXPECT_EQ(courir(), 7u);
    // A foreign word, out of every channel's range, comes before the point's own word.
    f.Genre = TGenreFauteQ7::MotEtranger;
    boite->ProgrammerFaute(f);
    {
        hote->Commande("N0006");
        hote->Commande("V000F0F0F0F");
        hote->Commande("P01F4");
        const std::string flux = hote->Commande("C", 5);
        ASSERT_GE(flux.size(), 4u);
        const auto mots = Mots(flux.substr(1, flux.size() - 4));
        ASSERT_EQ(mots.size(), 7u);
        EXPECT_EQ(mots[2], kMotEtrangerQ7);
        for (size_t k = 0; k < mots.size(); ++k)
            if (k != 2) EXPECT_LE(mots[k], 4095) << k;
    }
    // For good: every point from the second on loses its word.
    f.Genre = TGenreFauteQ7::MotPerdu;
    f.Nombre = -1;
    boite->ProgrammerFaute(f);
    EXPECT_EQ(courir(), 2u);
    EXPECT_EQ(courir(), 2u);
    boite->EffacerFautes();
    // Only after three stream points: the first run is whole, the second loses a word.
    f = TFauteQ7{};
    f.Genre = TGenreFauteQ7::MotPerdu;
    f.ApresPoints = 3;
    boite->ProgrammerFaute(f);
    EXPECT_EQ(courir(), 5u);
    EXPECT_EQ(courir(), 6u);

    // A wrong echo (the box took the byte and answers), then the right one for the resend.
    f = TFauteQ7{};
    f.Genre = TGenreFauteQ7::EchoFaux;
    boite->ProgrammerFaute(f);
    hote->Ecrire("I");
    EXPECT_EQ(hote->Lire(), std::string(1, 'I' ^ 0x40) + ":Kalto-Q7@\n\r");
    hote->Ecrire("I");
    EXPECT_EQ(hote->Lire(), "I");

    // A partial write takes half the bytes, none of a single byte.
    f.Genre = TGenreFauteQ7::EcriturePartielle;
    boite->ProgrammerFaute(f);
    boite->ProgrammerFaute(f);
    uint32_t n = 7;
    const uint8_t octets[4] = {'N', '0', '0', '1'};
    ASSERT_EQ(boite->Write(octets, 4, &n), FT_OK);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(boite->Write(octets, 1, &n), FT_OK);
    EXPECT_EQ(n, 0u);

    for (TGenreFauteQ7 g : kToutesFautesQ7) {
        TGenreFauteQ7 lu{};
        ASSERT_TRUE(FauteQ7ParNom(NomFauteQ7(g), lu));
        EXPECT_EQ(lu, g);
    }
}

TEST_F(SimQ7, FautesDuBusDesCapteurs) {
    boite->Capteur(0) = TCapteurSimule::Fait(0x11, 5, 1.0f, 0.0f);
    // Read the factory segment of the sensor at address 0x11.
    const std::string lecture = "50000001104" "02";
    auto trame = [&] {
        hote->Ecrire(lecture + "\xBF\xAC");
        return hote->Lire(50);
    };
    const std::string juste = trame();
    ASSERT_GE(juste.size(), 13u + 17u);
    EXPECT_EQ(juste.substr(13, 9), ":01000000");
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::DeuxCapteurs;
    boite->ProgrammerFaute(f);
    const std::string deux = trame();
    EXPECT_EQ(deux.substr(13, 9), ":01010000");
    f.Genre = TGenreFauteQ7::SegmentLongueur;
    boite->ProgrammerFaute(f);
    const std::string court = trame();
    // One group of four slots fewer.
    EXPECT_EQ(court.size(), juste.size() - 8);
}

// A sensor frame is written in one go: one cut by a pause (the host gave up on a deaf box) is
// dropped, and the byte after the pause begins an order of its own, instead of the frame swallowing
// the next orders as its payload.
TEST_F(SimQ7, UneTrameCapteurCoupeeEstAbandonnee) {
    boite->Capteur(0) = TCapteurSimule::Fait(0x11, 5, 1.0f, 0.0f);
    struct Cas {
        const char* quoi;
        std::string debut;
    };
    for (const Cas& c : {Cas{"dans l'en-tête", "5000000"}, Cas{"dans la charge", std::string("50000001104" "02") + "\xBF"}}) {
        SCOPED_TRACE(c.quoi);
        boite->EffacerCommandes();
        hote->Ecrire(c.debut);
        hote->Lire(100);
        EXPECT_EQ(hote->Commande("I"), ":Kalto-Q7@\n\r");
        ASSERT_FALSE(boite->Violations().empty());
        EXPECT_EQ(boite->Violations().back().rfind("trame capteur interrompue", 0), 0u) << boite->Violations().back();
    }
}

// A box that lives as long as the program bounds its records: after a long session (orders, sensor
// frames, refused orders) each holds from its bound to under twice that, and what it holds is the end
// of what a box keeping everything saw, in order; the box still answers.
TEST_F(SimQ7, UneLongueSessionGardeSesRegistresBornes) {
    const std::string lecture = std::string("50000001104" "02") + "\xBF\xAC";
    const int tours = 40;
    auto session = [&](size_t retenues) {
        Preparer();
        boite->Retenues = retenues;
        boite->Capteur(0) = TCapteurSimule::Fait(0x11, 5, 1.0f, 0.0f);
        for (int i = 0; i < tours; ++i) {
            char n[16];
            std::snprintf(n, sizeof n, "N%04d", i);
            EXPECT_EQ(hote->Commande(n), std::string(":") + (n + 1) + "@\n\r");
            hote->Ecrire(lecture);
            hote->Lire(50);
            hote->Commande("P10000");
        }
    };
    session(0);
    const std::vector<std::string> journal = boite->Journal(), commandes = boite->Commandes(),
                                   violations = boite->Violations();
    const std::vector<std::vector<uint8_t>> trames = boite->TramesCapteur();
    ASSERT_EQ(trames.size(), static_cast<size_t>(tours));
    ASSERT_EQ(violations.size(), static_cast<size_t>(tours));
    ASSERT_EQ(commandes.size(), static_cast<size_t>(3 * tours));

    const size_t retenues = 8;
    session(retenues);
    auto fin = [&](const char* quoi, const auto& garde, const auto& tout) {
        SCOPED_TRACE(quoi);
        EXPECT_GE(garde.size(), retenues);
        EXPECT_LT(garde.size(), 2 * retenues);
        ASSERT_LE(garde.size(), tout.size());
        EXPECT_TRUE(std::equal(garde.begin(), garde.end(), tout.end() - static_cast<std::ptrdiff_t>(garde.size())));
    };
    fin("journal", boite->Journal(), journal);
    fin("commandes", boite->Commandes(), commandes);
    fin("trames", boite->TramesCapteur(), trames);
    fin("violations", boite->Violations(), violations);
    EXPECT_EQ(hote->Commande("I"), ":Kalto-Q7@\n\r");
    EXPECT_EQ(boite->Commandes().back(), "I");
}

// A record whose output gain is 0, negative or not a number leaves the converter at its nominal
// values: the box's output and its read-back stay numbers.
TEST(SimQ7Sortie, GainDeSortieImpossibleSansDivisionParZero) {
    THorlogeSimulee h;
    for (float g :
         {0.0f, -380.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(g);
        TModeleQ7Simule m = TModeleQ7Simule::ParDefaut();
        m.Calibrage.AmpliDac = g;
        TBoitierQ7Simule b(h, m);
        EXPECT_NEAR(b.SortieVolts(0.01), (2048 - 2047.5) / 380.93023255813955, 1e-9);
        EXPECT_EQ(b.ValeurCode(8, 0.01), 2048);
    }
}
