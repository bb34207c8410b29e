// The Q7 engine on the simulated box: presence and identity, calibration, conversions, the
// acquisition orders, lowest periods, runs and service commands.
#include "q7_banc.h"

#include <cmath>

namespace {
// The last six orders the box received.
std::vector<std::string> SixDerniers(const std::vector<std::string>& c) {
    // With fewer than six orders, end() - 6 would point before the start. The short list is
    // returned as it is and the comparison fails with its content shown.
    if (c.size() < 6) return c;
    return std::vector<std::string>(c.end() - 6, c.end());
}

// Builds a channel list in sampling order and marks the remaining places unused. The places are
// written without a bounds check, so the list given must fit in TListeVoiesQ7.
TListeVoiesQ7 Liste(std::initializer_list<int> voies) {
    TListeVoiesQ7 l;
    l.fill(Q7_VOIE_INUTILISEE);
    size_t i = 0;
    for (int v : voies) l[i++] = v;
    return l;
}

// Upper-case hexadecimal padded with zeros to n digits, as the orders carry it: Hex(19, 4) is
// "0013". A value that needs more than n digits keeps them all.
std::string Hex(int v, int n) {
    char t[16];
    std::snprintf(t, sizeof t, "%0*X", n, v);
    return t;
}
} // namespace

using MoteurQ7 = BancQ7;

TEST_F(MoteurQ7, PresenceEtIdentiteDeChaqueModele) {
    struct Cas {
        const char* modele;
        const char* type;
        const char* serie;
    };
    for (Cas c : {Cas{"Q7-", "Q7-", "Q7-00042"}, Cas{"Q7+2MHz", "Q7+2MHz", "Q7-2+00123"},
                  Cas{"Q7+6MHz", "Q7+6MHz", "Q7-6+00077"}, Cas{"Q7+500kHz", "Q7+500kHz", "Q7-0.5+00031"}}) {
        SCOPED_TRACE(c.modele);
        Brancher(TModeleQ7Simule::Preset(c.modele));
        // The engine's state lives outside TMoteurKaltoQ7, so a new object alone would start with
        // what was learnt from the previous box.
        EtatMoteurQ7() = TEtatMoteurQ7{};
        TMoteurKaltoQ7 m;
        EXPECT_TRUE(m.SystemePresentEx(false));
        // The type follows from the serial number read from the box: "Q7-2+00123" gives "Q7+2MHz"
        // and "Q7-00042" gives "Q7-".
        EXPECT_EQ(EtatLiaisonQ7().TypeCarteQ7, c.type);
        // 0xFF (unwritten memory) becomes blanks, trimmed away.
        EXPECT_EQ(m.NumSerie(), c.serie);
        EXPECT_EQ(m.DateEtalonnage(), "15/03/2024");
        EXPECT_EQ(m.VersionFirmware(), boite->Modele().VersionFirmware);
        // A box that stays connected is answered present without any exchange.
        boite->EffacerJournal();
        EXPECT_TRUE(m.SystemePresentEx(false));
        EXPECT_TRUE(JournalDe("Write").empty());
    }
}

TEST_F(MoteurQ7, PresenceEnModeQ7B) {
    Brancher(TModeleQ7Simule::Preset("Q7B"));
    // Set before the presence check, because the mode chooses the description under which the link
    // looks for the box.
    EtatLiaisonQ7().ModeQ7B = true;
    {
        TMoteurKaltoQ7 m;
        EXPECT_TRUE(m.SystemePresentEx(false));
        EXPECT_EQ(EtatLiaisonQ7().TypeCarteQ7, "Q7B");
    }
    // A box presenting itself as Q7B whose serial number says otherwise.
    TModeleQ7Simule autre = TModeleQ7Simule::Preset("Q7B");
    // The box still opens under the Q7B description; its serial number alone contradicts the mode.
    // The check then answers false and asks for a reinitialisation, while the same check called
    // with true accepts the box.
    autre.Calibrage.DefinirNumeroSerie("Q7-00042");
    Brancher(autre);
    EtatMoteurQ7() = TEtatMoteurQ7{};
    TMoteurKaltoQ7 m;
    EXPECT_FALSE(m.SystemePresentEx(false));
    EXPECT_TRUE(EtatMoteurQ7().ReinitNecessaire);
    EXPECT_TRUE(m.SystemePresentEx(true));
}

TEST_F(MoteurQ7, UnBoitierRebrancheRechargeSonIdentite) {
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    boite->Debrancher();
    // This failed check, made while the box is away, comes between the two identities. The next
    // successful one must read the serial number again and not keep the type of the first model.
    EXPECT_FALSE(m.SystemePresentEx(false));
    boite->Modele() = TModeleQ7Simule::Preset("Q7+6MHz");
    boite->Rebrancher();
    EXPECT_TRUE(m.SystemePresentEx(false));
    EXPECT_EQ(EtatLiaisonQ7().TypeCarteQ7, "Q7+6MHz");
}

TEST_F(MoteurQ7, NettoyageDesTextes) {
    TModeleQ7Simule mod = TModeleQ7Simule::ParDefaut();
    // The field is filled to its 16 bytes, with no closing zero. The blank after "9" and the three
    // 0xFF give the four blanks expected before "=x"; those at both ends are trimmed.
    std::memcpy(mod.Calibrage.NumeroSerie, " Q7-2+9 \xFF\xFF\xFF=x\xFF\xFF\xFF\xFF", 16);
    std::memcpy(mod.Calibrage.DateCalibration, "\xFF\xFF 01/02/2025 \xFF\xFF", 16);
    Brancher(mod);
    TMoteurKaltoQ7 m;
    // After the first "=" only ("NS=" is the box's prefix), blanks for 0xFF, trimmed.
    EXPECT_EQ(m.NumSerie(), "Q7-2+9    =x");
    EXPECT_EQ(m.DateEtalonnage(), "01/02/2025");
    boite->Debrancher();
    EXPECT_EQ(m.NumSerie(), "---");
    EXPECT_EQ(m.VersionFirmware(), "---");
}

// ---------------------------------------------------------------- calibration validity

struct CasCalibrage {
    const char* nom;
    const char* modele;
    const char* firmware;
    bool q7b;
    // ampli0 and offset0 go to inputs 0 to 2 of the record; input 3 has its own pair, on a much
    // smaller scale.
    float ampli0, offset0, ampli3, offset3, ampliDac, offsetDac;
    bool entreesDuRecord; // inputs 0-3 from the record (else the default calibration)
    bool dacDuRecord;
    // Read when entreesDuRecord is true; otherwise the test works out the default calibration from
    // the model and these stay at 0.
    double gain0, offsetAttendu0; // expected input 0 after the load
};

class CalibrageQ7 : public BancQ7, public ::testing::WithParamInterface<CasCalibrage> {};

// Writes a calibration record into the simulated box, lets the presence check load it, then finds
// out from the engine's gains whether the record or the defaults are in use. Inputs and output are
// judged apart: a refused output record leaves the inputs on theirs.
TEST_P(CalibrageQ7, ValiditeDuRecord) {
    const CasCalibrage c = GetParam();
    TModeleQ7Simule mod = TModeleQ7Simule::Preset(c.modele, c.firmware);
    TCalibrageQ7& r = mod.Calibrage;
    for (int i = 0; i < 3; ++i) {
        r.AmpliCan[i] = c.ampli0;
        r.OffsetCan[i] = c.offset0;
    }
    r.AmpliCan[3] = c.ampli3;
    r.OffsetCan[3] = c.offset3;
    r.AmpliDac = c.ampliDac;
    r.OffsetDac = c.offsetDac;
    Brancher(mod);
    EtatLiaisonQ7().ModeQ7B = c.q7b;
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    // True when the name starts with "Q7+", so "Q7B" and "Q7-" fall on the other side.
    bool plus = std::string(c.modele).rfind("Q7+", 0) == 0;
    // Volts per converter step over 4095 steps: a 22 V span from -11 V for the "Q7+" models, about
    // 5.4 mV a step, and a 50 V span from -25 V for the others, about 12.2 mV.
    double gDefaut = plus ? 22.0 / 4095 : 50.0 / 4095;
    if (c.entreesDuRecord) {
        EXPECT_NEAR(m.AmpliCAN(0), c.gain0, 1e-7);
        EXPECT_NEAR(m.OffsetCAN(0), c.offsetAttendu0, 1e-5);
        // Input 3 keeps its recorded gain in all accepted cases, even where the gain of inputs 0
        // to 2 is divided by 2.5.
        EXPECT_NEAR(m.AmpliCAN(3), c.ampli3, 1e-9);
    } else {
        // One value out of range is enough to refuse the whole input record: a bad gain on input 3
        // also sends inputs 0 to 2 back to their defaults, and the reverse.
        EXPECT_DOUBLE_EQ(m.AmpliCAN(0), gDefaut);
        EXPECT_DOUBLE_EQ(m.OffsetCAN(0), plus ? -11.0 : -25.0);
        EXPECT_DOUBLE_EQ(m.AmpliCAN(3), 0.2 / 4095);
    }
    if (c.dacDuRecord) {
        EXPECT_DOUBLE_EQ(m.AmpliDAC(), c.ampliDac);
        EXPECT_DOUBLE_EQ(m.OffsetDAC(), c.offsetDac);
    } else {
        // Steps per volt, the inverse of the input gains: 4095 / 10.75 V. With 0 V at mid-scale,
        // 2047.5, the default output spans about -5.375 V to +5.375 V.
        EXPECT_DOUBLE_EQ(m.AmpliDAC(), 380.93023255813955);
        EXPECT_DOUBLE_EQ(m.OffsetDAC(), 2047.5);
    }
    // Inputs 4-7 keep their defaults: 0 to 1024 over 1023 steps.
    EXPECT_DOUBLE_EQ(m.AmpliCAN(5), 1024.0 / 1023);
}

// Kept in single precision like the fields of the record, so that the expected values carry the
// same rounding as what the engine reads back.
constexpr float kG25 = 50.0f / 4095, kG11 = 22.0f / 4095, kG3 = 0.2f / 4095;

// The refused cases are made by moving one value away from a valid record, for instance an output
// gain of 450 where 381 passes. The scale change divides gain and offset alike: -25 / 2.5 = -10
// and 0.0122 / 2.5 = 0.00488. Before firmware 3.0 the rule turns round: the 25 V record is taken
// unscaled and the 11 V one is refused.
INSTANTIATE_TEST_SUITE_P(
    Records, CalibrageQ7,
    ::testing::Values(
        CasCalibrage{"Q7moins_valide", "Q7-", "", false, kG25, -25, kG3, -0.1f, 381, 2048, true, true, kG25, -25},
        CasCalibrage{"Q7moins_gain_hors", "Q7-", "", false, 0.03f, -25, kG3, -0.1f, 381, 2048, false, false, 0, 0},
        CasCalibrage{"Q7moins_courant_hors", "Q7-", "", false, kG25, -25, 0.001f, -0.1f, 381, 2048, false, false, 0, 0},
        CasCalibrage{"Q7moins_dac_seul_hors", "Q7-", "", false, kG25, -25, kG3, -0.1f, 450, 2048, true, false, kG25, -25},
        CasCalibrage{"Q7plus_valide", "Q7+2MHz", "3.15", false, kG11, -11, kG3, -0.1f, 381, 2048, true, true, kG11, -11},
        // A +-25 V record on a "Q7+" box from firmware 3.0 on is brought to the +-10 V scale.
        CasCalibrage{"Q7plus_record25V", "Q7+6MHz", "3.15", false, 0.0122f, -25, kG3, -0.1f, 381, 2048, true, true,
                     0.0122f / 2.5, -10},
        CasCalibrage{"Q7plus_ancien_firmware_25V", "Q7+2MHz", "2.50", false, 0.0122f, -25, kG3, -0.1f, 381, 2048,
                     true, true, 0.0122f, -25},
        CasCalibrage{"Q7plus_ancien_firmware_11V", "Q7+2MHz", "2.50", false, kG11, -11, kG3, -0.1f, 381, 2048,
                     false, false, 0, 0},
        CasCalibrage{"Q7plus_offset_hors", "Q7+500kHz", "3.15", false, kG11, -5, kG3, -0.1f, 381, 2048, false,
                     false, 0, 0},
        // In Q7B mode only the output record is checked.
        CasCalibrage{"Q7B_entrees_non_verifiees", "Q7B", "3.15", true, 0.5f, 3, 0.5f, 3, 381, 2048, true, true,
                     0.5, 3},
        CasCalibrage{"Q7B_dac_hors", "Q7B", "3.15", true, kG25, -25, kG3, -0.1f, 381, 2500, true, false, kG25, -25}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(MoteurQ7, NumeroDeSerieInconnuDonneLaCalibrationParDefaut) {
    TModeleQ7Simule mod = TModeleQ7Simule::ParDefaut();
    mod.Calibrage.DefinirNumeroSerie("XYZ");
    // A value that differs from the default, so that reading it in spite of the unknown serial
    // number would show in AmpliCAN(0).
    mod.Calibrage.AmpliCan[0] = 0.006f;
    Brancher(mod);
    TMoteurKaltoQ7 m;
    EXPECT_TRUE(m.SystemePresentEx(true));
    EXPECT_EQ(EtatLiaisonQ7().TypeCarteQ7, "---");
    EXPECT_DOUBLE_EQ(m.AmpliCAN(0), 50.0 / 4095);
}

TEST_F(MoteurQ7, VersionIlliblePourUnQ7PlusEstUneErreur) {
    Brancher(TModeleQ7Simule::Preset("Q7+2MHz", "v3"));
    TMoteurKaltoQ7 m;
    // On a "Q7+" box the firmware version decides how the calibration record is judged, so a text
    // that is not a number stops the check with an exception and no guess is made.
    EXPECT_THROW(m.SystemePresentEx(false), EOleSysError);
    // Either decimal mark reads, whatever the locale.
    Brancher(TModeleQ7Simule::Preset("Q7+2MHz", "3,15"));
    EtatMoteurQ7() = TEtatMoteurQ7{};
    TMoteurKaltoQ7 m2;
    EXPECT_TRUE(m2.SystemePresentEx(false));
}

// ---------------------------------------------------------------- conversions

TEST_F(MoteurQ7, Conversions) {
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    const TCalibrageQ7& r = boite->Modele().Calibrage;
    EXPECT_DOUBLE_EQ(m.CAN_NumeriqueToAnalogique(1000, 0), 1000.0 * r.AmpliCan[0] + r.OffsetCan[0]);
    // Raw values are clamped to the converter, volts to the model's range.
    EXPECT_DOUBLE_EQ(m.CAN_NumeriqueToAnalogique(9000, 0), m.CAN_NumeriqueToAnalogique(4095, 0));
    EXPECT_DOUBLE_EQ(m.CAN_NumeriqueToAnalogique(-3, 1), m.CAN_NumeriqueToAnalogique(0, 1));
    // Volts beyond the range end on the first or last step, which keeps the result within the
    // converter's 12 bits.
    EXPECT_EQ(m.CAN_AnalogiqueToNumerique(0, 100.0), 4095);
    EXPECT_EQ(m.CAN_AnalogiqueToNumerique(0, -100.0), 0);
    // Raw to volts and back must return the same step, both ends included, so the conversion to
    // raw has to round to the nearest step.
    for (int brut : {0, 1, 2047, 3000, 4095})
        EXPECT_EQ(m.CAN_AnalogiqueToNumerique(2, m.CAN_NumeriqueToAnalogique(brut, 2)), brut);
    EXPECT_EQ(m.DAC_AnalogiqueToNumerique(0.0), static_cast<int>(std::nearbyint(r.OffsetDac)));
    EXPECT_EQ(m.DAC_AnalogiqueToNumerique(50.0), 4095);
    EXPECT_EQ(m.DAC_AnalogiqueToNumerique(-50.0), 0);
    // The output gain is in steps per volt, so 1 / AmpliDac is the size of one step in volts, the
    // most that rounding may cost here.
    EXPECT_NEAR(m.DAC_NumeriqueToAnalogique(m.DAC_AnalogiqueToNumerique(1.5)), 1.5, 1.0 / r.AmpliDac);
    // Inputs run from 0 to 7. Number 8 gives NaN, which spreads through later sums and cannot pass
    // for a measurement.
    EXPECT_TRUE(std::isnan(m.CAN_NumeriqueToAnalogique(0, 8)));
}

// ---------------------------------------------------------------- orders

struct CasOrdres {
    const char* nom;
    const char* modele;
    // In sampling order, the order of the two-digit codes in "V": inputs 0 to 3 give twice their
    // number, channel 16 gives 08 and an unused place 0F. {16, 0} therefore becomes "V08000F0F0F".
    TListeVoiesQ7 liste;
    // With the two edge settings, decides the first digit of "E": 0 without trigger, 1 external, 2
    // rising, 3 falling, 4 for either edge.
    TTypeTrig trig;
    bool indifferent, permanent;
    // pre is a percentage of n, not a number of points: 25 with n = 200 means 50 points kept
    // before the trigger.
    int n, pre;
    double seuil;
    bool montant;
    int voieTrig;
    // Period of one point in microseconds, all channels together.
    double te;
    TTypeAcquisition genre;
    // A mark such as <niv0:2.0> stands for the raw level of 2.0 V on input 0. The test replaces it
    // with three hexadecimal digits once the box's record is known.
    std::vector<std::string> ordres; // N, V, P, R, E, O as the box receives them
};

class OrdresQ7 : public BancQ7, public ::testing::WithParamInterface<CasOrdres> {};

// Raw level of a threshold in volts, from the box's record (inputs 0-3).
int Niveau(const TCalibrageQ7& r, int entree, double volts) {
    // The linear conversion solved for the raw value, rounded to the nearest step. It does not
    // clamp, so the volts given must lie within the input's range, and it knows nothing of sensor
    // slots.
    return static_cast<int>(std::nearbyint((volts - r.OffsetCan[entree]) / static_cast<double>(r.AmpliCan[entree])));
}

// Prepares an acquisition and compares the last six orders the box received, text and sequence,
// with the case. The absence of violations shows that the box also found each field well formed.
TEST_P(OrdresQ7, LesOrdresRecusSontCeuxQueLesRèglesDonnent) {
    CasOrdres c = GetParam();
    Brancher(TModeleQ7Simule::Preset(c.modele));
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    // A sensor in slot 1 with user gain 0.5 and offset 10 (coefficient set 0).
    DefinirSingleSegment(m.fSegmentC_Capteur[1], 12, 0.5f);
    // For input 5 a threshold is given in the sensor's unit and has to be taken back through these
    // two coefficients: 60 gives (60 - 10) / 0.5 = 100, the 064 inside "E3010643".
    DefinirSingleSegment(m.fSegmentC_Capteur[1], 29, 10.0f);
    const TCalibrageQ7& r = boite->Modele().Calibrage;
    for (std::string& o : c.ordres) {
        size_t p = o.find("<niv0:");
        if (p != std::string::npos) {
            // The mark's opening is six characters long, and stod stops by itself at ">".
            double v = std::stod(o.substr(p + 6));
            o = o.substr(0, p) + Hex(Niveau(r, 0, v), 3) + o.substr(o.find('>') + 1);
        }
        p = o.find("<niv2:");
        if (p != std::string::npos) {
            double v = std::stod(o.substr(p + 6));
            o = o.substr(0, p) + Hex(Niveau(r, 2, v), 3) + o.substr(o.find('>') + 1);
        }
    }
    // Drops the orders of the presence check, so that what follows comes from the preparation.
    boite->EffacerCommandes();
    EXPECT_TRUE(m.PreparerAcquisition(c.liste, c.trig, c.indifferent, c.permanent, c.n, c.pre, c.seuil, c.montant,
                                      c.voieTrig, c.te));
    EXPECT_EQ(m.fTypeAcquisition, c.genre);
    EXPECT_EQ(SixDerniers(boite->Commandes()), c.ordres);
    EXPECT_TRUE(boite->Violations().empty());
}

// How "P" and "R" share the period depends on the kind. HightFast puts nanoseconds in "P": 0.2 µs
// is 200, 00C8. Slow puts (20000 - 1000) / 1000 = 19 there, 0013. In the Fast cases "P" stays at
// FF38 and "R" carries te / 10 - 1: 500 µs gives 49, 31 in hexadecimal, and 100 µs gives 09. "O"
// holds the points before the trigger plus a small margin, 50 + 1 + 1 = 52 or 0034 in the Slow
// case.
INSTANTIATE_TEST_SUITE_P(
    Genres, OrdresQ7,
    ::testing::Values(
        // 5 µs on two inputs: 2.5 µs a channel, HightFast, timing 5000 ns.
        CasOrdres{"HightFast_sans", "Q7+2MHz", Liste({0, 1}), TT_Aucun, false, false, 1000, 0, 0, true, -1, 5.0,
                  TA_HightFast, {"N03E8", "V00020F0F0F", "P1388", "R00", "E0000000", "O0000"}},
        // 500 µs on one input, threshold rising on input 0 at 2 V, 10 % before: r = 100 + 1 + 1.
        CasOrdres{"Fast_montant", "Q7-", Liste({0}), TT_Seuil, false, false, 1000, 10, 2.0, true, 0, 500.0,
                  TA_Fast, {"N03E8", "V000F0F0F0F", "PFF38", "R31", "E201<niv0:2.0>0", "O0066"}},
        // A sensor (input 5) sampled: Medium; falling edge with a positive gain: "3", digit 3.
        CasOrdres{"Medium_descendant_capteur", "Q7-", Liste({5}), TT_Seuil, false, false, 200, 25, 60.0, false, 5,
                  500.0, TA_Medium, {"N00C8", "V2F0F0F0F0F", "P0014", "R00", "E3010643", "O0034"}},
        // Either edge on input 2, Slow.
        CasOrdres{"Slow_indifferent", "Q7-", Liste({0, 2}), TT_Seuil, true, false, 100, 50, 1.0, true, 2, 20000.0,
                  TA_Slow, {"N0064", "V00040F0F0F", "P0013", "R00", "E401<niv2:1.0>4", "O0034"}},
        // Permanent with the external trigger.
        CasOrdres{"Continue_externe", "Q7-", Liste({0, 1}), TT_Externe, false, true, 100, 0, 0, true, -1, 1000.0,
                  TA_Continue, {"N0064", "V00020F0F0F", "P0000", "R00", "E1020000", "O0001"}},
        // Output first (channel 16), then input 0; falling edge on input 0.
        CasOrdres{"Fast_sortie_descendant", "Q7-", Liste({16, 0}), TT_Seuil, false, false, 500, 75, -1.0, false, 0,
                  100.0, TA_Fast, {"N01F4", "V08000F0F0F", "PFF38", "R09", "E301<niv0:-1.0>0", "O0178"}},
        // One input at the lowest period of a Q7+6MHz box.
        CasOrdres{"HightFast_6MHz", "Q7+6MHz", Liste({3}), TT_Aucun, false, false, 16000, 0, 0, true, -1, 0.2,
                  TA_HightFast, {"N3E80", "V060F0F0F0F", "P00C8", "R00", "E0000000", "O0000"}},
        // Fast with the external trigger on inputs 1 and 3 (the low bits of the first code).
        CasOrdres{"Fast_externe", "Q7-", Liste({1, 3}), TT_Externe, false, false, 1000, 0, 0, true, -1, 200.0,
                  TA_Fast, {"N03E8", "V02060F0F0F", "PFF38", "R13", "E1020002", "O0001"}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(MoteurQ7, LesOrdresSontTousRenvoyesEtMemorises) {
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    auto l = Liste({0});
    ASSERT_TRUE(m.PreparerAcquisition(l, TT_Aucun, false, false, 100, 0, 0, true, -1, 20000));
    boite->EffacerCommandes();
    // The same settings a second time: all six orders must leave again, since the engine does not
    // skip those whose value has not changed.
    ASSERT_TRUE(m.PreparerAcquisition(l, TT_Aucun, false, false, 100, 0, 0, true, -1, 20000));
    EXPECT_EQ(boite->Commandes().size(), 6u);
    EXPECT_EQ(m.MemorisationDesOrdres->ListeCommande, (std::vector<std::string>{"N", "V", "P", "R", "E", "O"}));
    // The memory keeps the value without its letter: (20000 - 1000) / 1000 = 19, 0013 in
    // hexadecimal.
    EXPECT_EQ(m.MemorisationDesOrdres->Valeur('P'), "0013");
    m.RAZ();
    EXPECT_TRUE(m.MemorisationDesOrdres->ListeCommande.empty());
}

TEST_F(MoteurQ7, UnChampTropLargeEstSignaleParLeBoitier) {
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    // 70 s a point, Slow: (70e6 - 1000) / 1000 = 69999 needs five digits. The preparation refuses it;
    // the orders built anyway show the box's refusal.
    boite->EffacerCommandes();
    // The refusal comes before anything is sent, as the empty command list shows. Four digits end
    // at FFFF, so the longest Slow period is 65535 x 1000 + 1000 µs, about 65.5 s.
    EXPECT_THROW(m.PreparerAcquisition(Liste({0}), TT_Aucun, false, false, 10, 0, 0, true, -1, 70e6), EOleSysError);
    EXPECT_TRUE(boite->Commandes().empty());
    // Building the register directly skips the check made by the preparation. The timing then
    // keeps its fifth digit, and sending the orders returns false.
    m.ConstruireRegistre(Liste({0}), TT_Aucun, false, false, 10, 0, 0, true, -1, 70e6);
    EXPECT_FALSE(m.MemorisationDesOrdres->ExecuteLesOrdres(m.fRegistreQ7));
    EXPECT_EQ(m.fRegistreQ7.CommandeTiming, "1116F");
    ASSERT_FALSE(boite->Violations().empty());
    EXPECT_NE(boite->Violations()[0].find("champ trop long"), std::string::npos);
}

struct CasDuree {
    const char* modele;
    TListeVoiesQ7 liste;
    double minimum;
};

class DureeMinimaleQ7 : public BancQ7, public ::testing::WithParamInterface<CasDuree> {};

TEST_P(DureeMinimaleQ7, ParModeleEtListe) {
    const CasDuree c = GetParam();
    // The type is written straight into the link's state, without a presence check: the result
    // depends on this text and on the list alone.
    EtatLiaisonQ7().TypeCarteQ7 = c.modele;
    TMoteurKaltoQ7 m;
    EXPECT_DOUBLE_EQ(m.LireDureeMinimale(c.liste), c.minimum);
}

// One sensor input among the channels raises the minimum to 100 µs, whatever the model. On "Q7-"
// and "Q7B" the rest is 10 µs a channel with the output counted, so {0, 1, 16} gives 30. An empty
// list counts as one channel. On the "Q7+" models a fourth input doubles the figure of three where
// that is 0.5.
INSTANTIATE_TEST_SUITE_P(
    Modeles, DureeMinimaleQ7,
    ::testing::Values(CasDuree{"Q7+6MHz", Liste({0}), 0.167}, CasDuree{"Q7+6MHz", Liste({0, 1}), 0.5},
                      CasDuree{"Q7+6MHz", Liste({0, 1, 2}), 0.5}, CasDuree{"Q7+6MHz", Liste({0, 1, 2, 3}), 1.0},
                      CasDuree{"Q7+6MHz", Liste({0, 1, 2, 3, 16}), 0.167},
                      CasDuree{"Q7+6MHz", Liste({0, 4}), 100}, CasDuree{"Q7+500kHz", Liste({0, 1, 2, 3}), 2.0},
                      CasDuree{"Q7+500kHz", Liste({7}), 100}, CasDuree{"Q7+2MHz", Liste({0}), 0.5},
                      CasDuree{"Q7+2MHz", Liste({0, 1, 2}), 0.5}, CasDuree{"Q7+2MHz", Liste({0, 1, 2, 3}), 1.0},
                      CasDuree{"Q7-", Liste({0}), 10}, CasDuree{"Q7-", Liste({0, 1, 16}), 30},
                      CasDuree{"Q7-", Liste({}), 10}, CasDuree{"Q7B", Liste({0, 1, 2, 3}), 40},
                      CasDuree{"---", Liste({6}), 100}));

TEST_F(MoteurQ7, AcquisitionTropRapide) {
    struct Cas {
        const char* modele;
        TListeVoiesQ7 liste;
        double te;
        const char* texte;
    };
    // The minimum is shown without decimals, which turns 0.167 into "0 µs". A NaN period must be
    // refused too: it compares false with any number, so a plain "te < minimum" would let it
    // through.
    for (Cas c : {Cas{"Q7+6MHz", Liste({0}), 0.1, "Acquisition trop rapide. Te minimum de 0 µs"},
                  Cas{"Q7-", Liste({0, 1}), 15, "Acquisition trop rapide. Te minimum de 20 µs"},
                  Cas{"Q7-", Liste({0}), std::nan(""), "Acquisition trop rapide. Te minimum de 10 µs"},
                  Cas{"Q7+2MHz", Liste({5}), 99, "Acquisition trop rapide. Te minimum de 100 µs"}}) {
        SCOPED_TRACE(c.texte);
        Brancher(TModeleQ7Simule::Preset(c.modele));
        EtatMoteurQ7() = TEtatMoteurQ7{};
        TMoteurKaltoQ7 m;
        ASSERT_TRUE(m.SystemePresentEx(false));
        boite->EffacerCommandes();
        try {
            m.PreparerAcquisition(c.liste, TT_Aucun, false, false, 100, 0, 0, true, -1, c.te);
            ADD_FAILURE() << "pas d'erreur";
        } catch (const EOleSysError& e) {
            EXPECT_STREQ(e.what(), c.texte);
            EXPECT_EQ(e.ErrorCode, CODE_INFORMATION);
        }
        // The check comes before the orders, so a refused period leaves the box's settings as they
        // were.
        EXPECT_TRUE(boite->Commandes().empty());
    }
}

TEST_F(MoteurQ7, DureeTeMinParModele) {
    TMoteurKaltoQ7 m;
    struct Cas {
        const char* modele;
        int voies, sorties;
        double te;
    };
    // Here the number of inputs and the number of outputs are given apart, in place of a list.
    // With an output, the cases come to 10 µs a channel whatever the model, outputs included: 2 +
    // 1 gives 30 and 3 + 1 gives 40. Without one, the model's own figures apply.
    for (Cas c : {Cas{"Q7+6MHz", 1, 0, 0.167}, Cas{"Q7+6MHz", 2, 1, 30}, Cas{"Q7+6MHz", 4, 0, 1.0},
                  Cas{"Q7+6MHz", 2, 0, 0.5}, Cas{"Q7+500kHz", 3, 0, 2.0}, Cas{"Q7+500kHz", 1, 1, 20},
                  Cas{"Q7+2MHz", 4, 0, 1.0}, Cas{"Q7+2MHz", 3, 0, 0.5}, Cas{"Q7+2MHz", 1, 1, 20},
                  Cas{"Q7-", 3, 1, 40}}) {
        EtatLiaisonQ7().TypeCarteQ7 = c.modele;
        EXPECT_DOUBLE_EQ(m.DureeTeMin(c.voies, c.sorties), c.te) << c.modele << " " << c.voies << "+" << c.sorties;
    }
}

// ---------------------------------------------------------------- runs

TEST_F(MoteurQ7, AcquisitionRapideLueEtConvertie) {
    boite->Sources[0] = TSourceSignal::FaitContinu(2.5);
    boite->Sources[1] = TSourceSignal::FaitRampe(8.0, 1000.0);
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    const int n = 50;
    ASSERT_TRUE(m.PreparerAcquisition(Liste({0, 1}), TT_Aucun, false, false, n, 0, 0, true, -1, 5.0));
    ASSERT_EQ(m.fTypeAcquisition, TA_HightFast);
    // Empties what is left of earlier exchanges, so that the ":" awaited below is the one that
    // opens this run.
    m.fQ7->Vider();
    ASSERT_TRUE(m.Start()); // nothing is sent for this kind
    // In this kind of run the caller sends "C" itself, then waits for the ":" that comes before
    // the samples.
    m.fQ7->EcritureAvecSynchronisation("C", Q7_ATTENTE);
    ASSERT_TRUE(m.fQ7->Synchronisation(":", Q7_ATTENTE));
    std::vector<double> ea0, ea1;
    // The words come point by point in the order of the list, so even ranks are input 0 and odd
    // ranks input 1: 100 words for 50 points.
    for (int i = 0; i < 2 * n; ++i) {
        uint16_t w = 0;
        // The count of empty reads turns a stream that stays silent into a failed test and not an
        // endless loop.
        int essais = 0;
        while (!m.fQ7->LireUnWord(w)) ASSERT_LT(++essais, 1000);
        (i % 2 ? ea1 : ea0).push_back(m.CAN_NumeriqueToAnalogique(w, i % 2));
    }
    EXPECT_TRUE(m.SynchronisationFinAcquisition());
    for (double v : ea0) EXPECT_NEAR(v, 2.5, m.AmpliCAN(0));
    // The ramp climbs by 8 V x 2 x 1000 Hz x 5 µs = 80 mV a point.
    for (int i = 1; i < n; ++i)
        if (ea1[i] > ea1[i - 1]) {
            // Two steps of tolerance, since both neighbours carry their own rounding. Pairs where
            // the ramp falls back to its start are left out by the condition.
            EXPECT_NEAR(ea1[i] - ea1[i - 1], 0.08, 2 * m.AmpliCAN(1));
        }
    m.StopperAcquisition();
    EXPECT_FALSE(m.fAcquisitionEnCours);
}

TEST_F(MoteurQ7, SortieChargeeEtBoucleeSurUneEntree) {
    // EA0 reads the output directly; the output is sampled first (channel 16), as the main window
    // orders it.
    boite->Sources[0] = TSourceSignal::FaitSortie(1.0);
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    const int n = 20;
    std::vector<double> signal(n);
    // From -2.0 V to 1.8 V in steps of 0.2 V, far more than the tolerance used below, so a sample
    // shifted by one point would be seen.
    for (int i = 0; i < n; ++i) signal[i] = -2.0 + 0.2 * i;
    ASSERT_TRUE(m.PreparerAcquisition(Liste({16, 0}), TT_Aucun, false, false, n, 0, 0, true, -1, 20000));
    ASSERT_EQ(m.fTypeAcquisition, TA_Slow);
    // The table is loaded after the preparation and before Start. Its length matches the number of
    // points prepared.
    ASSERT_TRUE(m.ChargeDac(signal.data(), n));
    // The box took exactly 2 x N bytes.
    EXPECT_EQ(boite->EchantillonsSortie().size(), static_cast<size_t>(n));
    EXPECT_TRUE(boite->Violations().empty());
    bool ok = false;
    std::string r;
    // Turns off the alternating measurement of the conductimeter before the timed run, and waits
    // for the box's answer so that it does not end up among the samples.
    m.fQ7->SynchoAvecReponse(ok, "L000000000", r, Q7_ATTENTE, -1);
    ASSERT_TRUE(ok);
    m.fQ7->Vider();
    ASSERT_TRUE(m.Start());
    ASSERT_TRUE(m.fQ7->Synchronisation(":", Q7_ATTENTE));
    for (int i = 0; i < n; ++i) {
        uint16_t sortie = 0, entree = 0;
        int essais = 0;
        while (!m.fQ7->LireUnWord(sortie)) ASSERT_LT(++essais, 100000);
        while (!m.fQ7->LireUnWord(entree)) ASSERT_LT(++essais, 100000);
        // The output's word is the raw value sent to the converter, so it must match exactly. The
        // input measures the resulting voltage and may be off by one output step plus one input
        // step.
        EXPECT_EQ(sortie, m.DAC_AnalogiqueToNumerique(signal[i])) << i;
        EXPECT_NEAR(m.CAN_NumeriqueToAnalogique(entree, 0), signal[i], 1.0 / m.AmpliDAC() + m.AmpliCAN(0)) << i;
    }
    EXPECT_TRUE(m.SynchronisationFinAcquisition());
}

TEST_F(MoteurQ7, ArretDUneAcquisitionPermanente) {
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    ASSERT_TRUE(m.PreparerAcquisition(Liste({0}), TT_Aucun, false, true, 100, 0, 0, true, -1, 1000));
    ASSERT_TRUE(m.Start());
    ASSERT_TRUE(m.fQ7->Synchronisation(":", Q7_ATTENTE));
    horloge.Avancer(50000);
    // Checked before the stop, so that the false that follows it is known to come from
    // StopperAcquisition and not from a run already ended.
    EXPECT_TRUE(boite->AcquisitionEnCours());
    m.StopperAcquisition();
    EXPECT_FALSE(boite->AcquisitionEnCours());
    // Nothing more comes after the stop and the purge.
    horloge.Avancer(50000);
    uint16_t w = 0;
    EXPECT_FALSE(m.fQ7->LireUnWord(w));
    // Stopping must not cost the link: the box still answers after the purge.
    EXPECT_TRUE(m.fQ7->Present());
}

TEST_F(MoteurQ7, PointAPoint) {
    boite->Sources[1] = TSourceSignal::FaitContinu(-3.0);
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    ASSERT_TRUE(m.PreparerAcquisition(Liste({1}), TT_Aucun, false, true, 100, 0, 0, true, -1, 1000));
    // Point by point, words are read right after the start, with no ":" to wait for as in a timed
    // run.
    ASSERT_TRUE(m.StartPointApoint());
    EXPECT_TRUE(m.fAcquisitionEnCours);
    uint16_t w = 0;
    int essais = 0;
    while (!m.fQ7->LireUnWord(w)) ASSERT_LT(++essais, 100000);
    EXPECT_NEAR(m.CAN_NumeriqueToAnalogique(w, 1), -3.0, m.AmpliCAN(1));
    m.StopperAcquisition();
}

TEST_F(MoteurQ7, CommandesDeService) {
    boite->Sources[2] = TSourceSignal::FaitContinu(4.0);
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    EXPECT_TRUE(m.EtatRAM());
    EXPECT_FALSE(m.AlimSurcharge());
    EXPECT_FALSE(m.EtatSynchro());
    // ValeurVoie takes the box's channel code and not the input number: as in the "V" order, code
    // 4 is input 2.
    EXPECT_EQ(m.ValeurVoie(4), boite->BrutEntree(2, 4.0));
    m.ValeurDAC(0x123);
    EXPECT_EQ(boite->ValeurDAC(), 0x123);
    m.ReglageZeroDAc(0x10);
    // The order's own digit 1, followed by the value in four hexadecimal digits, 0010.
    EXPECT_EQ(boite->Commandes().back(), "10010");
    m.ModeVeille();
    EXPECT_TRUE(boite->Endormi());
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::ReponseAbsente;
    // Aims the fault at the answers to "A", the order of a single reading.
    f.Octet = 'A';
    boite->ProgrammerFaute(f);
    EXPECT_THROW(m.ValeurVoie(0), EOleSysError);
    boite->Debrancher();
    // Without a box the state query answers false, where a reading throws.
    EXPECT_FALSE(m.EtatRAM());
}

// A single reading whose answer lost its word, got it twice or got a foreign word before it, or that
// the box does not answer, is refused with a message, never taken as a value; the reading after it,
// the fault gone, gives the input's value again. A fault from the second reading leaves the first.
TEST_F(MoteurQ7, LectureUniqueFauteeRefusee) {
    struct Cas {
        TGenreFauteQ7 genre;
        const char* message;
    };
    const Cas cas[] = {
        {TGenreFauteQ7::MotPerdu, "Réponse incorrecte du boîtier"},
        {TGenreFauteQ7::MotDouble, "Réponse incorrecte du boîtier"},
        {TGenreFauteQ7::MotEtranger, "Réponse incorrecte du boîtier"},
        {TGenreFauteQ7::FluxInterrompu, "ne répond pas"},
    };
    boite->Sources[0] = TSourceSignal::FaitContinu(1.0);
    TMoteurKaltoQ7 m;
    ASSERT_TRUE(m.SystemePresentEx(false));
    // The reference is the box's own raw value for 1.0 V, so later readings are compared exactly,
    // without a tolerance.
    const int bon = boite->BrutEntree(0, 1.0);
    for (const Cas& c : cas)
        for (int point : {0, 1}) {
            SCOPED_TRACE(std::string(NomFauteQ7(c.genre)) + " dès la lecture " + std::to_string(point));
            TFauteQ7 f;
            f.Genre = c.genre;
            f.Octet = 'A';
            f.Points = point;
            // -1 keeps the fault active until it is cleared, which lets both readings below meet
            // it.
            f.Nombre = -1;
            boite->ProgrammerFaute(f);
            if (point == 1) {
                EXPECT_EQ(m.ValeurVoie(0), bon);
            }
            // Two readings in a row: the second must be refused for its own bad answer, whatever
            // the first one left behind.
            for (int k = 0; k < 2; ++k) {
                try {
                    const int v = m.ValeurVoie(0);
                    ADD_FAILURE() << "valeur lue " << v;
                } catch (const EOleSysError& e) {
                    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                }
            }
            boite->EffacerFautes(c.genre);
            // Read twice, because a byte left from a refused answer could spoil either of the
            // readings that come after it.
            EXPECT_EQ(m.ValeurVoie(0), bon);
            EXPECT_EQ(m.ValeurVoie(0), bon);
        }
    // Aimed at the readings, the stream's faults leave a timed run's samples alone.
    TFauteQ7 f;
    f.Genre = TGenreFauteQ7::MotPerdu;
    f.Octet = 'A';
    f.Nombre = -1;
    boite->ProgrammerFaute(f);
    ASSERT_TRUE(m.PreparerAcquisition(Liste({0}), TT_Aucun, false, false, 20, 0, 0, true, -1, 1000));
    ASSERT_TRUE(m.Start());
    ASSERT_TRUE(m.fQ7->Synchronisation(":", Q7_ATTENTE));
    // The signal is constant, so a lost word would not change any value; it would leave the run
    // one word short and exhaust the tries.
    for (int i = 0; i < 20; ++i) {
        uint16_t w = 0;
        int essais = 0;
        while (!m.fQ7->LireUnWord(w)) ASSERT_LT(++essais, 100000) << i;
        EXPECT_NEAR(m.CAN_NumeriqueToAnalogique(w, 0), 1.0, m.AmpliCAN(0)) << i;
    }
    m.StopperAcquisition();
    boite->EffacerFautes();
}

// A box that stops sending samples, or never triggers: the reads wait until the stop test ends
// them (here the acquisition deadline), never forever.
TEST_F(MoteurQ7, UnFluxQuiSArreteFinitSurLeTestDArret) {
    struct Cas {
        const char* nom;
        bool declenchement;
    };
    for (Cas c : {Cas{"flux interrompu", false}, Cas{"jamais déclenché", true}}) {
        SCOPED_TRACE(c.nom);
        boite->Sources[0] = TSourceSignal::FaitContinu(1.0);
        TMoteurKaltoQ7 m;
        ASSERT_TRUE(m.SystemePresentEx(false));
        if (!c.declenchement) {
            TFauteQ7 f;
            f.Genre = TGenreFauteQ7::FluxInterrompu;
            // The stream stops after 30 of the 100 points asked for.
            f.Points = 30;
            boite->ProgrammerFaute(f);
        }
        // A threshold of 5 V on a constant 1 V is never crossed.
        ASSERT_TRUE(m.PreparerAcquisition(Liste({0}), c.declenchement ? TT_Seuil : TT_Aucun, false, false, 100, 0,
                                          5.0, true, 0, 2000));
        ASSERT_TRUE(m.Start());
        // The result is not asserted, since this wait also serves the run that never triggers.
        m.fQ7->Synchronisation(":", Q7_ATTENTE);
        // In milliseconds. 100 points of 2 ms last 200 ms, so this deadline cannot cut short a run
        // that goes normally.
        Echeance(5000);
        int mots = 0;
        bool arrete = false;
        while (mots < 100) {
            uint16_t w = 0;
            // The word is tried first and the stop test asked when none has come, so samples
            // already received are counted before the wait is given up.
            if (m.fQ7->LireUnWord(w)) {
                ++mots;
                continue;
            }
            if (ArretDemande(false)) {
                arrete = true;
                break;
            }
        }
        EXPECT_TRUE(arrete);
        // Exactly the words sent before the cut: none is made up to complete the run and none is
        // lost.
        EXPECT_EQ(mots, c.declenchement ? 0 : 30);
        // The usual deadline is put back before the stop, whose exchanges with the box would
        // otherwise run under one already passed.
        Echeance(kEcheanceMs);
        m.StopperAcquisition();
        EXPECT_TRUE(m.fQ7->Present());
    }
}
