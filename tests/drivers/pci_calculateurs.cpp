// From acquisition settings to the card's parameters and registers: the pipeline's index table, the
// shortest periods, and the register values of hand-computed runs as the simulated card saw them.
#include "pci_banc.h"

namespace {

// The card's index table with n = 3 inputs where a value depends on it.
TEST(CalculateurIndexPCI, TableDuPipeline) {
    // One row of the index table. The flags v, m, s and o stand for several channels, averaging, a
    // threshold trigger and an output in the list; the other fields are the values the calculator
    // must return for that combination.
    struct Ligne {
        int v, m, s, o;
        bool alternance;
        int32_t decalage, futur, fauxFin, premier, futurDecalage;
    };
    constexpr int32_t n = 3;
    // The sixteen rows run through the flags in binary order, so every combination occurs once.
    // Entries written with n grow with the channel count: for several channels and an output, the
    // first index is 2 * 3 + 1 = 7 and the future index 3 * 3 + 1 = 10.
    const Ligne table[] = {
        {0, 0, 0, 0, false, 0, 0, 0, 1, 0},     {0, 0, 0, 1, false, 0, 4, 0, 4, 0},
        {0, 0, 1, 0, false, 0, 1, 0, 1, 0},     {0, 0, 1, 1, false, 0, 1, 0, 1, 0},
        {0, 1, 0, 0, false, 0, 0, 1, 0, 0},     {0, 1, 0, 1, false, 1, 3, 1, 2, 0},
        {0, 1, 1, 0, false, 0, 0, 1, 0, 0},     {0, 1, 1, 1, false, 0, 0, 1, 0, 0},
        {1, 0, 0, 0, false, 0, 1, n - 1, 1, 0}, {1, 0, 0, 1, false, 1, 3 * n + 1, n - 1, 2 * n + 1, 2},
        {1, 0, 1, 0, false, 0, 1, n - 1, 1, 0}, {1, 0, 1, 1, false, 0, 0, 0, 1, 0},
        {1, 1, 0, 0, true, 1, n - 1, 1, 0, 2},  {1, 1, 0, 1, false, 0, 0, 0, 2 * n, 0},
        {1, 1, 1, 0, true, 1, n - 1, 1, 0, 2},  {1, 1, 1, 1, false, 0, 0, 0, 0, 0},
    };
    for (const Ligne& l : table) {
        // The flags become real arguments: three channels or one, an average of 4 or 1, and the
        // output at place 2 or -1 for no output.
        const int32_t voies = l.v ? n : 1, moy = l.m ? 4 : 1, sortie = l.o ? 2 : -1;
        const bool seuil = l.s;
        SCOPED_TRACE(testing::Message() << l.v << l.m << l.s << l.o);
        EXPECT_EQ(TCalculateurIndex::AlternanceAcquisition(sortie, -1, moy, voies, false, seuil),
                  l.alternance);
        EXPECT_EQ(TCalculateurIndex::DecalageAcquisitionPermanente(sortie, -1, moy, voies, false, seuil),
                  l.decalage);
        EXPECT_EQ(TCalculateurIndex::FuturIndexCan(sortie, -1, moy, voies, false, seuil), l.futur);
        EXPECT_EQ(TCalculateurIndex::IndexFauxEnPermanentFin(sortie, -1, moy, voies, false, seuil),
                  l.fauxFin);
        EXPECT_EQ(TCalculateurIndex::PremierIndexCan(sortie, -1, moy, voies, false, seuil), l.premier);
        EXPECT_EQ(TCalculateurIndex::FuturDecalageAcquisition(sortie, -1, moy, voies, false, seuil),
                  l.futurDecalage);
        // An output with a channel of its own is no output for the pipeline; an output alone gives 0.
        EXPECT_EQ(TCalculateurIndex::PremierIndexCan(sortie, 0, moy, voies, false, seuil),
                  TCalculateurIndex::PremierIndexCan(-1, -1, moy, voies, false, seuil));
        // The output-alone argument overrides the other settings, so these three checks expect the
        // same result for every row.
        EXPECT_EQ(TCalculateurIndex::PremierIndexCan(sortie, -1, moy, voies, true, seuil), 0);
        EXPECT_EQ(TCalculateurIndex::FuturIndexCan(sortie, -1, moy, voies, true, seuil), 0);
        EXPECT_FALSE(TCalculateurIndex::AlternanceAcquisition(sortie, -1, moy, voies, true, seuil));
    }
    // Twice the shift, unless that passes n - 1.
    EXPECT_EQ(TCalculateurIndex::FuturDecalageAcquisition(0, -1, 1, 2, false, false), 0);
    // With two channels a shift of 1 would double to 2, past the last index 1, hence 0 above; with
    // three channels 2 is still the last index and is kept.
    EXPECT_EQ(TCalculateurIndex::FuturDecalageAcquisition(0, -1, 1, 3, false, false), 2);
}

// The delay is given in nanoseconds and the result in microseconds. Each input costs the
// multiplexer delay plus 0.5 for each further averaged conversion: 8 * (3 + 3 * 0.5) = 36. With an
// output a further conversion costs 5 instead: 8 * (1 + 9 * 5) = 368.
TEST(CalculateurIndexPCI, DureeMinimale) {
    struct Cas {
        int32_t voies, sorties, moy;
        int64_t tempo;
        double attendu;
    };
    // The rows also hold the floors: 0.5 µs with no output, even for two channels when the delay
    // is 0, and 10 µs as soon as an output takes part.
    const Cas cas[] = {
        {1, 0, 1, 0, 0.5},     {1, 0, 4, 0, 2.0},     {1, 1, 1, 0, 10.0},    {0, 1, 1, 0, 10.0},
        {0, 0, 1, 0, 0.5},     {2, 0, 1, 2500, 5.0},  {2, 0, 1, 0, 0.5},     {8, 0, 1, 2500, 20.0},
        {3, 0, 3, 3000, 12.0}, {8, 0, 4, 3000, 36.0}, {2, 1, 2, 2500, 15.0}, {8, 1, 10, 1000, 368.0},
    };
    for (const Cas& c : cas)
        EXPECT_DOUBLE_EQ(LireDureeMinimalePCI(c.voies, c.sorties, c.moy, c.tempo), c.attendu)
            << c.voies << " " << c.sorties << " " << c.moy << " " << c.tempo;
}

class RegistresPCI : public BancPCI {
protected:
    // Creating the card writes registers too. Clearing the log afterwards leaves only what a
    // test's own run wrote, which the checks for empty registers rely on.
    void SetUp() override {
        BancPCI::SetUp();
        Creer();
        ASSERT_TRUE(Present());
        sim->EffacerEcritures();
    }
    // Programs the engine without starting it, so register checks made before LancerAcquisition
    // see the preparation alone. The order of voies is the order of conversion, and
    // PCI_VOIE_SORTIE may stand among the inputs.
    void Preparer(std::initializer_list<int32_t> voies, int32_t points, double te, TDeclanchement d = Aucun(),
                  bool permanent = false, bool force = false, int32_t moy = 1) {
        TOrdreVoie ordre(carte.Get());
        for (int32_t v : voies)
            ordre.Ajoute(v);
        Moteur().PreparerAcquisition(points, moy, te, false, ordre, d, permanent, force, false);
    }
    // An Entree of -1 means that no input triggers the acquisition.
    static TDeclanchement Aucun() {
        TDeclanchement d;
        d.Entree = -1;
        return d;
    }
};

// The multiplexer delay stays at 0 here. The time base counts 8 ticks per microsecond, less one:
// 100 µs gives 100 * 8 - 1 = 799.
TEST_F(RegistresPCI, DeuxEntreesTemporisationNonReglee) {
    OleCheck(Entree(1)->Set_IndexCalibreActif(2));
    Preparer({0, 1}, 1000, 100);
    const TCalculateurParametreAcquisition& c = Moteur().CalculateurParametreAcquisition;
    EXPECT_EQ(c.FNbCycleEntreDeuxVoie, 78);
    EXPECT_EQ(c.FTailleFifoCan, 2);
    EXPECT_EQ(c.FNbPointTransfert, 1003);
    EXPECT_TRUE(c.FModeContinu);
    EXPECT_EQ(Dernier(REG_PCI_BASE_TEMPS), 799u);
    // The upper half holds two bits of range per channel, the first channel highest: range 0 then
    // range 2 gives 0x2000. The lower half is the number of points to transfer.
    EXPECT_EQ(Dernier(REG_PCI_POINT_GAIN), 0x20000000u + 1003);
    EXPECT_EQ(Dernier(REG_PCI_FIFO), 0x20000u);
    // One hexadecimal digit per input, the first converted in the lowest: input 0, then input 1.
    EXPECT_EQ(Dernier(REG_PCI_ORDRE_VOIES), 0x10u);
    EXPECT_EQ(Dernier(REG_PCI_DCR_DAC), 0x1C8u);
    EXPECT_EQ(Dernier(REG_PCI_DCR_CAN), 0x278u);
    EXPECT_EQ(Dernier(REG_PCI_TAR_CAN), Moteur().DMACan->FPhysicalAddr);
    EXPECT_EQ(Dernier(REG_PCI_TAR_DAC), Moteur().DMADac->FPhysicalAddr);
    Moteur().LancerAcquisition();
    EXPECT_EQ(Dernier(REG_PCI_SYNCHRO), 0u);
    // The cycle count sits from bit 4 up: 78 is 0x4E, hence 0x4E2. The added 1 is the start bit.
    EXPECT_EQ(Dernier(REG_PCI_CONTROLE), 0x100004E2u + 1);
}

TEST_F(RegistresPCI, UneEntreeEtLaSortie) {
    Preparer({PCI_VOIE_SORTIE, 2}, 500, 1000);
    const TCalculateurParametreAcquisition& c = Moteur().CalculateurParametreAcquisition;
    EXPECT_EQ(c.FNbVoie, 2);
    EXPECT_EQ(c.FIndexSortie, 0);
    EXPECT_EQ(c.FNbCycleEntreDeuxVoie, 478);
    // The output counts as a channel, so n is 2 and the first valid index is 2 * 2 + 1 = 5, as in
    // the table's row for several channels with an output.
    EXPECT_EQ(c.PremierIndexCan(), 5);
    EXPECT_EQ(Dernier(REG_PCI_BASE_TEMPS), 7999u);
    EXPECT_EQ(Dernier(REG_PCI_POINT_GAIN), 506u);
    EXPECT_EQ(Dernier(REG_PCI_FIFO), 0x20000u);
    // The output takes no digit in the channel order; only input 2 is listed.
    EXPECT_EQ(Dernier(REG_PCI_ORDRE_VOIES), 2u);
    Moteur().LancerAcquisition();
    // The cycle count 478 is 0x1DE. Compared with a run of inputs alone, bit 29 is added for the
    // output.
    EXPECT_EQ(Dernier(REG_PCI_CONTROLE), 0x30001DE2u + 1);
}

TEST_F(RegistresPCI, DeclenchementParSeuil) {
    TDeclanchement d;
    d.Entree = 0;
    d.Sens = 1;
    d.Niveau = 2.0;
    Preparer({0}, 100, 50, d);
    EXPECT_EQ(Dernier(REG_PCI_BASE_TEMPS), 399u);
    EXPECT_EQ(Dernier(REG_PCI_POINT_GAIN), 103u);
    EXPECT_EQ(Dernier(REG_PCI_FIFO), 0x10000u);
    EXPECT_EQ(Dernier(REG_PCI_ORDRE_VOIES), 0u);
    // Drops the writes of the preparation, so the last four entries examined below come from the
    // start.
    sim->EffacerEcritures();
    Moteur().LancerAcquisition();
    // The card starts on the level: the control word first, the trigger register last.
    const auto& e = sim->Ecritures();
    ASSERT_GE(e.size(), 4u);
    const auto fin = e.end() - 4;
    EXPECT_EQ(fin[0], std::make_pair(REG_PCI_SYNCHRO, 0u));
    EXPECT_EQ(fin[1].first, REG_PCI_CONTROLE);
    EXPECT_TRUE(fin[1].second & 1u << 31);
    EXPECT_EQ(fin[2].first, REG_PCI_CONTROLE);
    EXPECT_EQ(fin[2].second & ~0x07FF0000u, 0x100004E0u);
    // On the -10/+10 range 2 V is raw 12 / 20 * 4095 = 2457 (0x999). A rising trigger puts the
    // level in the high half and 20 less, 2437 (0x985), in the low half; bit 30 marks the
    // threshold.
    EXPECT_EQ(fin[3], std::make_pair(REG_PCI_SYNCHRO, 0x49990985u));

    // Falling: low at the level, high 20 above, bit 31.
    d.Sens = -1;
    Preparer({0}, 100, 50, d);
    EXPECT_EQ(Moteur().CalculateurRegisteConfig.FRegistreSynchro,
              0x80000000u + 0x40000000u + (2477u << 16) + 2457u);
    // A rising level at raw 10: the low end stays at 1.
    d.Sens = 1;
    // The voltage whose raw value is exactly 10; 20 below it would be negative.
    d.Niveau = -10 + 10 * 20.0 / 4095;
    Preparer({0}, 100, 50, d);
    EXPECT_EQ(Moteur().CalculateurRegisteConfig.FRegistreSynchro & 0xFFFF, 1u);
    EXPECT_EQ(Moteur().CalculateurRegisteConfig.FRegistreSynchro >> 16 & 0xFFF, 10u);
    // External: bit 29 only.
    d.Sens = 2;
    // The input and level set earlier are still in d, yet none of their bits may reach the
    // register.
    Preparer({0}, 100, 50, d);
    EXPECT_EQ(Moteur().CalculateurRegisteConfig.FRegistreSynchro, 1u << 29);
}

TEST_F(RegistresPCI, SeuilSurCapteurDecroissant) {
    TEntreeFormulePCI& e = EntreeFormule(0);
    // The sensor gives -10 units per volt, so the level of -20 units converts back to 2 V.
    e.Inverse = [](double v) { return -v / 10; };
    EXPECT_TRUE(Moteur().CalculateurRegisteConfig.AmpliNegatif(0));
    EXPECT_FALSE(Moteur().CalculateurRegisteConfig.AmpliNegatif(1));
    EXPECT_FALSE(Moteur().CalculateurRegisteConfig.AmpliNegatif(PCI_VOIE_SORTIE));
    TDeclanchement d;
    d.Entree = 0;
    d.Sens = 1;
    d.Niveau = -20;
    Preparer({0}, 100, 50, d);
    // Rising quantity, falling voltage: low at the level (2 V, raw 2457), high 20 above, bit 31.
    EXPECT_EQ(Moteur().CalculateurRegisteConfig.FRegistreSynchro, 0xC0000000u + (2477u << 16) + 2457u);
}

TEST_F(RegistresPCI, ModePermanentParLaCarte) {
    Preparer({0, 1}, 10, 20000, Aucun(), true, true);
    const TCalculateurParametreAcquisition& c = Moteur().CalculateurParametreAcquisition;
    EXPECT_TRUE(c.FModePermanentParCarte);
    // The ring holds 10 points of 2 channels from index 1 on, so its bound is 1 + 20 = 21 and
    // reading resumes at 1.
    EXPECT_EQ(c.BorneAnneau(), 21);
    EXPECT_EQ(c.RetourAnneau(), 1);
    EXPECT_EQ(Dernier(REG_PCI_BASE_TEMPS), 159999u);
    EXPECT_EQ(Dernier(REG_PCI_POINT_GAIN), 11u);
    EXPECT_EQ(Dernier(REG_PCI_FIFO), 0x20000u);
    Moteur().LancerAcquisition();
    // Bit 30 makes the card repeat the acquisition by itself.
    EXPECT_EQ(Dernier(REG_PCI_CONTROLE), 0x50001DE2u + 1);
    // The card repeats by itself: a second start leaves it running untouched.
    const size_t ecritures = sim->Ecritures().size();
    Moteur().LancerAcquisition();
    EXPECT_EQ(sim->Ecritures().size(), ecritures);
    // Not forced, at 1000 µs: cancelled.
    Preparer({0, 1}, 10, 1000, Aucun(), true, false);
    EXPECT_FALSE(Moteur().CalculateurParametreAcquisition.FModePermanentParCarte);
    EXPECT_EQ(Dernier(REG_PCI_CONTROLE) & 1u << 30, 0u);
}

TEST_F(RegistresPCI, CasLimites) {
    TCalculateurParametreAcquisition c(carte.Get());
    TOrdreVoie une(carte.Get());
    une.Ajoute(0);
    // Calcul, called directly, raises a period of 0.2 µs to the 500 ns floor, and 0.5 * 8 - 1 = 3
    // ticks follow.
    c.Calcul(10, 1, 0.2, false, 0, une, Aucun(), false, false, false, false);
    EXPECT_EQ(c.FDureeEchantillion, 500);
    EXPECT_EQ(c.FBaseTemps, 3);
    Preparer({3, 0}, 10, 100);
    EXPECT_EQ(Dernier(REG_PCI_ORDRE_VOIES) & 0xFF, 0x03u);
    // Ranges: the first input in bits 14-15 of the gain word.
    OleCheck(Entree(3)->Set_IndexCalibreActif(3));
    OleCheck(Entree(0)->Set_IndexCalibreActif(1));
    Preparer({3, 0}, 10, 100);
    // Input 3 comes first with range 3 (binary 11), then input 0 with range 1 (01): 1101 at the
    // top is 0xD000.
    EXPECT_EQ(Dernier(REG_PCI_POINT_GAIN) >> 16, 0xD000u);
}

TEST_F(RegistresPCI, PeriodeTropCourteAvantToutRegistreDeTemps) {
    // Two inputs at 2.5 µs each need 5 µs, so the period of 1 µs must be refused. The delay is a
    // global value, which TearDown puts back to 0.
    TemporisationMultiplexeurPCI() = 2500;
    try {
        Preparer({0, 1}, 10, 1);
        ADD_FAILURE();
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Acquisition trop rapide. Te minimum de 5 µs ");
    }
    // The refusal has to come before these registers are touched, or the card would be left half
    // programmed.
    for (uint32_t r :
         {REG_PCI_BASE_TEMPS, REG_PCI_POINT_GAIN, REG_PCI_FIFO, REG_PCI_ORDRE_VOIES, REG_PCI_TAR_CAN})
        EXPECT_TRUE(Ecrits(r).empty()) << std::hex << r;
}
} // namespace
