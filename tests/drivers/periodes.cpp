// Period detection of the highest-frequency search, and the curve measures built on it.
#include "drivers/framework/recherchezoneperiodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {
// Starting at phase 0.3 puts sample 0 already above the centre, so the signal's first rise through
// it comes later: with 100 samples at 25 per period it rises just before samples 24, 49, 74 and
// 99.
std::vector<double> Sinus(int n, double echantillonsParPeriode, double amplitude, double decalage,
                          double phase = 0.3) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] =
            decalage + amplitude * std::sin(2 * std::numbers::pi * i / echantillonsParPeriode + phase);
    return v;
}

struct Resultat {
    bool trouve;
    int32_t debut, fin, periodes;
};

// A demande of 0 lets the search count every period it finds; periodes carries the request in and
// the count out. The end index is passed before the start index.
Resultat Cherche(const std::vector<double>& v, int32_t demande = 0) {
    Resultat r{};
    double moyenne = 0;
    r.periodes = demande;
    r.trouve = RechercheZonePeriodes(v.data(), 0, static_cast<int32_t>(v.size()) - 1, 0.015, &r.fin, &r.debut,
                                     &moyenne, &r.periodes);
    return r;
}
} // namespace

TEST(Periodes, CasDuDetecteur) {
    struct Cas {
        const char* nom;
        std::vector<double> valeurs;
        int32_t demande;
        bool trouve;
        int32_t periodes, ecart; // periods counted, samples between first and last crossing
    };
    // The added half turn starts the signal below its centre, so its rises fall at samples 23, 73,
    // 123 and 173: 3 periods over 150 samples.
    std::vector<double> bruit = Sinus(200, 50, 2.0, 0, std::numbers::pi + 0.3);
    // Chatter right after each upward crossing: crossings within 2 samples count once.
    std::vector<size_t> montees;
    for (size_t i = 1; i + 1 < bruit.size(); ++i)
        if (bruit[i - 1] < -0.02 && bruit[i] >= -0.02) montees.push_back(i);
    // Done in a second pass, because a dip written while scanning would itself look like a new
    // rise at the next sample. Sample 24 falls to -0.5 and 25 is high again, 2 after the rise at
    // 23.
    for (size_t i : montees) bruit[i + 1] = -0.5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> trous = Sinus(100, 25, 3.0, 0);
    trous[7] = nan;
    trous[60] = std::numeric_limits<double>::infinity();
    for (const Cas& c : std::vector<Cas>{
             {"quatre périodes", Sinus(100, 25, 3.0, 0), 0, true, 3, 75},
             {"décalage fort et faible amplitude", Sinus(100, 25, 0.2, 100.0), 0, true, 3, 75},
             {"nombre de périodes demandé", Sinus(100, 25, 3.0, 0), 2, true, 2, 50},
             {"signal constant", std::vector<double>(100, 2.0), 0, false, 0, 0},
             {"moins d'une période", Sinus(20, 25, 3.0, 0), 0, false, 0, 0},
             {"rebonds", bruit, 0, true, 3, 150},
         }) {
        SCOPED_TRACE(c.nom);
        const Resultat r = Cherche(c.valeurs, c.demande);
        EXPECT_EQ(r.trouve, c.trouve);
        if (!c.trouve) {
            // Cherche starts both bounds at 0, so the -1 can only come from the search.
            EXPECT_EQ(r.debut, -1);
            EXPECT_EQ(r.fin, -1);
            continue;
        }
        EXPECT_EQ(r.periodes, c.periodes);
        EXPECT_EQ(r.fin - r.debut, c.ecart);
    }
    const Resultat r = Cherche(trous);
    EXPECT_TRUE(r.trouve);
}

TEST(Periodes, MesuresDUneCourbe) {
    const int n = 100;
    std::vector<double> x(n), y = Sinus(n, 20, 1.5, 0.25);
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = i * 1e-4;
    const TMesuresCourbe m = MesuresCourbe(x.data(), y.data(), n);
    // 20 samples of 1e-4 make a period of 2e-3, hence 500.
    EXPECT_NEAR(m.Frequence, 500.0, 1e-9);
    // An extreme lies at most half a step, 9°, from a sample, which loses at most 1.5·(1 - cos
    // 9°), about 0.018.
    EXPECT_NEAR(m.Minimum, 0.25 - 1.5, 0.02);
    EXPECT_NEAR(m.Maximum, 0.25 + 1.5, 0.02);
    std::vector<double> plat(n, 1.0);
    EXPECT_EQ(MesuresCourbe(x.data(), plat.data(), n).Frequence, 0.0);
}
