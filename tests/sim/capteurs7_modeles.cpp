// Modelled smart sensors of the simulated Q7 box, seen from the wire: settings sent in bus frames
// change what the sensor reads, and its records read back as written.
#include "shared/identifiants_materiel.h"
#include "sim/boitierq7simule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Slot 2 sits at characters 4 and 5 of each 8-character group of an answer, two hex digits per
// slot, and its sample-stream code is 2 * 2 + 1 = 5.
constexpr int kSlot = 2;
constexpr uint32_t kSerie = 0x01020304;

class CapteursModeles : public ::testing::Test {
protected:
    void SetUp() override {
        boite = std::make_unique<TBoitierQ7Simule>(horloge, TModeleQ7Simule::ParDefaut());
        ASSERT_EQ(boite->OpenEx(materiel::Q7_DESCRIPTION, FT_OPEN_BY_DESCRIPTION), FT_OK);
        // The sensor carries kSerie because Trame() addresses its frames by that serial.
        boite->Capteur(kSlot) = TCapteurSimule::Fait(kSerie, 7, 1.0f, 0.0f);
    }

    // One sensor frame (13 characters, then the payload bytes) and the data of the answering slot.
    std::vector<uint8_t> Trame(int commande, const std::vector<uint8_t>& charge = {}) {
        // 1 + 8 + 2 + 2 characters and the terminating zero; command 5 with two payload bytes
        // gives "5010203040502".
        char tete[14];
        std::snprintf(tete, sizeof tete, "5%08X%02X%02X", kSerie, commande, static_cast<unsigned>(charge.size()));
        std::string s(tete);
        // The payload goes raw, not in hex, and may hold zero bytes, so lengths are passed rather
        // than C strings.
        s.append(charge.begin(), charge.end());
        uint32_t n = 0;
        EXPECT_EQ(boite->Write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()), &n),
                  FT_OK);
        std::string r;
        uint64_t fin = horloge.MicroSecondes() + 20000;
        while (horloge.MicroSecondes() < fin) {
            uint32_t attente = 0;
            boite->GetQueueStatus(&attente);
            // There is no sleep here: the loop ends only because simulated time moves on while the
            // box is polled.
            if (attente == 0) continue;
            std::vector<uint8_t> buf(attente);
            uint32_t lus = 0;
            boite->Read(buf.data(), attente, &lus);
            r.append(reinterpret_cast<const char*>(buf.data()), lus);
        }
        EXPECT_EQ(r.substr(0, 13), std::string(tete));
        // Only the header is echoed before ':'. An echoed payload would mislead these searches,
        // since the 0x40 sent in the pH 7 case is itself '@'.
        size_t d = r.find(':'), f = r.find('@');
        EXPECT_NE(d, std::string::npos);
        EXPECT_NE(f, std::string::npos);
        std::string corps = r.substr(d + 1, f - d - 1);
        EXPECT_EQ(corps.substr(2 * kSlot, 2), "01");
        std::vector<uint8_t> donnees;
        // The first group holds the slots' states and the second is skipped; from character 16 on,
        // each group gives one data byte per slot.
        for (size_t g = 16; g + 8 <= corps.size(); g += 8)
            donnees.push_back(static_cast<uint8_t>(std::stoi(corps.substr(g + 2 * kSlot, 2), nullptr, 16)));
        return donnees;
    }
    // Command 9 answers high byte first: 0x05, 0x50 is 1360, four times 340. A wrong size gives
    // -1, which matches no expected reading.
    int Lecture() {
        std::vector<uint8_t> d = Trame(9);
        EXPECT_EQ(d.size(), 2u);
        return d.size() == 2 ? (d[0] << 8) | d[1] : -1;
    }
    TCapteurSimule& Capteur() { return boite->Capteur(kSlot); }

    // Declared before the box so that it is destroyed after it.
    THorlogeSimulee horloge;
    std::unique_ptr<TBoitierQ7Simule> boite;
};
} // namespace

// Each model follows the settings it is sent: the bus reading is four times the 10-bit value that
// the sample stream carries.
TEST_F(CapteursModeles, LesReglagesChangentLaLecture) {
    struct Cas {
        const char* nom;
        TCapteurSimule::TModele modele;
        double grandeur;
        std::vector<std::pair<int, std::vector<uint8_t>>> reglages;
        int attendu10;
    };
    // The second row would reach 100 + 20 * 63 = 1360 and is held at 1023. For PWM, 0x8000 is half
    // of 65536, hence 512 of 1024. At pH 7 the pH term vanishes, while in the pH 4 row 0x8000 adds
    // no test offset, leaving the pH term alone.
    const Cas cas[] = {
        {"potentiomètre", TCapteurSimule::ModelePotentiometre(3, 100, 12), 0, {{5, {3, 20}}}, 100 + 12 * 20},
        {"potentiomètre au-delà de 1023", TCapteurSimule::ModelePotentiometre(3, 100, 20), 0, {{5, {3, 63}}}, 1023},
        {"PWM", TCapteurSimule::ModelePWM(10), 0, {{10, {0x80, 0x00}}}, 10 + 512},
        {"pH 7 : la tension de test seule", TCapteurSimule::ModelePH(), 7, {{10, {0x40, 0x00}}, {5, {7, 50}}},
         512 - 96},
        {"pH 4", TCapteurSimule::ModelePH(), 4, {{10, {0x80, 0x00}}, {5, {7, 25}}},
         static_cast<int>(std::lround(512 - TCapteurSimule::GainPH(25) * 59.16 * 3))},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Capteur().Modele = c.modele;
        Capteur().Grandeur = c.grandeur;
        // The same sensor serves all the cases, so each one sends the settings its expected value
        // depends on, after its model is in place.
        for (const auto& [commande, charge] : c.reglages) Trame(commande, charge);
        EXPECT_EQ(Lecture(), 4 * c.attendu10);
        EXPECT_EQ(boite->ValeurCode(2 * kSlot + 1, 0.0), c.attendu10);
    }
    EXPECT_TRUE(boite->Violations().empty());
}

// The sound model: a 1 kHz tone whose amplitude follows the level and potentiometer 0.
TEST_F(CapteursModeles, SonAUnKiloHertz) {
    Capteur().Modele = TCapteurSimule::ModeleSon();
    Capteur().Grandeur = 80;
    Trame(5, {0, 36});
    const double amplitude = TCapteurSimule::AmplitudeSon(80, 36);
    // These bounds keep the tone well above rounding steps and, around 512, inside 0 to 1023:
    // clipping would spoil the mean and the RMS below.
    ASSERT_GT(amplitude, 50);
    ASSERT_LT(amplitude, 500);
    double somme = 0, carres = 0;
    const int n = 1000; // 100 ms at 10 kHz: 100 periods
    for (int i = 0; i < n; ++i) {
        // Ten samples per period, each shifted by 25 µs, a quarter of the sampling step.
        double v = boite->ValeurCode(2 * kSlot + 1, i / 10000.0 + 0.000025);
        somme += v;
        carres += v * v;
    }
    const double moyenne = somme / n;
    EXPECT_NEAR(moyenne, 512, 1);
    // The root of the mean square less the squared mean is the RMS about the centre, which for a
    // sine is amplitude / sqrt(2).
    EXPECT_NEAR(std::sqrt(carres / n - moyenne * moyenne), amplitude / std::sqrt(2.0), 1);
}

// Records written by command 3 read back by command 4, each in its own segment.
TEST_F(CapteursModeles, SegmentsRelus) {
    std::vector<uint8_t> c(64), b(64);
    for (int i = 0; i < 64; ++i) {
        // Values 0 to 189 here and 192 to 255 in the other record never coincide, so bytes from
        // the wrong segment show up.
        c[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 3);
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    }
    // The first two payload bytes select the segment and the 64 data bytes follow, 66 in all.
    std::vector<uint8_t> ecriture{0xCD, 0xEF};
    ecriture.insert(ecriture.end(), c.begin(), c.end());
    Trame(3, ecriture);
    ecriture = {0xBF, 0xAC};
    ecriture.insert(ecriture.end(), b.begin(), b.end());
    Trame(3, ecriture);
    // Both records are written before either is read, so a second write landing on the first
    // segment would be caught here.
    EXPECT_EQ(Trame(4, {0xCD, 0xEF}), c);
    EXPECT_EQ(Trame(4, {0xBF, 0xAC}), b);
    EXPECT_TRUE(boite->Violations().empty());
}
