// Timed runs of the PCI card on the simulated card: values and times, events by period, permanent
// averaging, the output, conductimeter and CO2 inputs, the highest frequency and automatic ranging,
// and the runs refused or ended by a fault.
#include "pci_banc.h"

#include <algorithm>
#include <cmath>

namespace {
// F12 held for so many reads of the key.
int gF12 = 0;
// Answers true for the next gF12 calls, then false. With gF12 at 1, the first poll sees the key
// down and later ones see it up.
bool F12Test() {
    if (gF12 <= 0) return false;
    --gF12;
    return true;
}
// Escape pressed once the card's clock passes an instant.
TCartePCISimulee* gSimEchap = nullptr;
uint64_t gEchapApresUs = 0;
// Compares against simulated time, so a wait of minutes costs no real time. With gSimEchap null
// the key counts as up.
bool EchapApres() {
    return gSimEchap && gSimEchap->MicroSecondes() > gEchapApresUs;
}

// Each test starts with a card already found present, so a failed run cannot be blamed on
// detection.
class AcquisitionPCI : public BancPCI {
protected:
    void SetUp() override {
        BancPCI::SetUp();
        Creer();
        ASSERT_TRUE(Present());
    }
    void TearDown() override {
        // These globals outlive the fixture. gSimEchap points into this test's simulated card and
        // must not be left for the next test.
        gF12 = 0;
        gSimEchap = nullptr;
        BancPCI::TearDown();
    }
    // Counts the journal entries that begin with the prefix; rfind from position 0 looks nowhere
    // else in the string.
    size_t Compte(const std::string& prefixe) const {
        return static_cast<size_t>(
            std::count_if(puits->Journal.begin(), puits->Journal.end(),
                          [&](const std::string& l) { return l.rfind(prefixe, 0) == 0; }));
    }
};

TEST_F(AcquisitionPCI, DeuxEntreesSuiventLesSignaux) {
    sim->Signaux[0] = TSourceSignal::FaitSinus(5, 50);
    sim->Signaux[1] = TSourceSignal::FaitCarre(3, 10);
    Regler({0, 1}, 1000, 1000);
    Lier(0, 1000);
    Lier(1, 1000);
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 1000);
    // The inputs are converted one after the other: the second comes 480 ticks of 31.25 ns later,
    // which is 15 µs, and its times must include that shift.
    const double espacement = 480 * 31.25e-9;
    int changements = 0;
    for (int32_t r = 0; r < 1000; ++r) {
        EXPECT_NEAR(X(0)[r], r * 1e-3, 1e-12);
        EXPECT_NEAR(X(1)[r], r * 1e-3 + espacement, 1e-12);
        EXPECT_LE(std::fabs(Y(0)[r]), 5.01);
        EXPECT_NEAR(std::fabs(Y(1)[r]), 3, 0.01);
        // A sine changes sign twice per period, so 50 periods give about 100 changes; the margin
        // of 2 covers the ends of the run.
        if (r > 0 && (Y(0)[r] > 0) != (Y(0)[r - 1] > 0)) ++changements;
    }
    EXPECT_NEAR(*std::max_element(&Y(0)[0], &Y(0)[0] + 1000), 5, 0.05);
    EXPECT_NEAR(*std::min_element(&Y(0)[0], &Y(0)[0] + 1000), -5, 0.05);
    // 50 periods in one second.
    EXPECT_NEAR(changements, 100, 2);
    EXPECT_EQ(puits->SansPoints(), (std::vector<std::string>{"Termine 1000"}));
    EXPECT_EQ(Compte("Point "), 1000u);
    EXPECT_FALSE(sim->EnMarche());
    EXPECT_FALSE(Moteur().AcquisitionEnCours);
}

// The period decides which events are sent. At 150 µs there are none by point, at 500 µs there are
// points but no marker, at 20 ms both. Escape leaves the 5 points whole at 150 and 500 µs and is
// reported through arretUser; at 1000 µs it ends the run after 1 point, without a point event.
TEST_F(AcquisitionPCI, EvenementsSelonLaPeriode) {
    struct Cas {
        double te;
        bool echap;
        size_t points, marqueurs;
        std::string fin;
        bool arret;
    };
    const Cas cas[] = {
        {150, false, 0, 0, "Termine 5", false},   {500, false, 5, 0, "Termine 5", false},
        {20000, false, 5, 1, "Termine 5", false}, {150, true, 0, 0, "Termine 5", true},
        {500, true, 5, 0, "Termine 5", true},     {1000, true, 0, 0, "Termine 1", true},
    };
    // Both hooks stay installed for all cases; gF12 and gEchapEnfonce decide which key is seen.
    PiroxSetMarqueurHook(F12Test);
    PiroxSetEscapeHook(EchapTest);
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.te << (c.echap ? " Echap" : " F12"));
        puits->Journal.clear();
        Regler({0}, 5, c.te);
        Lier(0, 5);
        // The keys are up during Preparer and pressed just before Start, so that the run itself is
        // what meets them.
        gEchapEnfonce = false;
        OleCheck(acq->Preparer());
        gF12 = c.echap ? 0 : 1;
        gEchapEnfonce = c.echap;
        int32_t n = 0;
        ASSERT_EQ(acq->Start(&n), S_OK);
        EXPECT_EQ(Compte("Point "), c.points);
        EXPECT_EQ(Compte("Marqueur"), c.marqueurs);
        EXPECT_EQ(puits->Journal.back(), c.fin);
        EXPECT_EQ(acq->arretUser, c.arret);
    }
}

TEST_F(AcquisitionPCI, MoyenneSurLesToursPermanents) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(1);
    Regler({0}, 50, 1000);
    Lier(0, 50);
    // In permanent mode the run starts again after each lap, so the test has to end it: the
    // reaction returns CODE_ARRET on the second lap, and the run hands that code back.
    OleCheck(acq->Set_ModePermanent(WB_TRUE));
    OleCheck(acq->Set_NombreDeMoyenne(4));
    puits->Reaction = [&](const std::string& e) -> HRESULT {
        // Changed between two laps, so the whole first lap reads 1 V and the whole second one 5 V.
        // A plain mean of the two would give 3 V; the expected 2 V shows the weight of 1/4 given
        // to the new lap.
        if (e == "Boucle 1") sim->Signaux[0] = TSourceSignal::FaitContinu(5);
        if (e == "Boucle 2") return CODE_ARRET;
        return S_OK;
    };
    int32_t n = 0;
    EXPECT_EQ(Lancer(n), CODE_ARRET);
    // 0.75 × 1 V + 0.25 × 5 V.
    for (int32_t r = 0; r < 50; ++r)
        EXPECT_NEAR(Y(0)[r], 2.0, 0.01) << r;
    EXPECT_EQ(puits->SansPoints(),
              (std::vector<std::string>{"Termine 50", "Boucle 1", "Termine 50", "Boucle 2"}));
    EXPECT_FALSE(sim->EnMarche());
}

// One input with the output, in both orders: the place of the output in the list must not shift
// the input's readings. Input 0 carries 9 V although it is not asked for, so reading the wrong
// input would show at once.
TEST_F(AcquisitionPCI, UneEntreeEtLaSortieLisentDeuxMots) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(9);
    sim->Signaux[2] = TSourceSignal::FaitContinu(-2);
    for (const auto& ordre :
         {std::vector<int32_t>{PCI_VOIE_SORTIE, 2}, std::vector<int32_t>{2, PCI_VOIE_SORTIE}}) {
        SCOPED_TRACE(ordre[0]);
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : ordre)
            OleCheck(acq->OrdreVoie_Ajoute(v));
        OleCheck(acq->Set_NombreDePoint(40));
        OleCheck(acq->Set_DureeEchantillonnage(1000));
        Lier(2, 40);
        Lier(PCI_VOIE_SORTIE, 40);
        for (int32_t r = 0; r < 40; ++r)
            Y(PCI_VOIE_SORTIE)[r] = 0;
        int32_t n = 0;
        ASSERT_EQ(Lancer(n), S_OK) << erreur;
        EXPECT_EQ(n, 40);
        for (int32_t r = 0; r < 40; ++r)
            EXPECT_NEAR(Y(2)[r], -2, 0.01) << r;
    }
}

// The output is looped back into input 3, so the test can check both the table prepared for the
// converter and what really came out.
TEST_F(AcquisitionPCI, SortieChargeeEtBouclee) {
    sim->Signaux[3] = TSourceSignal::FaitSortie();
    Regler({PCI_VOIE_SORTIE, 3}, 200, 1000);
    Lier(3, 200);
    Lier(PCI_VOIE_SORTIE, 200);
    for (int32_t k = 0; k < 200; ++k)
        Y(PCI_VOIE_SORTIE)[k] = -8 + 16.0 * k / 199;
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    // This pointer is used again after the second run, so the test relies on the table staying at
    // the same address.
    const uint32_t* dac = Moteur().PtrTabDac;
    // Maps -10 V to +10 V onto 0 to 4095. For 0 V the result is 2047.5, which nearbyint rounds to
    // the even 2048: the resting value expected after the curve.
    const auto brut = [](double v) { return static_cast<uint32_t>(std::nearbyint((v + 10) / 20 * 4095)); };
    EXPECT_EQ(dac[1], brut(-8));
    // The first point is doubled, so point k sits in word k + 1: point 199 is in word 200, and
    // word 201 is back at 0 V.
    EXPECT_EQ(dac[0], dac[1]);
    EXPECT_EQ(dac[200], brut(8));
    EXPECT_EQ(dac[201], 2048u);
    // The input follows the output one step behind.
    for (int32_t r = 1; r < 200; ++r)
        EXPECT_NEAR(Y(3)[r], Y(PCI_VOIE_SORTIE)[r - 1], 0.01) << r;

    // With a threshold trigger the curve moves 3 words earlier (one input, no averaging).
    sim->Signaux[0] = TSourceSignal::FaitSinus(5, 50);
    // Sens 1 asks for a rising signal, here through 1 V on input 0.
    TDeclanchement d;
    d.Entree = 0;
    d.Sens = 1;
    d.Niveau = 1;
    OleCheck(acq->Set_Declanchement(d));
    Regler({PCI_VOIE_SORTIE, 0}, 200, 1000);
    Lier(0, 200);
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    // Point k now sits in word k - 2 instead of k + 1: word 0 holds point 2, word 197 point 199,
    // and the return to 0 V comes in word 198.
    EXPECT_EQ(dac[0], brut(Y(PCI_VOIE_SORTIE)[2]));
    EXPECT_EQ(dac[197], brut(8));
    EXPECT_EQ(dac[198], 2048u);
    // The trigger came on the way up through 1 V.
    EXPECT_GE(Y(0)[0], 0.99);
    // A 5 V sine at 50 Hz climbs at most 1.57 V in 1 ms, so the first point after the crossing
    // cannot be above about 2.57 V.
    EXPECT_LT(Y(0)[0], 2.7);
    EXPECT_GT(Y(0)[1], Y(0)[0]);
}

// Two inputs after the output: each input reads its own signal, the looped-back one follows the output.
TEST_F(AcquisitionPCI, SortieEtDeuxEntrees) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(-3);
    sim->Signaux[3] = TSourceSignal::FaitSortie();
    Regler({PCI_VOIE_SORTIE, 0, 3}, 200, 1000);
    Lier(0, 200);
    Lier(3, 200);
    Lier(PCI_VOIE_SORTIE, 200);
    // Steps of 25 points between 4 V and -4 V: at each step, an input read one point too early or
    // too late would be 8 V off.
    for (int32_t k = 0; k < 200; ++k)
        Y(PCI_VOIE_SORTIE)[k] = (k / 25) % 2 ? -4 : 4;
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 200);
    // Starts at 1 because point r of the looped-back input is compared with output point r - 1.
    for (int32_t r = 1; r < 200; ++r) {
        EXPECT_NEAR(Y(0)[r], -3, 0.01) << r;
        EXPECT_NEAR(Y(3)[r], Y(PCI_VOIE_SORTIE)[r - 1], 0.01) << r;
    }
    EXPECT_EQ(puits->SansPoints(), (std::vector<std::string>{"Termine 200"}));
}

// The end of a run tells the program with every array free: it resizes the curves there. During
// the points the card holds them.
TEST_F(AcquisitionPCI, TableauxLibresALaFin) {
    Regler({PCI_VOIE_SORTIE, 0, 3}, 50, 1000);
    for (int32_t v : {0, 3, PCI_VOIE_SORTIE})
        Lier(v, 50);
    for (int32_t k = 0; k < 50; ++k)
        Y(PCI_VOIE_SORTIE)[k] = 1;
    std::vector<std::string> vus;
    // Looks at the arrays once in mid-run and once at the end. Both inputs are noted each time,
    // hence four entries for two events.
    puits->Reaction = [&](const std::string& e) {
        if (e == "Point 10" || e.rfind("Termine", 0) == 0)
            for (int32_t v : {0, 3})
                vus.push_back(e + (X(v).Locked() || Y(v).Locked() ? " tenu" : " libre"));
        return S_OK;
    };
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(vus, (std::vector<std::string>{"Point 10 tenu", "Point 10 tenu", "Termine 50 libre",
                                             "Termine 50 libre"}));
}

// The step-by-step and XY runs prepare the card with no point of their own; a run still needs one.
TEST_F(AcquisitionPCI, PreparationsSansPoints) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(1.5);
    sim->Signaux[1] = TSourceSignal::FaitContinu(-2);
    // No point and no linked array: preparation alone must be enough for a single reading of an
    // input.
    Regler({0, 1}, 0, 10000);
    ASSERT_EQ(acq->Preparer(), S_OK) << DerniereErreur();
    double v = 0;
    OleCheck(Entree(1)->Get_ValeurReel(&v));
    EXPECT_NEAR(v, -2, 0.01);

    // The fast path needs its own order of calls: PreparerModeFast, StartPointAPoint, the points,
    // then Stop. Values come back in the order of the inputs set by Regler, with their number in
    // nb.
    Regler({0, 1}, 0, 100);
    ASSERT_EQ(acq->PreparerModeFast(), S_OK) << DerniereErreur();
    OleCheck(acq->StartPointAPoint());
    for (int k = 0; k < 5; ++k) {
        TTab8Double t;
        int32_t nb = 0;
        OleCheck(acq->Acquerir1PointFast(&t, &nb));
        ASSERT_EQ(nb, 2);
        EXPECT_NEAR(t.Valeurs[0], 1.5, 0.01) << k;
        EXPECT_NEAR(t.Valeurs[1], -2, 0.01) << k;
    }
    OleCheck(acq->Stop());

    Regler({0}, 0, 1000);
    Lier(0, 10);
    OleCheck(acq->Preparer());
    // Forgets what Preparer wrote, so the check below covers Start alone: it must refuse before
    // touching a register. The linked array has room for 10, so the refusal comes from the point
    // count.
    sim->EffacerEcritures();
    int32_t n = 0;
    EXPECT_NE(acq->Start(&n), S_OK);
    EXPECT_TRUE(sim->Ecritures().empty());
}

// The modes are set by connector, and connector k covers inputs k and k + 4: 0 with 4, 1 with 5.
// With 2 V and 1 V on the first pair the results are 0.5 and, with the coefficient of 10, 5.
TEST_F(AcquisitionPCI, ConductimetreEtCO2) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(2);
    sim->Signaux[4] = TSourceSignal::FaitContinu(1);
    sim->Signaux[1] = TSourceSignal::FaitContinu(-10);
    sim->Signaux[5] = TSourceSignal::FaitContinu(3);
    OleCheck(acq->Set_ModeKRZ(0, WB_TRUE));
    OleCheck(acq->Set_ModeKRZ(1, WB_TRUE));
    OleCheck(acq->Set_k_KRZ(0, 10));
    Regler({0, 4, 1, 5}, 10, 1000);
    for (int32_t v : {0, 4, 1, 5})
        Lier(v, 10);
    int32_t n = 0;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_NEAR(Y(0)[5], 0.5, 0.002);
    EXPECT_NEAR(Y(4)[5], 5, 0.02);
    // A zero reading gives no division.
    OleCheck(acq->Set_AcquisitionNumerique(WB_TRUE));
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    // Input 1 is at -10 V, the bottom of the range, which reads as 0 in numeric mode. Both results
    // of the pair then take the fixed value 1e30, so an exact comparison is right.
    EXPECT_EQ(Y(1)[5], 1e30);
    EXPECT_EQ(Y(5)[5], 1e30);
    OleCheck(acq->Set_AcquisitionNumerique(WB_FALSE));
    sim->Signaux[1] = TSourceSignal::FaitContinu(0);

    OleCheck(acq->Set_ModeKRZ(0, WB_FALSE));
    OleCheck(acq->Set_ModeKRZ(1, WB_FALSE));
    OleCheck(acq->Set_ModeCO2(1, WB_TRUE));
    OleCheck(acq->Set_Decalage_CO2(1, 0.5));
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    // The CO2 offset is subtracted on input 5 alone: 3 - 0.5 gives 2.5. Input 1 of the same
    // connector keeps its plain voltage, and input 4 is back to 1 V now that its conductimeter
    // mode is off.
    EXPECT_NEAR(Y(5)[5], 2.5, 0.01);
    EXPECT_NEAR(Y(1)[5], 0, 0.01);
    EXPECT_NEAR(Y(4)[5], 1, 0.01);
    double inverse = 0;
    // The inverse conversion adds the offset back: 2.5 + 0.5 = 3.
    OleCheck(Entree(5)->ConvertirInverse(2.5, &inverse));
    EXPECT_DOUBLE_EQ(inverse, 3);
}

TEST_F(AcquisitionPCI, FrequenceMaxEtAutoSet) {
    sim->Signaux[0] = TSourceSignal::FaitSinus(4, 50);
    // Unusual values on purpose: finding 777 and 333 again afterwards shows that the search put
    // the settings back.
    Regler({0}, 777, 333);
    double f = 0;
    OleCheck(acq->FrequenceMax(&f));
    EXPECT_NEAR(f, 50, 1.5);
    // The settings come back.
    EXPECT_EQ(acq->FNombreDePoint, 777);
    EXPECT_EQ(acq->FDureeEchantillion, 333);
    OleCheck(acq->AutoSet());
    // At 50 Hz a period lasts 20,000 µs, so 400 µs gives 50 points per period and 150 points show
    // three periods.
    EXPECT_NEAR(acq->FDureeEchantillion, 400, 12);
    EXPECT_NEAR(acq->FNombreDePoint, 150, 4);

    const int32_t points = acq->FNombreDePoint;
    sim->Signaux[0] = TSourceSignal::FaitContinu(1);
    EXPECT_NE(acq->FrequenceMax(&f), S_OK);
    EXPECT_EQ(DerniereErreur(), "Signal hors limite ou non périodique");
    EXPECT_NE(acq->AutoSet(), S_OK);
    EXPECT_EQ(DerniereErreur(), "Signal hors limite ou non périodique");
    // A failed AutoSet must leave the number of points as it was.
    EXPECT_EQ(acq->FNombreDePoint, points);
}

// Too many points for one input, too many for six together, no point at all, an input array one
// short, an output curve one short. In the first two the arrays are large enough, so the refusal
// comes from the count.
TEST_F(AcquisitionPCI, DemandesRefuseesAvantToutRegistre) {
    struct Cas {
        std::vector<int32_t> voies;
        int32_t points;
        size_t entrees, sortie;
    };
    const Cas cas[] = {
        {{0}, 16001, 16001, 0}, {{0, 1, 2, 3, 4, 5}, 14000, 14000, 0},   {{0}, 0, 10, 0},
        {{0, 1}, 1000, 999, 0}, {{PCI_VOIE_SORTIE, 0}, 1000, 1000, 999},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.points);
        OleCheck(acq->OrdreVoie_Vide());
        for (int32_t v : c.voies) {
            OleCheck(acq->OrdreVoie_Ajoute(v));
            Lier(v, v == PCI_VOIE_SORTIE ? c.sortie : c.entrees);
        }
        OleCheck(acq->Set_NombreDePoint(c.points));
        OleCheck(acq->Set_DureeEchantillonnage(1000));
        sim->EffacerEcritures();
        int32_t n = 0;
        HRESULT hr = acq->Preparer();
        // The refusal may come from Preparer or from Start. If Preparer accepts, its own writes
        // are forgotten, so that in both cases the empty record means the refusing call wrote
        // nothing.
        if (hr == S_OK) {
            sim->EffacerEcritures();
            hr = acq->Start(&n);
        }
        EXPECT_NE(hr, S_OK);
        EXPECT_FALSE(DerniereErreur().empty());
        EXPECT_TRUE(sim->Ecritures().empty());
        EXPECT_FALSE(sim->EnMarche());
    }
}

TEST_F(AcquisitionPCI, CarteMuetteFinAvecErreur) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(2);
    // One input takes one word per point, so the card falls silent after exactly 300 points.
    sim->SilenceApresMots = 300;
    Regler({0}, 1000, 1000);
    Lier(0, 1000);
    // -99 marks the points not yet measured: it must be gone from 0 to 299 and still there at 300.
    for (int32_t r = 0; r < 1000; ++r)
        Y(0)[r] = -99;
    int32_t n = 0;
    const uint64_t debut = sim->MicroSecondes();
    EXPECT_NE(Lancer(n), S_OK);
    EXPECT_EQ(erreur,
              "La carte d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.");
    // The limit is 400 s of simulated time: the run has to give up by itself, with no key pressed.
    EXPECT_LT(sim->MicroSecondes() - debut, 400'000'000u);
    EXPECT_EQ(puits->SansPoints(), std::vector<std::string>{"Erreur 300"});
    for (int32_t r = 0; r < 300; ++r)
        EXPECT_NEAR(Y(0)[r], 2, 0.01);
    EXPECT_EQ(Y(0)[300], -99);
    EXPECT_FALSE(sim->EnMarche());
}

// The reading loop held up for 3 s by the events it lets through (a busy machine): the card kept
// measuring meanwhile, so the run goes on to its end instead of reporting a silent card.
TCartePCISimulee* gSimRetenue = nullptr;
void RetenueUneFois() {
    if (TCartePCISimulee* s = gSimRetenue) {
        // Cleared before the clock moves, so the delay happens once, even if the hook were called
        // again during Avancer.
        gSimRetenue = nullptr;
        s->Avancer(3'000'000);
    }
}

// The 1000 points last 1 s and the hold 3 s, so the card has had time to measure all of them
// before the loop reads again.
TEST_F(AcquisitionPCI, BoucleRetenueSansPerdreLaCarte) {
    sim->Signaux[0] = TSourceSignal::FaitContinu(2);
    Regler({0}, 1000, 1000);
    Lier(0, 1000);
    gSimRetenue = sim.get();
    PiroxSetPumpHook(RetenueUneFois);
    int32_t n = 0;
    const HRESULT hr = Lancer(n);
    // Removed before the ASSERT, which would leave the test at once and keep the hook for later
    // ones.
    PiroxSetPumpHook(nullptr);
    // Null shows that the hook was really called; without this the test could pass with no delay
    // at all.
    EXPECT_EQ(gSimRetenue, nullptr);
    gSimRetenue = nullptr;
    ASSERT_EQ(hr, S_OK) << erreur;
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(puits->SansPoints(), (std::vector<std::string>{"Termine 1000"}));
    for (int32_t r = 0; r < 1000; ++r)
        EXPECT_NEAR(Y(0)[r], 2, 0.01) << r;
}

TEST_F(AcquisitionPCI, DeclenchementAttenduJusquaEchap) {
    // A constant 0 V cannot reach the 5 V threshold, so the run stays waiting until Escape.
    // Stopping it that way is no error: the call returns S_OK with 0 points and arretUser set.
    sim->Signaux[0] = TSourceSignal::FaitContinu(0);
    TDeclanchement d;
    d.Entree = 0;
    d.Sens = 1;
    d.Niveau = 5;
    OleCheck(acq->Set_Declanchement(d));
    Regler({0}, 100, 1000);
    Lier(0, 100);
    // Escape only after five minutes of waiting: no deadline cuts the wait short.
    gSimEchap = sim.get();
    gEchapApresUs = sim->MicroSecondes() + 300'000'000;
    PiroxSetEscapeHook(EchapApres);
    int32_t n = -1;
    ASSERT_EQ(Lancer(n), S_OK) << erreur;
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(acq->arretUser);
    EXPECT_GT(sim->MicroSecondes(), gEchapApresUs);
    EXPECT_EQ(puits->SansPoints(), std::vector<std::string>{"Termine 0"});

    // A threshold on another input than the first of the order is refused, naming the right one.
    PiroxSetEscapeHook(nullptr);
    d.Entree = 1;
    OleCheck(acq->Set_Declanchement(d));
    Regler({0, 1}, 100, 1000);
    EXPECT_NE(acq->Preparer(), S_OK);
    EXPECT_NE(DerniereErreur().find("EA0"), std::string::npos) << DerniereErreur();
    // The output does not count as an input here: input 1 is the first one of this order, so the
    // same threshold is accepted.
    Regler({PCI_VOIE_SORTIE, 1, 0}, 100, 1000);
    OleCheck(acq->Preparer());
}

// The formula throws on its 21st call. The run must turn the exception into its error text, keep
// the 20 points already converted and stop the card, without letting the exception reach the
// caller.
TEST_F(AcquisitionPCI, FormuleEnPanneSignalee) {
    TEntreeFormulePCI& e = EntreeFormule(0);
    int appels = 0;
    e.Directe = [&](double v) {
        if (++appels > 20) throw std::runtime_error("Formule impossible");
        return v;
    };
    Regler({0}, 100, 1000);
    Lier(0, 100);
    int32_t n = 0;
    EXPECT_NE(Lancer(n), S_OK);
    EXPECT_EQ(erreur, "Formule impossible");
    EXPECT_EQ(puits->SansPoints(), std::vector<std::string>{"Erreur 20"});
    EXPECT_FALSE(sim->EnMarche());
}
} // namespace
