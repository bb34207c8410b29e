/*
 * Checks the rules that pick a sampling period, a number of points and a duration for a measuring
 * card, against a fake card whose limits each test sets by hand. The code under test keeps state
 * between calls, such as the card's capacity and the points flag, and reads a global environment
 * holding a card flag and callbacks. The fixture therefore resets both around each test, and the
 * table tests that depend on that state reset it again for each row. The two main calculations
 * take their points and their period or duration by reference and write back what they settled on,
 * so the tests check the arguments as well as the result. The rounding helpers and the mapping
 * from card index to kind are tested without the fixture.
 */
#include "core/program/cadencement/cadencement.h"
#include "core/program/cadencement/cadencementcarte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Stands in for a real card: every query returns a public field, so a test changes a limit by
// plain assignment, even between two calls. DureeTeMin ignores its arguments, so any dependence of
// a result on the number of inputs or outputs comes from the code under test, not from here.
class TCarteTest : public TCarteCadencement {
public:
    TGenreCadencement genre = TGenreCadencement::Autre;
    std::string modele;
    // With these defaults the per-channel limit rules up to five channels (80000 / 5 = 16000);
    // from six on, the shared total does (80000 / 6 = 13333).
    int32_t parVoie = 16000;
    int32_t total = 80000;
    double minimum = 10; // µs, for the channels set
    double teMin = 10;   // µs, for so many channels
    TGenreCadencement Genre() const override { return genre; }
    int32_t NbPointMaxParVoie() const override { return parVoie; }
    int32_t NbPointMaxTotal() const override { return total; }
    double DureeEchantillonnageMin() const override { return minimum; }
    double DureeTeMin(int32_t, int32_t) const override { return teMin; }
    std::string DonneTypeCarte() const override { return modele; }
};

// Gives both minimum queries the same value, so a test meets the same floor whichever of the two
// the calculation asks. The table tests also use it for other kinds of card and then overwrite
// genre.
TCarteTest Q7(const std::string& modele, double minimumUs) {
    TCarteTest c;
    c.genre = TGenreCadencement::Q7OuQ7B;
    c.modele = modele;
    c.minimum = minimumUs;
    c.teMin = minimumUs;
    return c;
}

class Cadencement : public ::testing::Test {
protected:
    void SetUp() override {
        ReinitialiseCadencement();
        auto& env = EnvironnementCadencement();
        // Replaces the whole global environment, so no callback or flag set earlier survives; only
        // what is assigned below is then in force.
        env = TEnvironnementCadencement{};
        env.CarteDefinie = true;
        env.BoutonEmissionVisible = [this](bool v) { bouton.push_back(v); };
        env.IndiceNbPoints = [this](const std::string& t) { indice = t; };
        env.Avertissement = [this](const std::string& t) { avertissements.push_back(t); };
    }
    void TearDown() override {
        // The callbacks capture this fixture and write to its members, so they must leave the
        // global environment before the fixture is destroyed.
        EnvironnementCadencement() = TEnvironnementCadencement{};
        ReinitialiseCadencement();
    }
    std::vector<bool> bouton;
    std::string indice;
    std::vector<std::string> avertissements;
};

// Periods in the tables are in seconds, so 300 * ns is 3e-7, whereas the card's minimums are in
// µs.
constexpr double ns = 1e-9;

} // namespace

TEST_F(Cadencement, SansCarte) {
    EXPECT_EQ(NombrePointsMaxParVoie(nullptr, 3, 1), 10000);
    double te = 1e-3;
    int32_t n = 500;
    // With no card the duration is 0 and both reference arguments keep their values.
    EXPECT_EQ(CalculeDureeCadencement(nullptr, 1, 0, te, n), 0);
    EXPECT_EQ(te, 1e-3);
    EXPECT_EQ(n, 500);
    double t = 2;
    n = 400;
    bool realisable = false;
    // The period is still worked out without a card, 2 s / 400 points = 5 ms, and counts as
    // feasible since no card sets a minimum.
    EXPECT_DOUBLE_EQ(CalculeTeCadencement(nullptr, 1, 0, n, t, true, realisable, false), 0.005);
    EXPECT_TRUE(realisable);
}

TEST_F(Cadencement, MemoirePartageeSelonLeGenre) {
    struct TCas {
        TGenreCadencement genre;
        bool carteDefinie;
        int32_t entrees, sorties, attendu;
    };
    // The expected value is the smaller of the per-channel limit and the total divided by the
    // channels that share it. The Autre rows show the two edges: 0 inputs count as one, and 9
    // inputs with 1 output share by ten, 80000 / 10 = 8000.
    const TCas cas[] = {
        {TGenreCadencement::PCI, true, 2, 1, 16000},     // 80000 / 2, limited per channel
        {TGenreCadencement::Q7OuQ7B, true, 2, 1, 16000}, // 80000 / 3 = 26667, limited
        {TGenreCadencement::PCI, true, 6, 1, 13333},     // outputs do not share the PCI memory
        {TGenreCadencement::RX4, true, 6, 1, 13333},
        {TGenreCadencement::Q7OuQ7B, true, 6, 1, 11429}, // 80000 / 7
        {TGenreCadencement::PCI, false, 6, 1, 11429},    // without the card flag the outputs count
        {TGenreCadencement::PCI, true, 7, 0, 11428},     // 80000 / 7 = 11428.6: whole points, as the card takes
        {TGenreCadencement::Q7OuQ7B, true, 7, 0, 11429}, // the Q7 box rounds its share
        {TGenreCadencement::Autre, true, 0, 0, 16000},   // at least one input
        {TGenreCadencement::Autre, true, 9, 1, 8000},
    };
    for (const TCas& c : cas) {
        ReinitialiseCadencement();
        EnvironnementCadencement().CarteDefinie = c.carteDefinie;
        TCarteTest carte;
        carte.genre = c.genre;
        EXPECT_EQ(NombrePointsMaxParVoie(&carte, c.entrees, c.sorties), c.attendu)
            << static_cast<int>(c.genre) << " " << c.entrees << "+" << c.sorties;
    }
}

// The longest period offered is the one the card in use runs: the Q7 box's timer stops at 65.536 s,
// the other cards at the panel's day.
TEST_F(Cadencement, TeMaximumDeLaCarteEnService) {
    // 86400 s is one day, the limit that also applies when there is no card.
    EXPECT_EQ(TeMaximumCarte(nullptr), 86400.0);
    const struct {
        TGenreCadencement genre;
        bool carteDefinie;
        double attendu;
    } cas[] = {{TGenreCadencement::Q7OuQ7B, true, 65.536},
               {TGenreCadencement::PCI, true, 86400.0},
               {TGenreCadencement::RX4, true, 86400.0},
               {TGenreCadencement::Autre, true, 86400.0},
               {TGenreCadencement::Q7OuQ7B, false, 86400.0}};
    for (const auto& c : cas) {
        EnvironnementCadencement().CarteDefinie = c.carteDefinie;
        TCarteTest carte;
        carte.genre = c.genre;
        EXPECT_EQ(TeMaximumCarte(&carte), c.attendu) << static_cast<int>(c.genre) << " " << c.carteDefinie;
    }
    // A period computed or typed past the Q7 box's range is its longest on the whole-second grid.
    EnvironnementCadencement().CarteDefinie = true;
    for (const char* modele : {"Q7+2MHz", "Q7+500kHz", "Q7+6MHz"}) {
        SCOPED_TRACE(modele);
        const TCarteTest q7 = Q7(modele, 0.5);
        // Over 10 points these ask for 65.536 s, 66 s, 120 s and 8640 s. Each ends at 65 s:
        // rounding 65.536 to the nearest second would give 66, which is beyond the timer's range.
        for (double duree : {655.36, 660.0, 1200.0, 86400.0}) {
            int32_t n = 10;
            double t = duree;
            bool realisable = false;
            EXPECT_EQ(CalculeTeCadencement(&q7, 1, 0, n, t, false, realisable, false), 65.0) << duree;
        }
        // 65.4 s is within the range and still comes to 65 s through the whole-second grid. The
        // period is written back, and the duration follows the corrected value: 10 × 65 = 650 s.
        for (double te : {65.4, 65.536, 66.0, 120.0, 86400.0}) {
            int32_t n = 10;
            double p = te;
            EXPECT_EQ(CalculeDureeCadencement(&q7, 1, 0, p, n), 650.0) << te;
            EXPECT_EQ(p, 65.0) << te;
        }
    }
    // The PCI card keeps the day.
    TCarteTest pci;
    pci.genre = TGenreCadencement::PCI;
    int32_t n = 10;
    double p = 120.0;
    EXPECT_EQ(CalculeDureeCadencement(&pci, 1, 0, p, n), 1200.0);
}

TEST_F(Cadencement, CapaciteLueUneFoisEtOublieeAuChangementDeCarte) {
    TCarteTest a;
    // Lifts the per-channel limit out of the way, so the results below show only the shared total:
    // 80000 / 2 = 40000.
    a.parVoie = 1'000'000;
    EXPECT_EQ(NombrePointsMaxParVoie(&a, 2, 0), 40000);
    EXPECT_EQ(CapaciteTotale(), 80000);
    a.total = 1000; // the same card: the capacity read stays
    EXPECT_EQ(NombrePointsMaxParVoie(&a, 2, 0), 40000);
    TCarteTest b;
    b.total = 1000;
    // A different card makes the total be read again, giving 1000 / 2 = 500.
    EXPECT_EQ(NombrePointsMaxParVoie(&b, 2, 0), 500);
    a.total = 80000;
    // Forgetting the capacity forces a new reading from the card passed in. That card is b, so the
    // total is 1000 again, although a has just gone back to 80000.
    OublieCapaciteTotale();
    EXPECT_EQ(NombrePointsMaxParVoie(&b, 2, 0), 500);
    EXPECT_EQ(CapaciteTotale(), 1000);
}

TEST(CadencementArrondi, ArrondiTe) {
    struct TCas {
        bool fin;
        double periode, borne, attendu;
    };
    // Without fin the step grows with the period: 350 ns stays to the nanosecond, 1234.6 ns goes
    // to whole µs, 0.0123456 s to whole ms and 2.5 s to whole seconds. With fin, the periods below
    // 1 µs go to steps of 100 ns, halves to even: 250 ns is 2.5 steps and gives 200 ns, 350 ns is
    // 3.5 steps and gives 400 ns. Zero and NaN come out as 1 ns, so a caller can divide by the
    // result.
    const TCas cas[] = {
        {false, 2.5e-6, 0, 2e-6}, // halves to even
        {false, 3.5e-6, 0, 4e-6},        {false, 1234.6 * ns, 0, 1e-6},
        {true, 350 * ns, 0, 400 * ns},   {false, 350 * ns, 0, 350 * ns},
        {true, 1000 * ns, 0, 1000 * ns}, {true, 250 * ns, 0, 200 * ns},
        {false, 0.0123456, 0, 0.012},    {false, 2.5, 0, 2},
        {false, 0.1 * ns, 0, 1 * ns}, // below 1 ns counts as 1 ns
        {false, 0, 0, 1 * ns},           {false, NAN, 0, 1 * ns},
        {true, 350 * ns, 1e-6, 1e-6}, // below the lower bound
    };
    for (const TCas& c : cas)
        EXPECT_NEAR(ArrondiTe(c.fin, c.periode, c.borne), c.attendu, 1e-15) << c.periode << " " << c.fin;
}

TEST(CadencementArrondi, AjustePointsEtDuree) {
    int32_t k = 0;
    double t = 1e-5;
    // With the flag true the points come from the duration: 10 µs / 1 ms is a hundredth of a
    // point, raised to 10, and the duration is then rewritten as 10 × 1 ms.
    AjustePointsEtDuree(1000, k, t, true, 1e-3);
    EXPECT_EQ(k, 10); // never fewer than 10 points
    EXPECT_DOUBLE_EQ(t, 0.01);

    k = 0;
    t = 100;
    // 100 s / 1 ms would be 100000 points; the limit of 1000 cuts the duration to 1 s.
    AjustePointsEtDuree(1000, k, t, true, 1e-3);
    EXPECT_EQ(k, 1000); // at most the limit
    EXPECT_DOUBLE_EQ(t, 1);

    k = 501;
    t = 7;
    // With the flag false the points lead and the incoming 7 s plays no part: 501 comes down to
    // 500, and 500 × 1 ms gives 0.5 s.
    AjustePointsEtDuree(1000, k, t, false, 1e-3);
    EXPECT_EQ(k, 500);
    EXPECT_DOUBLE_EQ(t, 0.5);
}

TEST_F(Cadencement, CasOrdinaire) {
    TCarteTest carte; // minimum 10 µs, no grid of its own
    int32_t n = 1000;
    double t = 1;
    bool realisable = false;
    // 1 s over 1000 points asks for 1 ms, well above the 10 µs minimum and already on the grid, so
    // nothing is altered and no warning is sent.
    const double te = CalculeTeCadencement(&carte, 1, 0, n, t, true, realisable, false);
    EXPECT_TRUE(realisable);
    EXPECT_DOUBLE_EQ(te, 1e-3);
    EXPECT_EQ(n, 1000);
    EXPECT_DOUBLE_EQ(t, 1);
    EXPECT_TRUE(avertissements.empty());
}

// Te reached by CalculeTeCadencement for a requested T / N, per card kind and model.
TEST_F(Cadencement, GrillesDeCalculeTe) {
    struct TCas {
        TGenreCadencement genre;
        const char* modele;
        double minimumUs;
        double demande, attendu;
    };
    const TCas cas[] = {
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 300 * ns, 311 * ns},
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 500 * ns, 500 * ns}, // the later range holds
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 740 * ns, 700 * ns},
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 7.4e-6, 7e-6},
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 123e-6, 120e-6},
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 2.4e-3, 2e-3},
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.05, 60 * ns, 50 * ns}, // below every range: the minimum
        {TGenreCadencement::Q7OuQ7B, "Q7+500kHz", 2, 7e-6, 7e-6},
        {TGenreCadencement::Q7OuQ7B, "Q7+500kHz", 2, 23e-6, 30e-6},
        {TGenreCadencement::Q7OuQ7B, "Q7+500kHz", 0.2, 300 * ns, 0.2e-6}, // u = 0: the minimum
        {TGenreCadencement::Q7OuQ7B, "Q7+2MHz", 0.5, 750 * ns, 800 * ns},
        {TGenreCadencement::Q7OuQ7B, "Q7+2MHz", 0.5, 2.5e-6, 2e-6},
        {TGenreCadencement::Q7OuQ7B, "Q7", 5, 15e-6, 20e-6},
        {TGenreCadencement::Q7OuQ7B, "Q7", 5, 5e-6, 10e-6},
        {TGenreCadencement::RX4, "", 0.2, 300 * ns, 400 * ns},
        {TGenreCadencement::RX4, "", 0.2, 200 * ns, 200 * ns},
        {TGenreCadencement::RX4, "", 0.3, 350 * ns, 400 * ns}, // fine rounding only
        {TGenreCadencement::PCI, "", 0.2, 350 * ns, 400 * ns},
        {TGenreCadencement::Autre, "", 10, 15e-6, 15e-6},
    };
    for (const TCas& c : cas) {
        // The reset leaves the environment's card flag as SetUp put it; the Q7 rows need that flag
        // to reach their own grids.
        ReinitialiseCadencement();
        TCarteTest carte = Q7(c.modele, c.minimumUs);
        carte.genre = c.genre;
        int32_t n = 1000;
        // The period wanted is passed as a duration over 1000 points. The points flag is false
        // below, so the count stays at 1000 and the duration is what moves to match the rounded
        // period.
        double t = c.demande * 1000;
        bool realisable = false;
        const double te = CalculeTeCadencement(&carte, 1, 0, n, t, false, realisable, false);
        EXPECT_NEAR(te, c.attendu, 1e-13) << c.modele << " " << c.demande;
        EXPECT_GT(te, 0);
        EXPECT_EQ(n, 1000);
        EXPECT_NEAR(t, te * 1000, 1e-12);
    }
}

TEST_F(Cadencement, SansLeDrapeauDeCartePasDeGrilleQ7) {
    EnvironnementCadencement().CarteDefinie = false;
    TCarteTest carte = Q7("Q7+6MHz", 0.1);
    int32_t n = 1000;
    double t = 300e-6;
    bool realisable = false;
    // The same request gives 311 ns when the card flag is set; without it only the ordinary
    // rounding applies and 300 ns stays.
    EXPECT_NEAR(CalculeTeCadencement(&carte, 1, 0, n, t, false, realisable, false), 300 * ns, 1e-15);
}

TEST_F(Cadencement, SortieActiveDoubleLeMinimumDuQ7) {
    TCarteTest carte = Q7("Q7", 50); // 50 µs, doubled to 100 µs with an output
    int32_t n = 1000;
    double t = 0.08; // 80 µs
    // Starts at the opposite of the expected answer, so the check fails if the call leaves it
    // unwritten. The second call likewise starts from the false left by the first.
    bool realisable = true;
    CalculeTeCadencement(&carte, 1, 1, n, t, true, realisable, false);
    EXPECT_FALSE(realisable);
    // The first call may have rewritten both arguments, so they are set again to ask for the same
    // 80 µs, which is above the undoubled 50 µs.
    n = 1000;
    t = 0.08;
    CalculeTeCadencement(&carte, 1, 0, n, t, true, realisable, false);
    EXPECT_TRUE(realisable);
}

TEST_F(Cadencement, TropRapideAvecMessage) {
    TCarteTest carte; // minimum 10 µs
    int32_t n = 1000;
    double t = 1e-3;
    bool realisable = true;
    // 1 ms over 1000 points asks for 1 µs, under the 10 µs minimum. The period rises to that
    // minimum, the duration is kept and the points give way: 1 ms / 10 µs = 100.
    double te = CalculeTeCadencement(&carte, 1, 0, n, t, true, realisable, true);
    EXPECT_FALSE(realisable);
    EXPECT_DOUBLE_EQ(te, 10e-6);
    EXPECT_EQ(n, 100);
    EXPECT_DOUBLE_EQ(t, 1e-3);
    ASSERT_EQ(avertissements.size(), 1u);
    EXPECT_EQ(avertissements[0], "L'acquisition est trop rapide (Te=1 µs)\r\n"
                                 "Le nombre de points passe automatiquement de 1000 à 100\r\n");

    // The message call uses the flag of the last call made without it.
    n = 1000;
    t = 1;
    // This call, made without the message, stores false as the flag that the next message call
    // will use.
    CalculeTeCadencement(&carte, 1, 0, n, t, false, realisable, false);
    EXPECT_FALSE(AjustePointsMemorise());
    n = 1000;
    t = 1e-3;
    // Passes true, yet the stored false decides: the 1000 points are kept and the duration grows
    // to 1000 × 10 µs = 10 ms.
    te = CalculeTeCadencement(&carte, 1, 0, n, t, true, realisable, true);
    EXPECT_FALSE(AjustePointsMemorise());
    EXPECT_EQ(n, 1000);
    EXPECT_DOUBLE_EQ(t, 0.01);
    ASSERT_EQ(avertissements.size(), 2u);
    EXPECT_EQ(avertissements[1], "L'acquisition est trop rapide (Te=1 µs)\r\n"
                                 "Le temps total passe automatiquement de 1 ms à 10 ms");

    // Without the message flag the Te reached is kept and only reported.
    n = 1000;
    t = 1e-3;
    te = CalculeTeCadencement(&carte, 1, 0, n, t, false, realisable, false);
    EXPECT_FALSE(realisable);
    EXPECT_DOUBLE_EQ(te, 1e-6);
    EXPECT_EQ(avertissements.size(), 2u);
}

TEST_F(Cadencement, DureeGrilles) {
    struct TCas {
        TGenreCadencement genre;
        const char* modele;
        double teMinUs, demande, attendu;
    };
    // This direction starts from the period and does not round like CalculeTeCadencement: a
    // Q7+6MHz asked for 300 ns gives 287 ns here and 311 ns there, and a PCI card asked for 350 ns
    // gives 300 ns here and 400 ns there. Do not merge the two tables.
    const TCas cas[] = {
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 300 * ns, 287 * ns},
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 150 * ns, 167 * ns},
        {TGenreCadencement::Q7OuQ7B, "Q7+6MHz", 0.1, 750 * ns, 800 * ns},
        {TGenreCadencement::Q7OuQ7B, "Q7+2MHz", 0.5, 750 * ns, 800 * ns},
        {TGenreCadencement::Q7OuQ7B, "Q7+2MHz", 0.5, 1.5e-6, 2e-6}, // 1500 up to 1600, then whole µs
        {TGenreCadencement::RX4, "", 0.2, 300 * ns, 400 * ns},
        {TGenreCadencement::PCI, "", 0.2, 350 * ns, 300 * ns}, // down to 100 ns
        {TGenreCadencement::Autre, "", 10, 2.5e-3, 2e-3},
        {TGenreCadencement::Autre, "", 10, 1e-6, 10e-6},        // brought up to the minimum
        {TGenreCadencement::Autre, "", 10, 100000, 86400},      // at most a day
        {TGenreCadencement::Autre, "", 0.05, 60 * ns, 50 * ns}, // grid gives 0: the minimum
    };
    for (const TCas& c : cas) {
        ReinitialiseCadencement();
        TCarteTest carte = Q7(c.modele, c.teMinUs);
        carte.genre = c.genre;
        double te = c.demande;
        int32_t n = 1000;
        const double t = CalculeDureeCadencement(&carte, 1, 0, te, n);
        EXPECT_NEAR(te, c.attendu, 1e-13) << c.modele << " " << c.demande;
        EXPECT_EQ(n, 1000);
        // In the one-day row the duration is 8.64e7 s, where neighbouring doubles are about 1.5e-8
        // apart, so this tolerance asks for the exact product.
        EXPECT_NEAR(t, 1000 * te, 1e-9);
    }
}

TEST_F(Cadencement, Q7RapideLibereToutLaMemoire) {
    TCarteTest carte = Q7("Q7+2MHz", 0.5);
    double te = 5e-6;
    int32_t n = 50000;
    // At 5 µs this model may use the card's whole 80000 points, so 50000 pass despite the limit of
    // 16000 per channel. The button is first shown and then hidden, and the hint gives the total
    // as its upper bound.
    CalculeDureeCadencement(&carte, 1, 0, te, n);
    EXPECT_EQ(n, 50000);
    EXPECT_EQ(bouton, (std::vector<bool>{true, false}));
    EXPECT_EQ(indice, "10 à 80000");
    EXPECT_EQ(CapaciteTotale(), 80000);

    bouton.clear();
    // At 20 µs the per-channel limit is back, and the button is shown without being hidden
    // afterwards.
    te = 20e-6;
    n = 50000;
    CalculeDureeCadencement(&carte, 1, 0, te, n);
    EXPECT_EQ(n, 16000); // limited per channel
    EXPECT_EQ(bouton, (std::vector<bool>{true}));
}

TEST_F(Cadencement, DureeBornesDesPoints) {
    TCarteTest carte;
    double te = 1e-3;
    int32_t n = 3;
    EXPECT_DOUBLE_EQ(CalculeDureeCadencement(&carte, 1, 0, te, n), 0.01);
    EXPECT_EQ(n, 10);
    n = 1'000'000;
    // Two inputs could share 80000 / 2 = 40000 points each, so the 16000 per channel is what
    // limits the million asked for.
    CalculeDureeCadencement(&carte, 2, 0, te, n);
    EXPECT_EQ(n, 16000);
}

TEST(CadencementCarte, GenreSelonLeTypeDeCarte) {
    // Only 1, 4, 5 and 7 have a kind of their own here, with 5 and 7 sharing one. The gaps, the
    // index past them and the negative index fall back to Autre.
    const std::pair<int32_t, TGenreCadencement> cas[] = {
        {0, TGenreCadencement::Autre}, {1, TGenreCadencement::PCI},     {2, TGenreCadencement::Autre},
        {3, TGenreCadencement::Autre}, {4, TGenreCadencement::RX4},     {5, TGenreCadencement::Q7OuQ7B},
        {6, TGenreCadencement::Autre}, {7, TGenreCadencement::Q7OuQ7B}, {8, TGenreCadencement::Autre},
        {-1, TGenreCadencement::Autre}};
    for (auto [index, genre] : cas)
        EXPECT_EQ(GenreCadencement(index), genre) << index;
}
