// The RX4 register engine on the simulated box: registers written for each setting, the sample
// stream, DAC waveforms, timer, and the waits that end when the box fails.
#include "banc_rx4.h"

#include "drivers/rx4/moteurregistrekaltorx4.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace banc_rx4;

namespace {

// The engine bound to a configured simulated box for the test's duration.
class MoteurRX4 : public ::testing::Test {
protected:
    MoteurRX4() : banc(true) {
        // Set before the engine is created, because the engine obtains its driver through this
        // factory.
        DefinirFabriqueDriverRX4([this] { return banc.Driver(); });
        moteur = std::make_unique<TMoteurRegistreKaltoRX4>();
    }
    ~MoteurRX4() override {
        // The engine goes first, while its box still exists. The factory is then emptied because
        // its lambda holds this fixture's address.
        moteur.reset();
        DefinirFabriqueDriverRX4({});
    }
    // Reads n consecutive registers as one number, lowest byte first: 0xBC in register 30 and 0x0A
    // in 31 give 0xABC. Inside the fixture this name hides the bench's function Octets.
    uint64_t Octets(uint8_t base, int n) const {
        uint64_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = (v << 8) | banc.boitier.Registre(static_cast<uint8_t>(base + k));
        return v;
    }

    // Declared before the engine, so it is built first and destroyed last.
    TBancRX4 banc;
    std::unique_ptr<TMoteurRegistreKaltoRX4> moteur;
};

// Bit i stands for input i: 0x07 activates inputs 0, 1 and 2.
TTabVoieActive Voies(uint8_t masque) {
    TTabVoieActive t{};
    for (int i = 0; i < 8; ++i) t[static_cast<std::size_t>(i)] = masque >> i & 1;
    return t;
}

// Bit i pairs input i with input i + 4, so 0x01 joins EA0 and EA4.
TTabCanDifferentiel Paires(uint8_t masque) {
    TTabCanDifferentiel t{};
    for (int i = 0; i < 4; ++i) t[static_cast<std::size_t>(i)] = masque >> i & 1;
    return t;
}

} // namespace

TEST_F(MoteurRX4, ReglagesEcritsOctetParOctet) {
    // A segment of -1 lets the engine choose the packet size. The points written are the request
    // rounded up to whole packets, then shared among the active inputs, both halves of a pair
    // included. In the third case 500 x 2 = 1000 samples become 4 x 256 = 1024, which is 512
    // points.
    const struct {
        uint8_t voies, paires;
        TTabTypeGain gains;
        double te;
        int64_t points;
        int segment;
        int paquet;        // samples per FIFO transfer, computed by hand
        int64_t ecrits;    // points written, computed by hand
    } cas[] = {
        // One input, 25 ms at 10 µs is 2500 samples: brought to 256; 1000 points make 4 packets.
        {0x01, 0, {TG_10v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v}, 1e-5, 1000, -1, 256, 1024},
        // Three inputs: 7500 brought to 256, raised to 258, one off: 255; 300 samples raised to 510.
        {0x07, 0, {TG_5v, TG_1v, TG_02v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v}, 1e-5, 100, -1, 255, 170},
        // Pair 0 differential: EA4 takes EA0's gain; 2 inputs, 25 ms at 2 µs is 25000: 256.
        {0x11, 0x01, {TG_5v, TG_10v, TG_10v, TG_10v, TG_1v, TG_10v, TG_10v, TG_10v}, 2e-6, 500, -1, 256, 512},
        // Eight inputs at 1 ms: 25 ms is 200 samples, a multiple of 8; 10 points are 80 samples: 200/8.
        {0xFF, 0, {TG_10v, TG_2v, TG_02v, TG_GND1, TG_5v, TG_1v, TG_01v, TG_GND2}, 1e-3, 10, -1, 200, 25},
        // A segment size given: 12 samples (under 16, register 99 bit 3); 10 points of 2 inputs: 24/2.
        {0x81, 0, {TG_10v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v}, 1e-4, 10, 12, 12, 12},
    };
    for (const auto& c : cas) {
        // One engine serves all the cases, so each call must overwrite every setting left by the
        // one before.
        moteur->PreparerAcquisition(c.te, c.points, Voies(c.voies), Paires(c.paires), c.gains, c.segment);
        EXPECT_EQ(banc.boitier.Registre(0), c.voies);
        EXPECT_EQ(banc.boitier.Registre(12), c.paires);
        uint64_t gains = 0;
        // Three bits per input with input 0 lowest, hence the loop from 7 down; eight inputs fill
        // the 24 bits of registers 1 to 3.
        for (int i = 7; i >= 0; --i) {
            TTypeGain g = c.gains[static_cast<std::size_t>(i)];
            // The upper input of a differential pair has no gain of its own: its field repeats the
            // lower input's, whatever was asked for it.
            if (i >= 4 && (c.paires >> (i - 4) & 1)) g = c.gains[static_cast<std::size_t>(i - 4)];
            gains = gains << 3 | static_cast<uint64_t>(g);
        }
        EXPECT_EQ(Octets(1, 3), gains) << c.te;
        // The period is stored as a number of 100 ns steps minus one: 10 µs gives 100 - 1 = 99.
        // Rounding matters because the product in floating point may fall just under the whole
        // number.
        EXPECT_EQ(Octets(4, 5), static_cast<uint64_t>(std::llround(c.te * 1e7) - 1)) << c.te;
        EXPECT_EQ(moteur->TaillePaquet(), c.paquet) << c.te;
        EXPECT_EQ(Octets(9, 3), static_cast<uint64_t>(c.ecrits)) << c.te;
        // Value 8 is bit 3. Of the sizes tested, 12 alone sets it, and later cases would have to
        // clear it again.
        EXPECT_EQ((banc.boitier.Registre(99) & 8) != 0, c.paquet < 16) << c.te;
    }
}

TEST_F(MoteurRX4, DeclenchementEtChampsCoupes) {
    // Register 29 gathers several settings: 2 + 4 + 8 + 5 x 16 = 94, with the input number from
    // bit 4 upwards. The threshold takes registers 30 and 31, and the 1000 takes 32 to 34.
    moteur->ProgrammeTriger(TT_Seuil, TP_Souple, true, 5, 0xABC, 7, 1000);
    EXPECT_EQ(banc.boitier.Registre(29), 2 + 4 + 8 + 5 * 16);
    EXPECT_EQ(Octets(30, 2), 0xABCu);
    EXPECT_EQ(Octets(32, 3), 1000u);
    EXPECT_EQ(banc.boitier.Registre(35), 7);
    // Values wider than their fields are cut to them; the input number to 3 bits.
    moteur->ProgrammeTriger(TT_Externe, TP_Rigide, false, 13, 0x1DEF, 0, 0x7FFFF);
    // 13 is 1101 in binary and its low three bits give 5, so the excess does not spill into a
    // neighbouring field: 1 + 80 = 81.
    EXPECT_EQ(banc.boitier.Registre(29), 1 + 5 * 16);
    EXPECT_EQ(Octets(30, 2), 0xDEFu);
    EXPECT_EQ(Octets(32, 3), 0x3FFFFu);
    EXPECT_EQ(banc.boitier.Registre(35), 0);
    // The arguments are first register, width in bits and value. Without the cut to 18 bits,
    // register 15 would receive 0x07 instead of 0x03.
    moteur->EcrireRegistre(13, 18, 0x7FFFF);
    EXPECT_EQ(Octets(13, 3), 0x3FFFFu);
    EXPECT_EQ(moteur->LireRegistre(13, 18), 0x3FFFF);
}

TEST_F(MoteurRX4, CasDeLaPeriodeEtDuConvertisseur) {
    // 100 ns is a single step, so nothing is skipped; 2.5 ms below is 25000 steps, hence 24999.
    moteur->SetTe(1e-7);
    EXPECT_EQ(moteur->NBSkip(), 0);
    EXPECT_DOUBLE_EQ(moteur->Te(), 1e-7);
    moteur->SetTe(2.5e-3);
    EXPECT_EQ(moteur->NBSkip(), 24999);

    moteur->SetDAC0(0x123);
    moteur->SetDAC1(0xFFFF);  // cut to 12 bits
    EXPECT_EQ(moteur->DAC0(), 0x123);
    EXPECT_EQ(moteur->DAC1(), 0xFFF);
    // There is no converter 2: the write is dropped and the reading is 0. Register 104 follows
    // DAC1's pair, so it is where an unchecked index would have put the low byte 0x56.
    moteur->SetDAC(2, 0x456);
    EXPECT_EQ(moteur->DAC(2), 0);
    EXPECT_EQ(Octets(100, 2), 0x123u);
    EXPECT_EQ(Octets(102, 2), 0xFFFu);
    EXPECT_EQ(banc.boitier.Registre(104), 0);

    EXPECT_EQ(TMoteurRegistreKaltoRX4::CalculTaillePaquet(3, -1, 1e-5), 255);
    EXPECT_EQ(moteur->VersionFPGA(), "1.3");
    EXPECT_EQ(moteur->TypeFPGA(), 4);

    // Conversions with the theoretical calibration of the simulated box's record.
    EXPECT_EQ(moteur->EA_VoltToBin(50, 0, TG_10v, false), 4095);
    // Voltages beyond the range stop at the ends of the 12-bit scale instead of wrapping: -50 V
    // gives 0, and 99 V on an output gives 4095.
    EXPECT_EQ(moteur->EA_VoltToBin(-50, 0, TG_10v, false), 0);
    EXPECT_NEAR(moteur->EA_BinToVolt(4095, 6, TG_02v, false), 0.2048, 1e-6);
    EXPECT_NEAR(moteur->EA_BinToVolt(0, 5, TG_1v, true), -1.024, 1e-6);
    EXPECT_EQ(moteur->SA_VoltToBin(-10, 0), 0);
    EXPECT_EQ(moteur->SA_VoltToBin(99, 1), 4095);
    moteur->SetDAC_Reel(0, 0);
    EXPECT_EQ(moteur->DAC0(), 2048);  // 2047.5 to the even neighbour
}

TEST(RX4Ordre, OrdreEtPeriodeMinimale) {
    // Unused places hold -1. Inputs four apart share a converter position, so 0x4A (inputs 1, 3
    // and 6) is ordered 1, 6, 3, since 6 sits at position 2. When two single-ended inputs claim
    // one position, the order is plainly numeric and the minimum period rises to 2 µs. In the last
    // case EA5 is listed too, although its pair is differential.
    const struct {
        uint8_t voies, paires;
        bool sortie;
        std::array<int, 8> ordre;
        double teMin;
    } cas[] = {
        {0x11, 0x00, false, {0, 4, -1, -1, -1, -1, -1, -1}, 2e-6},  // EA0 and EA4 single-ended
        {0x11, 0x01, false, {0, -1, -1, -1, -1, -1, -1, -1}, 1e-7}, // the same pair differential
        {0x4A, 0x00, false, {1, 6, 3, -1, -1, -1, -1, -1}, 1e-7},   // by converter position
        {0x0F, 0x00, true, {0, 1, 2, 3, -1, -1, -1, -1}, 2e-7},     // four positions and an output
        {0xF0, 0x00, false, {4, 5, 6, 7, -1, -1, -1, -1}, 1e-7},
        {0x33, 0x02, false, {0, 1, 4, 5, -1, -1, -1, -1}, 2e-6},    // pair 0 in conflict
    };
    TBancRX4 banc(true);
    DefinirFabriqueDriverRX4([&] { return banc.Driver(); });
    {
        // The inner block destroys the engine before the factory is emptied and before the bench
        // goes away.
        TMoteurRegistreKaltoRX4 moteur;
        for (const auto& c : cas) {
            // The order depends on both masks, so it is compared only once both have been
            // programmed; until then the previous case's inputs are still active.
            moteur.ProgrammeCANDifferentiel(c.paires);
            moteur.ProgrammeVoieActive(c.voies);
            EXPECT_EQ(moteur.TableauOrdreVoie(), c.ordre) << int(c.voies);
            // The engine's own table and the order the box works with must agree, otherwise
            // samples would be credited to the wrong inputs.
            EXPECT_EQ(banc.boitier.Ordre(), c.ordre) << int(c.voies);
            EXPECT_DOUBLE_EQ(TMoteurRegistreKaltoRX4::LireTeMin(c.sortie, c.voies, c.paires), c.teMin) << int(c.voies);
        }
    }
    DefinirFabriqueDriverRX4({});
}

TEST_F(MoteurRX4, FormesDOndeDuConvertisseurDeSortie) {
    std::vector<double> rampe(300);
    // Dividing by 299 rather than 300 makes the last of the 300 points reach +5 V.
    for (std::size_t k = 0; k < rampe.size(); ++k) rampe[k] = -5 + 10.0 * static_cast<double>(k) / 299;
    // The start bit is set beforehand to see whether loading a waveform gives it back. The journal
    // is emptied afterwards, so it holds the requests of the loading alone.
    moteur->SetStartDAC1(true);
    banc.boitier.ViderJournal();
    moteur->PreparerEmmision(1e-5, 0, 300, rampe.data(), true, false);
    std::vector<uint32_t> blocs;
    for (const auto& q : banc.boitier.Journal())
        if (q.Bulk && !q.Entree) blocs.push_back(q.Longueur);
    // 300 words of two bytes are 600 bytes, sent as one full block of 512 and a rest of 88.
    EXPECT_EQ(blocs, (std::vector<uint32_t>{512, 88}));  // 256 + 44 words
    for (std::size_t k = 0; k < rampe.size(); ++k)
        ASSERT_EQ(banc.boitier.MemoireDAC()[k], moteur->SA_VoltToBin(rampe[k], 0)) << k;
    // Registers 13 to 15 hold the number of points, 70 to 72 the first address and 73 to 75 the
    // last one, inclusive: 300 points from 0 end at 299.
    EXPECT_EQ(Octets(13, 3), 300u);
    EXPECT_EQ(Octets(70, 3), 0u);
    EXPECT_EQ(Octets(73, 3), 299u);
    EXPECT_EQ(Octets(19, 5), 49u);           // 10 µs in 200 ns steps, minus 1
    EXPECT_EQ(banc.boitier.Registre(76) & 1, 1);  // played once
    EXPECT_TRUE(moteur->StartDAC1());        // start bit given back
    EXPECT_FALSE(moteur->DAC_Remplissage_Actif());

    // DAC1 at the top of the memory, raw words kept to 12 bits.
    const std::vector<uint16_t> mots = {0x1001, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFF};
    // With the first flag false the pointer is read as 16-bit words, not doubles. Ten words ending
    // at the top address 262143 start at 262134, and 0x1001 loses its bit 12 to become 0x001.
    moteur->PreparerEmmision(1e-9, 1, 10, mots.data(), false, true);
    EXPECT_EQ(banc.boitier.MemoireDAC()[262134], 0x001);
    EXPECT_EQ(banc.boitier.MemoireDAC()[262143], 0xFFF);
    EXPECT_EQ(Octets(16, 3), 10u);
    EXPECT_EQ(Octets(24, 5), 0u);  // the shortest period, 200 ns
    // Bit 1 does for DAC1 what bit 0 does for DAC0. It stays clear here, where the last argument
    // is true, while DAC0's was set with false.
    EXPECT_EQ(banc.boitier.Registre(76) & 2, 0);
}

TEST_F(MoteurRX4, EchantillonsConvertisAvecLeCalibrage) {
    // A box whose converters differ from theory, described by its own record.
    TCalibrageRX4 physique = banc.boitier.CalibragePhysique();
    // The first index is the input and the second is the gain's slot, as given by
    // EmplacementGainRX4 in the comparison below.
    physique.Ampli_EA[0][0] = 0.0049f;
    physique.Offset_EA[0][0] = -9.9f;
    physique.Ampli_EA[1][1] = 0.0026f;
    physique.Offset_EA[1][1] = -5.3f;
    physique.Offset_EA[2][0] = -10.1f;
    DefinirNumeroSerieRX4(physique, "RX4-0002");
    // The converters and the EEPROM record receive the same values, then the driver reads the
    // record again. Without that last step the conversions would not follow the altered
    // converters.
    banc.boitier.DefinirCalibragePhysique(physique);
    banc.boitier.EcrireCalibrageEeprom(physique);
    moteur->RX4().RecupereCalibration();

    banc.boitier.DefinirSignal(0, TSourceSignal::FaitSinus(3, 50));
    banc.boitier.DefinirSignal(1, TSourceSignal::FaitContinu(-2.5));
    banc.boitier.DefinirSignal(2, TSourceSignal::FaitRampe(8, 20));
    const TTabTypeGain gains{TG_10v, TG_5v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v, TG_10v};
    moteur->PreparerAcquisition(1e-4, 200, Voies(0x07), Paires(0), gains, -1);
    moteur->StartAcquisitionEmission(true, false, false);
    // Taken after the start, because expected voltages are computed from the moment conversion
    // began. Point k is compared at t0 + k x te for all three inputs.
    const double t0 = banc.boitier.DebutConversion();
    const double te = moteur->Te();
    for (int k = 0; k < 200; ++k)
        for (int voie = 0; voie < 3; ++voie) {
            uint16_t brut = 0;
            // Samples are asked for point by point and, within a point, input by input; k and voie
            // must advance in that order.
            ASSERT_TRUE(moteur->LireUnPoint(&brut, voie)) << k;
            const TTypeGain g = gains[static_cast<std::size_t>(voie)];
            const double volts = moteur->EA_BinToVolt(brut, voie, g, false);
            const double attendu = banc.boitier.Tension(voie, t0 + k * te);
            // The tolerance is one converter step for this input and gain, for instance 4.9 mV for
            // input 0.
            const double pas = physique.Ampli_EA[voie][EmplacementGainRX4(g)];
            ASSERT_LE(std::fabs(volts - attendu), pas) << "point " << k << " voie " << voie;
        }
    // Counts single samples, not points: 200 points of 3 inputs.
    EXPECT_EQ(moteur->IndexLecture, 600);
    EXPECT_EQ(moteur->ErreurLecture(), EL_Aucune);

    // The direct reading of an input.
    EXPECT_EQ(moteur->LectureDirecteVoie(1), moteur->EA_VoltToBin(-2.5, 1, TG_5v, false));
}

TEST_F(MoteurRX4, ResultatDuTimer) {
    banc.boitier.DefinirPeriodeTimer(2.5e-3);
    moteur->ProgrammeTimer(MT_Chronometre, true, false, 2);
    // 2 + 16 = 18 for this mode and these options.
    EXPECT_EQ(banc.boitier.Registre(38), 2 + 16);
    // The result is cleared before the start, so what is read afterwards belongs to this run.
    moteur->RAZTimer();
    moteur->SetStartTimer(true);
    EXPECT_TRUE(moteur->TimerEnCours());
    while (moteur->TimerEnCours()) banc.horloge.AttendreMs(1);
    // The timer counts in steps of 10 ns: 2.5 ms / 10 ns = 250000.
    EXPECT_EQ(moteur->ResultatTimer(), 250000);
    EXPECT_DOUBLE_EQ(moteur->ResultatTempsTimer(), 2.5e-3);

    // Stopped before being programmed for another mode.
    moteur->SetStartTimer(false);
    moteur->ProgrammeTimer(MT_Compteur, false, true, 0);
    moteur->SetTempsComptageTimer(0.1);
    EXPECT_DOUBLE_EQ(moteur->TempsComptageTimer(), 0.1);
    moteur->SetStartTimer(true);
    while (moteur->TimerEnCours()) banc.horloge.AttendreMs(5);
    // Counting for 0.1 s a signal with a period of 2.5 ms gives 40 periods.
    EXPECT_EQ(moteur->ResultatTimer(), 40);
}

TEST_F(MoteurRX4, DebranchePendantLaLecture) {
    banc.boitier.DefinirSignal(0, TSourceSignal::FaitContinu(1.0));
    moteur->PreparerAcquisition(1e-4, 100000, Voies(0x01), Paires(0), TTabTypeGain{}, -1);
    // Set before the start so that the cut falls inside the acquisition, far short of the 100000
    // points requested.
    banc.boitier.DebrancherApresEchantillons(1000);
    moteur->StartAcquisitionEmission(true, false, false);
    const uint64_t debut = banc.horloge.Millisecondes();
    std::vector<uint16_t> lus;
    uint16_t brut = 0;
    while (moteur->LireUnPoint(&brut, 0)) lus.push_back(brut);
    EXPECT_EQ(moteur->ErreurLecture(), EL_BoitierAbsent);
    EXPECT_EQ(moteur->MessageErreurLecture(), "Le boîtier RX4 n'est plus connecté");
    // The unplugging must be recognised as such; ending by the no-sample delay would take longer
    // and give the other error.
    EXPECT_LT(banc.horloge.Millisecondes() - debut, moteur->DelaiSansEchantillonMs);
    // What was read before the unplug is kept.
    EXPECT_GT(lus.size(), 0u);
    EXPECT_LE(lus.size(), 1000u);
    // The gains were passed as a zeroed table, and the values are checked as 10 V ones.
    for (uint16_t v : lus) ASSERT_EQ(v, moteur->EA_VoltToBin(1.0, 0, TG_10v, false));
}

TEST_F(MoteurRX4, FifoQuiNeSeRemplitJamais) {
    // The box stays connected but delivers nothing, so the delay is what has to end the read.
    banc.boitier.DefinirFautes(FRX4_FifoVide);
    moteur->PreparerAcquisition(1e-4, 100, Voies(0x01), Paires(0), TTabTypeGain{}, -1);
    moteur->StartAcquisitionEmission(true, false, false);
    const uint64_t debut = banc.horloge.Millisecondes();
    uint16_t brut = 0;
    EXPECT_FALSE(moteur->LireUnPoint(&brut, 0));
    EXPECT_EQ(moteur->ErreurLecture(), EL_Delai);
    const uint64_t duree = banc.horloge.Millisecondes() - debut;
    // Giving up early would cut off slow acquisitions; the extra second allows for the last waits.
    EXPECT_GE(duree, moteur->DelaiSansEchantillonMs);
    EXPECT_LT(duree, moteur->DelaiSansEchantillonMs + 1000);
    // The index advances on a failed read too.
    EXPECT_EQ(moteur->IndexLecture, 1);
}
