// The PCI card engine over the simulated card: reading words one by one, direct access, the
// point-by-point and fast acquisitions, the start notice, the start and stop register order.
#include "pci_banc.h"

#include <cmath>

namespace {

class MoteurPCI : public BancPCI {
protected:
    void SetUp() override {
        BancPCI::SetUp();
        Creer();
        ASSERT_TRUE(Present());
    }
    // The 12-bit code expected for a voltage on a symmetric range: 2.5 V on ±10 is 12.5 / 20 *
    // 4095 = 2559.4, hence 2559. The limit must match the input's active range.
    static int32_t Brut(double volts, double limite = 10) {
        return static_cast<int32_t>(std::nearbyint((volts + limite) / (2 * limite) * 4095));
    }
    // Prepares a run with no trigger and no permanent mode, and leaves the start to the test.
    void Preparer(std::initializer_list<int32_t> voies, int32_t points, double te, int32_t moy = 1) {
        TOrdreVoie ordre(carte.Get());
        for (int32_t v : voies)
            ordre.Ajoute(v);
        TDeclanchement d;
        d.Entree = -1;
        Moteur().PreparerAcquisition(points, moy, te, false, ordre, d, false, false, false);
    }
};

TEST_F(MoteurPCI, LireUnPointDiviseParLaMoyenne) {
    Preparer({0}, 10, 100, 4);
    TMoteurKaltoPCI& m = Moteur();
    bool ok = false;
    // RAZ touches nothing.
    m.PtrTabCan[1] = 3200 | 0x100000;
    EXPECT_EQ(m.LireUnPoint(ok, true, false), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m.PtrTabCan[1], 3200u | 0x100000);
    // Words received by hand: the fourfold sum of 800.
    m.InitLectureDesPoints();
    // Fills the slots from the read index on, the FIFO depth and two more, so that LireUnPoint
    // finds received words without a running card.
    for (int32_t k = 0; k < m.CalculateurParametreAcquisition.FTailleFifoCan + 2; ++k)
        m.PtrTabCan[m.IndexCan + k] = 3200 | 0x100000;
    // The buffer holds the sum of the averaged conversions, so the reading is 3200 / 4 = 800.
    EXPECT_EQ(m.LireUnPoint(ok, false, false), 800);
    EXPECT_TRUE(ok);
    // The slot just read is set back to 2048 without the 0x100000 bit, so it no longer looks like
    // a received word.
    EXPECT_EQ(m.PtrTabCan[m.IndexCan - 1], 2048u);

    // From the card itself.
    sim->Signaux[0] = TSourceSignal::FaitContinu(2.5);
    // The same path with real conversions: the simulated card now fills the buffer, and the sum
    // divided by 4 must give the code of 2.5 V again.
    Preparer({0}, 10, 100, 4);
    m.LancerAcquisition();
    m.LireUnPoint(ok, true, false);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(m.LireUnPoint(ok, false, false), Brut(2.5));
        EXPECT_TRUE(ok);
    }
}

TEST_F(MoteurPCI, AccesDirectSurLesHuitEntrees) {
    for (int32_t i = 0; i < 8; ++i)
        sim->Signaux[static_cast<size_t>(i)] = TSourceSignal::FaitContinu(i - 3.5);
    // Direct access starts with the first reading of a single input, not with the creation of the
    // card.
    EXPECT_FALSE(Moteur().AccesDirect);
    EXPECT_EQ(Moteur().ValeurVoie(3), Brut(-0.5));
    EXPECT_TRUE(Moteur().AccesDirect);
    // One reading makes the card scan all eight inputs, one hexadecimal digit each, so later
    // readings of other inputs need no new start.
    EXPECT_EQ(Dernier(REG_PCI_ORDRE_VOIES), 0x76543210u);
    EXPECT_TRUE(Moteur().CalculateurParametreAcquisition.FModePermanentParCarte);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Moteur().ValeurVoie(i), Brut(i - 3.5)) << i;
    // Values follow the inputs while direct access runs.
    sim->Signaux[6] = TSourceSignal::FaitContinu(-7);
    EXPECT_EQ(Moteur().ValeurVoie(6), Brut(-7));
    int32_t brut = 0;
    OleCheck(Entree(6)->Get_ValeurEntier(&brut));
    EXPECT_EQ(brut, Brut(-7));
    double v = 0;
    OleCheck(Entree(6)->Get_ValeurReel(&v));
    EXPECT_NEAR(v, -7, 0.01);
    // A new range restarts direct access.
    sim->EffacerEcritures();
    OleCheck(Entree(6)->Set_IndexCalibreActif(0));
    // Input 6 already had range 0, so setting it again must not disturb the running scan.
    EXPECT_TRUE(sim->Ecritures().empty());
    OleCheck(Entree(5)->Set_IndexCalibreActif(1));
    EXPECT_FALSE(Ecrits(REG_PCI_POINT_GAIN).empty());
    // Range 1 is ±5 V, so the same 1.5 V now reads 6.5 / 10 * 4095, rounded to 2662.
    EXPECT_EQ(Moteur().ValeurVoie(5), Brut(1.5, 5));
}

TEST_F(MoteurPCI, NotificationDeDebutUneFois) {
    ComPtr<TDocumentPCI> doc = TExceptionCOM::Create<TDocumentPCI>();
    OleCheck(carte->InitG(doc.Get(), nullptr, 0));
    Preparer({0}, 20, 100);
    TMoteurKaltoPCI& m = Moteur();
    m.LancerAcquisition();
    bool ok = false;
    // This call resets the reading and asks for the start notice, but sends nothing yet; the
    // notice goes out with the readings that follow.
    m.LireUnPoint(ok, true, true);
    EXPECT_TRUE(doc->Notifications.empty());
    for (int k = 0; k < 20; ++k)
        m.LireUnPoint(ok, false, false);
    // Twenty readings must give exactly one notice, of type 53.
    EXPECT_EQ(doc->Notifications, std::vector<int32_t>{53});
    OleCheck(carte->CleanBeforeNil());
}

TEST_F(MoteurPCI, OrdreDesRegistresAuDepartEtALArret) {
    Preparer({0, 1}, 20, 100);
    sim->EffacerEcritures();
    Moteur().LancerAcquisition();
    std::vector<uint32_t> offsets;
    for (const auto& [o, v] : sim->Ecritures())
        offsets.push_back(o);
    // The start first writes the control register twice, then gives each DMA channel its address
    // before its descriptor. The trigger register follows, and the word with the start bit comes
    // last, so the card never runs on half-written settings.
    EXPECT_EQ(offsets,
              (std::vector<uint32_t>{REG_PCI_CONTROLE, REG_PCI_CONTROLE, REG_PCI_TAR_DAC, REG_PCI_DCR_DAC,
                                     REG_PCI_TAR_CAN, REG_PCI_DCR_CAN, REG_PCI_SYNCHRO, REG_PCI_CONTROLE,
                                     REG_PCI_SYNCHRO, REG_PCI_CONTROLE}));
    EXPECT_TRUE(sim->Ecritures()[7].second & 1u << 31);
    EXPECT_TRUE(sim->Ecritures()[9].second & 1u);
    EXPECT_TRUE(sim->EnMarche());
    EXPECT_TRUE(Moteur().AcquisitionEnCours);
    sim->EffacerEcritures();
    Moteur().StopperAcquisition();
    // Stopping takes two control writes: bit 31 goes down, then up again.
    ASSERT_EQ(sim->Ecritures().size(), 2u);
    EXPECT_FALSE(sim->Ecritures()[0].second & 1u << 31);
    EXPECT_TRUE(sim->Ecritures()[1].second & 1u << 31);
    EXPECT_FALSE(sim->EnMarche());
    EXPECT_FALSE(Moteur().AcquisitionEnCours);
}

TEST_F(MoteurPCI, PointAPointEtLecturesUniques) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(1);
    sim->Signaux[2] = TSourceSignal::FaitContinu(-4);
    Regler({0, 2}, 10, 100);
    OleCheck(acq->StartPointAPoint());
    EXPECT_TRUE(Moteur().AccesDirectXY);
    // Point by point the card keeps its own period of 20000 µs (20000 * 8 - 1), whatever period
    // was set; here it was 100 µs.
    EXPECT_EQ(Dernier(REG_PCI_BASE_TEMPS), 159999u);
    EXPECT_EQ(Dernier(REG_PCI_SYNCHRO), 0u);
    std::string t;
    OleCheck(acq->Acquerir1PointEntier(&t));
    // One line of text holds a value for each channel, in order and separated by a carriage
    // return: 2252 for 1 V and 1228 for -4 V.
    EXPECT_EQ(t, std::to_string(Brut(1)) + "\r" + std::to_string(Brut(-4)));
    OleCheck(acq->Acquerir1PointReel(&t));
    const size_t cr = t.find('\r');
    ASSERT_NE(cr, std::string::npos);
    EXPECT_NEAR(std::stod(t.substr(0, cr)), 1, 0.01);
    EXPECT_NEAR(std::stod(t.substr(cr + 1)), -4, 0.01);
    // Sens 1: the point-by-point acquisition waits for the external signal.
    TDeclanchement d;
    d.Sens = 1;
    OleCheck(acq->Set_Declanchement(d));
    OleCheck(acq->StartPointAPoint());
    EXPECT_EQ(Dernier(REG_PCI_SYNCHRO), 1u << 29);
}

TEST_F(MoteurPCI, ModeRapideEtCompteGouttes) {
    // Code 9 marks input 1 as a drop counter, so fast mode returns a count for it instead of a
    // voltage.
    sim->CodesCapteurs[1] = 9;
    sim->Signaux[1] = TSourceSignal::FaitCarre(10, 50);
    sim->Signaux[0] = TSourceSignal::FaitContinu(3);
    Regler({0, 1}, 100, 1000);
    OleCheck(acq->Set_ModePermanent(WB_TRUE));
    OleCheck(acq->PreparerModeFast());
    EXPECT_FALSE(acq->GLAv[0]);
    EXPECT_TRUE(acq->GLAv[1]);
    // The counter starts at -1 because the first level seen counts as a change; the first reading
    // therefore gives 0.
    EXPECT_EQ(acq->Cpt_GLAv[1], -1);
    OleCheck(acq->StartModeFast());
    TTab8Double v;
    int32_t n = 0;
    std::vector<double> comptes;
    for (int k = 0; k < 60; ++k) {
        OleCheck(acq->Acquerir1PointFast(&v, &n));
        EXPECT_EQ(n, 2);
        EXPECT_NEAR(v.Valeurs[0], 3, 0.01);
        comptes.push_back(v.Valeurs[1]);
    }
    // From 0 at the first reading, one count per change of level: 100 changes a second at 1 ms.
    EXPECT_EQ(comptes.front(), 0);
    // Sixty readings at 1 ms cover 60 ms, in which the 50 Hz square wave changes level about 6
    // times; one more or less depends on where the first reading falls.
    EXPECT_GE(comptes.back(), 5);
    EXPECT_LE(comptes.back(), 7);
    for (size_t k = 1; k < comptes.size(); ++k)
        EXPECT_LE(comptes[k] - comptes[k - 1], 1);
}

TEST_F(MoteurPCI, LectureRapideInterrompueParEchap) {
    // A level never reached: the wait goes on until Escape, which is a user stop, never a reading.
    TDeclanchement d;
    d.Entree = 0;
    d.Sens = 1;
    d.Niveau = 5;
    Regler({0}, 100, 1000);
    OleCheck(acq->Set_Declanchement(d));
    OleCheck(acq->Set_ModePermanent(WB_TRUE));
    OleCheck(acq->PreparerModeFast());
    OleCheck(acq->StartModeFast());
    // The key is already down when the reading begins, so the wait ends through Escape and not
    // through the fixture's deadline.
    gEchapEnfonce = true;
    PiroxSetEscapeHook(EchapTest);
    TTab8Double v;
    v.Valeurs[0] = 42;
    int32_t n = 0;
    EXPECT_EQ(acq->Acquerir1PointFast(&v, &n), CODE_ARRET);
    // No word reached the buffer, which shows that the card was still waiting for its trigger when
    // the reading gave up.
    EXPECT_EQ(sim->MotsEcrits(), 0);
}
} // namespace
