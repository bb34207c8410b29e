// The smart-sensor bus: identification, enumeration, the frames of each operation, segments and
// the conversion of sensor values.
#include "q7_banc.h"

#include <cmath>

namespace {
// The text goes out as its ASCII characters and the payload as raw bytes: Trame("50000BEEF1101",
// {0x01}) is thirteen characters followed by one byte of value 1, not by the digits "01".
std::vector<uint8_t> Trame(const std::string& texte, std::initializer_list<uint8_t> charge = {}) {
    std::vector<uint8_t> t(texte.begin(), texte.end());
    t.insert(t.end(), charge);
    return t;
}

// Slots 0 and 2 hold sensors with different serials, types and modes, and slots 1 and 3 stay
// empty, so each test can compare a filled slot with an empty one. Slot s appears as input 4 + s
// in the identifier table.
class CapteursQ7 : public BancQ7 {
protected:
    void SetUp() override {
        BancQ7::SetUp();
        TCapteurSimule c = TCapteurSimule::Fait(0x12345678, 33, 0.25f, -1.0f);
        c.ValeurFixe = 0x2A5;
        // Read back through the engine as Reglages.k_KRZ once the conductimeter is identified.
        CapteurSimule::DefinirSingle(c.SegmentC, 24, 1.75f);
        boite->Capteur(0) = c;
        boite->Capteur(2) = TCapteurSimule::Fait(0x0000BEEF, 12, 2.0f, 5.0f, 2);
        boite->Capteur(2).ValeurFixe = 100;
        moteur = std::make_unique<TMoteurKaltoQ7>();
        ASSERT_TRUE(moteur->SystemePresentEx(false));
    }
    void TearDown() override {
        // The engine goes first, while the simulated box and clock it works with are still
        // installed; the base class then removes them.
        moteur.reset();
        BancQ7::TearDown();
    }
    struct CapteurSimule {
        static void DefinirSingle(std::array<uint8_t, 64>& s, int o, float v) { TCapteurSimule::EcrireSingle(s, o, v); }
    };
    std::unique_ptr<TMoteurKaltoQ7> moteur;
};
} // namespace

TEST_F(CapteursQ7, IdentificationEtConductimetre) {
    std::vector<std::string> libelles(4);
    moteur->LibelleConsole = [&](int s, const std::string& l) { libelles[static_cast<size_t>(s)] = l; };
    // Input 0 has no sensor and returns 0, but asking for it refreshes the entries of the four
    // sensor slots, which the checks below read through a reference to the table.
    EXPECT_EQ(moteur->IDFCapteur(0), 0);
    const auto& idf = EtatMoteurQ7().IdentifiantsCapteurs;
    // Type 33 in mode 0: 801, the conductimeter.
    EXPECT_EQ(idf[4], 801);
    EXPECT_EQ(idf[5], -1);
    // An identifier is 768 + 256 * mode + type. Slot 2 has type 12 in mode 2, hence 1292; slot 0
    // has type 33 in mode 0, hence 801.
    EXPECT_EQ(idf[6], 768 + 256 * 2 + 12);
    EXPECT_EQ(idf[7], -1);
    // This is an input index, not a slot: slot 0 is input 4.
    EXPECT_EQ(moteur->fIndexKRZ, 4);
    EXPECT_EQ(moteur->ModeKRZConductance, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(moteur->Reglages.k_KRZ), 1.75f);
    EXPECT_EQ(libelles[0], "Capteur 1 :33   /   801");
    EXPECT_EQ(libelles[1], "Capteur 2");
    // The enumeration that followed the change: serials read lowest byte first, segments loaded,
    // each sensor object told its default mode and serial.
    EXPECT_EQ(moteur->FNumeroSerieCapteur[0], 0x12345678);
    EXPECT_EQ(moteur->FNumeroSerieCapteur[2], 0xBEEF);
    EXPECT_EQ(moteur->fSegmentC_Capteur[0], boite->Capteur(0).SegmentC);
    EXPECT_EQ(moteur->fSegmentB_Capteur[2], boite->Capteur(2).SegmentB);
    EXPECT_EQ(moteur->CapteurSlot(2).Get_ModeAcq(), 2);
    // Other inputs answer from the table, without any exchange.
    boite->EffacerJournal();
    EXPECT_EQ(moteur->IDFCapteur(4), 801);
    EXPECT_TRUE(JournalDe("Write").empty());
    // In mode 1 the same sensor is 1057, conductance mode.
    moteur->CapteurSlot(0).Set_ModeAcq(1);
    // Input 4 would only return the stored 801; asking for input 0 recomputes the table, and 768 +
    // 256 + 33 gives 1057.
    moteur->IDFCapteur(0);
    EXPECT_EQ(idf[4], 1057);
    EXPECT_EQ(moteur->ModeKRZConductance, 1);
}

TEST_F(CapteursQ7, UnCapteurRetireOublieSonNumero) {
    moteur->IDFCapteur(0);
    boite->Capteur(2).Present = false;
    // The first call recorded the serial 0xBEEF; this one finds the slot empty and must clear both
    // the identifier and the serial, otherwise commands would still be addressed to the removed
    // sensor.
    moteur->IDFCapteur(0);
    EXPECT_EQ(EtatMoteurQ7().IdentifiantsCapteurs[6], -1);
    EXPECT_EQ(moteur->FNumeroSerieCapteur[2], 0);
    // A command to an empty slot sends nothing.
    size_t avant = boite->TramesCapteur().size();
    EXPECT_EQ(moteur->CommandeCapteur(2, 9, ""), "");
    EXPECT_EQ(moteur->CommandeCapteur(1, 9, ""), "");
    EXPECT_EQ(boite->TramesCapteur().size(), avant);
}

TEST_F(CapteursQ7, OctetsExactsDeChaqueTrame) {
    size_t premier = boite->TramesCapteur().size();
    // No identification ran before, so both sensors count as new: one enumeration plus segments B
    // and C for each of two sensors makes five frames.
    moteur->CPT_RunEnumeration();
    // The enumeration, then the segments of each newly found sensor.
    ASSERT_EQ(boite->TramesCapteur().size(), premier + 5);
    EXPECT_EQ(boite->TramesCapteur()[premier], Trame("5FFFFFFFF0100"));
    const std::string a = "12345678";
    // A frame is "5", the serial in eight hexadecimal digits, the command in two, the payload
    // length in two, then the raw payload. Here command 04 carries two bytes, and that pair tells
    // segment B from segment C.
    moteur->LireSegmentB(0);
    EXPECT_EQ(boite->TramesCapteur().back(), Trame("5" + a + "0402", {0xBF, 0xAC}));
    moteur->LireSegmentC(0);
    EXPECT_EQ(boite->TramesCapteur().back(), Trame("5" + a + "0402", {0xCD, 0xEF}));
    moteur->fSegmentC_Capteur[0][7] = 0x5C;
    moteur->WriteSegmentC(0);
    // Length 42 is hexadecimal: 66 bytes, the two leading bytes plus the 64 of the segment.
    std::vector<uint8_t> attendu = Trame("5" + a + "0342", {0xCD, 0xEF});
    attendu.insert(attendu.end(), moteur->fSegmentC_Capteur[0].begin(), moteur->fSegmentC_Capteur[0].end());
    EXPECT_EQ(boite->TramesCapteur().back(), attendu);
    EXPECT_EQ(boite->Capteur(0).SegmentC[7], 0x5C);
    uint64_t avant = TickQ7();
    // The position is limited to 63 (0x3F) before it is sent, and the call lets at least 100 ms
    // pass on the simulated clock.
    moteur->CPT_POTARControle(0, 2, 99);
    EXPECT_EQ(boite->TramesCapteur().back(), Trame("5" + a + "0502", {0x02, 0x3F}));
    EXPECT_EQ(boite->Capteur(0).Potentiometres[2], 63);
    EXPECT_GE(TickQ7() - avant, 100u);
    EXPECT_EQ(moteur->CPT_ValeurVoie(0, false), 0x2A5);
    EXPECT_EQ(boite->TramesCapteur().back(), Trame("5" + a + "0900"));
    // With true the reading is divided by four in integers: 0x2A5 is 677, which gives 169.
    EXPECT_EQ(moteur->CPT_ValeurVoie(0, true), 0x2A5 / 4);
    moteur->CPT_ControlePWM(0, 0xABCD);
    EXPECT_EQ(boite->TramesCapteur().back(), Trame("5" + a + "0A02", {0xAB, 0xCD}));
    EXPECT_EQ(boite->Capteur(0).PWM, 0xABCD);
    moteur->CPT_ModeAcq(0, 3);
    EXPECT_EQ(boite->TramesCapteur().back(), Trame("5" + a + "1101", {0x03}));
    EXPECT_EQ(boite->Capteur(0).Mode, 3);
    // The slot at another address.
    moteur->CPT_ModeAcq(2, 1);
    // A short serial is padded with zeros to eight digits, so the command always starts at the
    // same place.
    EXPECT_EQ(boite->TramesCapteur().back(), Trame("50000BEEF1101", {0x01}));
    // A command number outside the table is not sent.
    size_t n = boite->TramesCapteur().size();
    EXPECT_EQ(moteur->CommandeCapteur(0, 6, ""), "");
    EXPECT_EQ(boite->TramesCapteur().size(), n);
    EXPECT_TRUE(boite->Violations().empty());
}

TEST_F(CapteursQ7, EcritureDuSegmentBVerifieeParRelecture) {
    moteur->CPT_RunEnumeration();
    moteur->fSegmentB_Capteur[0][3] = 0x77;
    moteur->WriteSegmentB(0);
    EXPECT_EQ(boite->Capteur(0).SegmentB[3], 0x77);
    // The addressed enumeration of the check leaves the other slots as they were.
    EXPECT_EQ(moteur->FNumeroSerieCapteur[2], 0xBEEF);
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::SegmentCorrompu;
    boite->ProgrammerFaute(f);
    // The engine's copy is changed again so that there is something new to write; the corrupted
    // segment read back must then raise the error instead of passing silently.
    moteur->fSegmentB_Capteur[0][3] = 0x78;
    try {
        moteur->WriteSegmentB(0);
        ADD_FAILURE() << "pas d'erreur";
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Erreur d'écriture du segment B");
    }
}

TEST_F(CapteursQ7, ConversionsAvecChaqueJeuDeCoefficients) {
    moteur->CPT_RunEnumeration();
    // Slot 1 has no sensor: the test fills the engine's copies of its segments and its table entry
    // by hand, so the conversions depend on nothing else.
    auto& b = moteur->fSegmentB_Capteur[1];
    auto& c = moteur->fSegmentC_Capteur[1];
    // Set m: factory gain 10 + m, offset 100 m; user gain 1 + m, offset -m.
    for (int m = 0; m < 4; ++m) {
        DefinirSingleSegment(b, 19 + 4 * m, 10.0f + m);
        DefinirSingleSegment(b, 36 + 4 * m, 100.0f * m);
        DefinirSingleSegment(c, 12 + 4 * m, 1.0f + m);
        DefinirSingleSegment(c, 29 + 4 * m, -1.0f * m);
    }
    auto& idf = EtatMoteurQ7().IdentifiantsCapteurs;
    struct Cas {
        int identifiant, mode, jeu;
    };
    // Identifier 775 takes the set numbered like its mode, while the others have their own
    // mapping: 826 in mode 3 uses set 1, and 1833 uses set 0 in both modes tried.
    for (Cas k : {Cas{0x300 + 7, 0, 0}, Cas{0x300 + 7, 2, 2}, Cas{1338, 2, 1}, Cas{826, 3, 1}, Cas{1592, 1, 0},
                  Cas{1321, 5, 1}, Cas{1833, 2, 0}, Cas{1833, 1, 0}}) {
        SCOPED_TRACE(std::to_string(k.identifiant) + " mode " + std::to_string(k.mode));
        idf[5] = k.identifiant;
        EXPECT_EQ(moteur->IndexCoefficient(1, k.mode), k.jeu);
        // True selects the factory coefficients, false the user ones. With set 2, a raw 40 gives
        // 40 * 12 + 200 = 680 and 40 * 3 - 2 = 118.
        EXPECT_DOUBLE_EQ(moteur->CPT_NumToAnaEx(40, 1, true, k.mode), 40.0 * (10 + k.jeu) + 100.0 * k.jeu);
        EXPECT_DOUBLE_EQ(moteur->CPT_NumToAnaEx(40, 1, false, k.mode), 40.0 * (1 + k.jeu) - k.jeu);
        // The two calls below take no mode argument and use the slot's current one, so it must be
        // set first.
        moteur->CapteurSlot(1).Set_ModeAcq(k.mode);
        EXPECT_EQ(moteur->CPT_AnaToNum(1, 40.0 * (1 + k.jeu) - k.jeu), 40);
        // Input 5 is slot 1.
        EXPECT_DOUBLE_EQ(moteur->CAN_NumeriqueToAnalogique(40, 5), 40.0 * (1 + k.jeu) - k.jeu);
    }
    // A set beyond the segment has no coefficients.
    idf[5] = 0x300 + 7;
    EXPECT_TRUE(std::isnan(moteur->CPT_NumToAnaEx(40, 1, true, 9)));
    EXPECT_TRUE(std::isnan(moteur->CPT_NumToAnaEx(40, 1, false, -1)));
    EXPECT_EQ(moteur->CPT_AnaToNum(7, 1.0), 0);
    // The CO2 mode takes the sensor's offset off, and puts it back the other way.
    moteur->CapteurSlot(1).Set_ModeAcq(0);
    moteur->Reglages.fModeCO2[1] = true;
    moteur->Reglages.fDecalage_CO2[1] = 5.0;
    // Set 0 has user gain 1 and offset 0, so 40 converts to 40, less the offset of 5.
    EXPECT_DOUBLE_EQ(moteur->CAN_NumeriqueToAnalogique(40, 5), 35.0);
    EXPECT_EQ(moteur->CAN_AnalogiqueToNumerique(5, 35.0), 40);
    // The raw value is clamped to the sensor converter (10 bits) first.
    EXPECT_DOUBLE_EQ(moteur->CAN_NumeriqueToAnalogique(5000, 5), 1023.0 - 5.0);
    // A negative user gain.
    EXPECT_FALSE(moteur->AmpliNegatif(5));
    // Offset 12 holds the user gain of set 0, the one in use since the slot is in mode 0.
    DefinirSingleSegment(c, 12, -2.0f);
    EXPECT_TRUE(moteur->AmpliNegatif(5));
    EXPECT_FALSE(moteur->AmpliNegatif(2));
}

TEST_F(CapteursQ7, ValeurDUnCapteur) {
    moteur->IDFCapteur(0);
    // Slot 2 starts in mode 2; in mode 0 the conversion uses the gain 2 and offset 5 given in
    // SetUp, so 100 reads 205.
    moteur->CapteurSlot(2).Set_ModeAcq(0);
    EXPECT_EQ(moteur->CPT_Acquisition1Point_Num(2), 100);
    EXPECT_DOUBLE_EQ(moteur->CPT_Acquisition1Point_Ana(2), 100 * 2.0 + 5.0);
    // An empty slot sends nothing and reads "$0".
    EXPECT_EQ(moteur->CPT_Acquisition1Point_Num(1), 0);
    EXPECT_EQ(moteur->CPT_ValeurVoie(1, false), 0);
}

TEST_F(CapteursQ7, FluxAvecCapteurEtSortieDansLesDeuxOrdres) {
    // The stream addresses slot 2 by its serial, which this call records.
    moteur->IDFCapteur(0);
    boite->Sources[0] = TSourceSignal::FaitContinu(1.5);
    boite->Capteur(2).ValeurFixe = 321;
    moteur->ValeurDAC(0x700);
    const int brutEA0 = boite->BrutEntree(0, 1.5);
    struct Cas {
        TListeVoiesQ7 liste;
        std::vector<int> mots;
    };
    // Outputs first (card preparation), or inputs, sensors, output (curve binding).
    for (Cas c : {Cas{{16, 0, 6, 128, 128, 128, 128, 128, 128}, {0x700, brutEA0, 321}},
                  Cas{{0, 6, 16, 128, 128, 128, 128, 128, 128}, {brutEA0, 321, 0x700}}}) {
        const int n = 3;
        ASSERT_TRUE(moteur->PreparerAcquisition(c.liste, TT_Aucun, false, false, n, 0, 0, true, -1, 500));
        ASSERT_EQ(moteur->fTypeAcquisition, TA_Medium);
        moteur->fQ7->Vider();
        ASSERT_TRUE(moteur->Start());
        moteur->fQ7->EcritureAvecSynchronisation("D", Q7_ATTENTE);
        // The ":" is awaited before any word is read, so that it cannot be taken for half of the
        // first word and shift all the others.
        ASSERT_TRUE(moteur->fQ7->Synchronisation(":", Q7_ATTENTE));
        std::vector<int> mots;
        for (int i = 0; i < 3 * n; ++i) {
            uint16_t w = 0;
            int essais = 0;
            while (!moteur->fQ7->LireUnWord(w)) ASSERT_LT(++essais, 100000);
            mots.push_back(w);
        }
        // Checked once all nine words, three per point, have been read.
        EXPECT_TRUE(moteur->SynchronisationFinAcquisition());
        std::vector<int> attendu;
        for (int i = 0; i < n; ++i) attendu.insert(attendu.end(), c.mots.begin(), c.mots.end());
        EXPECT_EQ(mots, attendu);
        moteur->StopperAcquisition();
    }
}
