// Starting values of the non-linear kinds read from the data, and the fits they start.
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/modelisation/listemodeles.h"
#include "processing/modelisation/modelenl.h"
#include "core/base/numerique/parametre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>

namespace {
using std::numbers::pi;

// Uniform noise of ±amplitude from a fixed seed (the engine's own generator, not a distribution whose
// output depends on the standard library).
TCourbeFit Bruitee(int n, double x0, double dx, const std::function<double(double)>& f, double amplitude,
                   uint32_t graine = 7) {
    // The C++ standard fixes the sequence of mt19937 for a given seed, so the data are the same on
    // each platform.
    std::mt19937 g(graine);
    TCourbeFit c;
    for (int i = 0; i < n; ++i) {
        // Computed from the index and not by repeated addition, so rounding errors do not pile up
        // along the curve.
        const double x = x0 + i * dx;
        // The 32-bit draw divided by 2^32 lies in [0, 1), so u lies in [-0.5, 0.5) and the noise
        // in [-amplitude, amplitude). A draw of 0 gives -amplitude; an amplitude of 0 gives the
        // exact law.
        const double u = static_cast<double>(g()) / 4294967296.0 - 0.5;
        c.X.push_back(x);
        c.Y.push_back(f(x) + 2 * amplitude * u);
    }
    return c;
}

// The map holds pointers into the collection, which must outlive it. Two parameters of the same
// name would leave one entry, the later one.
std::map<std::string, const TParametre*> ParNom(const TCollectionParametre& p) {
    std::map<std::string, const TParametre*> r;
    for (int i = 0; i < p.Count(); ++i)
        r[p.Parametre(i)->Nom] = p.Parametre(i);
    return r;
}

struct Estimation {
    TResultatFit r;
    bool calculDirect = false;
    TCollectionParametre p;
    TCourbeFit cible;
};

// Runs the estimate over the whole curve, passing the number of points, the last index and then 0.
// The fixed 2 does not limit the parameters returned: the quadratic comes back with three and the
// damped sine with five.
Estimation Estime(const TCourbeFit& s, int genre, int options = 0) {
    Estimation e;
    const std::string formule = FormuleModele(genre, options, "", false);
    e.r = TModeleNL::Estimer(s, e.cible, 0, 0, e.p, options, formule, genre, 2, s.Count(), s.Count() - 1, 0,
                             e.calculDirect);
    return e;
}

// Each law is sampled with noise, estimated without any starting value, refined, and then judged
// twice: on its parameters and on the distance between the drawn model and the noiseless law.
TEST(ModelisationEstimation, ChaqueGenreNonLineaireConvergeSurDonneesBruiteesSansDepartDonne) {
    InitListeModeles();
    const std::string D = NomDelta(), T = NomTau();
    // vrais must list every parameter of the kind, including those held fixed, because its size is
    // compared with the number found.
    struct Cas {
        int genre;
        std::function<double(double)> f;
        double x0, dx, bruit;
        std::map<std::string, double> vrais;
        // The damped sines keep the frequency of the period detector (within a few per mille on noisy
        // data): the other parameters are found for that frequency.
        double tolerance = 0.02, ecartModele = 0.5;
    };
    // The laws with a logarithm or 1/x, and the power law, start at x = 0.5, since x = 0 has
    // neither a logarithm nor an inverse.
    const Cas cas[] = {
        {5, [](double x) { return 2 * std::pow(x, 0.7); }, 0.5, 0.05, 0.02, {{"a", 2}, {"b", 0.7}}},
        {6, [](double x) { return 3 * std::exp(-0.4 * x); }, 0, 0.03, 0.01, {{"a", 3}, {"b", -0.4}}},
        {7, [](double x) { return 3 * std::exp(0.5 / x); }, 0.5, 0.05, 0.02, {{"a", 3}, {"b", 0.5}}},
        {8,
         [](double x) { return 4 * (1 - std::exp(-x / 1.5)) + 1; },
         0,
         0.05,
         0.03,
         {{"A", 4}, {D, 0}, {T, 1.5}, {"V0", 1}}},
        {9,
         [](double x) { return 5 * std::exp(-x / 2) + 1; },
         0,
         0.07,
         0.03,
         {{"A", 5}, {D, 0}, {T, 2}, {"V0", 1}}},
        {10, [](double x) { return 1 + 3 * std::log(x); }, 0.5, 0.05, 0.03, {{"a", 1}, {"b", 3}}},
        {11, [](double x) { return 1 + 3 * std::log10(x); }, 0.5, 0.05, 0.03, {{"a", 1}, {"b", 3}}},
        {14,
         [](double x) { return 0.5 + 2 * std::exp(-0.05 * 2 * pi * 2 * x) * std::sin(2 * pi * 2 * x + 0.4); },
         0,
         0.005,
         0.02,
         {{"Yo", 0.5}, {"Ym", 2}, {"m", 0.05}, {"Fo", 2}, {"Phi", 0.4}},
         0.05,
         1.5},
        {15,
         [](double x) { return 0.5 + 2 * std::exp(-0.05 * 2 * pi * 2 * x) * std::cos(2 * pi * 2 * x + 0.4); },
         0,
         0.005,
         0.02,
         {{"Yo", 0.5}, {"Ym", 2}, {"m", 0.05}, {"Fo", 2}, {"Phi", 0.4}},
         0.05,
         1.5},
    };
    for (const Cas& c : cas) {
        const TCourbeFit s = Bruitee(600, c.x0, c.dx, c.f, c.bruit);
        Estimation e = Estime(s, c.genre);
        ASSERT_TRUE(e.r.Valide) << c.genre;
        EXPECT_FALSE(e.calculDirect) << c.genre;
        // The route of the modelling service: the estimate is refined, except for the power law.
        TResultatFit r = e.r;
        // For the power law r stays the estimate itself. For the others Execute receives the
        // collection filled by Estimer, so the order of the two calls matters.
        if (c.genre != 5) {
            TCourbeFit cible;
            r = TModeleNL::Execute(s, cible, 0, 0, e.p, FormuleModele(c.genre, 0, "", false), c.genre,
                                   e.p.Count(), s.Count(), s.Count() - 1, 0);
            EXPECT_TRUE(r.Valide) << c.genre;
        }
        // Taken after the refinement, because the values checked are those left in e.p at the end
        // of the route.
        const auto p = ParNom(e.p);
        // Equal sizes, together with the name lookup below, prove that the two sets of names are
        // the same.
        ASSERT_EQ(p.size(), c.vrais.size()) << c.genre;
        for (const auto& [nom, vrai] : c.vrais) {
            ASSERT_TRUE(p.count(nom)) << c.genre << " " << nom;
            // The tolerance is relative above 1 and absolute below: with 0.02, a = 2 may be off by
            // 0.04 and b = 0.7 by 0.02.
            EXPECT_NEAR(p.at(nom)->ValeurFinal, vrai, c.tolerance * std::max(1.0, std::fabs(vrai)))
                << c.genre << " " << nom;
        }
        // The model found lies within the noise of the law everywhere.
        TCollectionParametre trouves;
        // The values found become the starting values of a separate collection, so the curve is
        // drawn from them without adjusting anything and e.p is left alone.
        for (int i = 0; i < e.p.Count(); ++i) {
            trouves.AjouteParametre()->Assign(*e.p.Parametre(i));
            trouves.Parametre(i)->ValeurInitial = e.p.Parametre(i)->ValeurFinal;
        }
        TCourbeFit modele;
        TModeleNL::CalculSansOptimisation(s, modele, 0, 0, trouves, FormuleModele(c.genre, 0, "", false),
                                          c.genre, trouves.Count(), s.Count(), s.Count() - 1, 0);
        // The loop below indexes the model and the data together, so there must be one model point
        // for each sample.
        ASSERT_EQ(modele.Count(), s.Count());
        double carres = 0;
        for (int i = 0; i < s.Count(); ++i)
            carres += std::pow(modele.Y[static_cast<size_t>(i)] - c.f(s.X[static_cast<size_t>(i)]), 2);
        // RMS distance to the law, not to the noisy samples. For kind 6 the limit is 0.5 × 0.01 =
        // 0.005, below the RMS of the noise itself (0.01/√3, about 0.0058): the fit has to average
        // the noise out.
        EXPECT_LT(std::sqrt(carres / s.Count()), c.ecartModele * c.bruit) << c.genre;
        EXPECT_GT(r.Correlation, 0.99) << c.genre;
    }
}

// These curves have known answers, mostly without noise, so each block can pin one rule of its
// kind: which parameters stay fixed, their order, and the fallback used.
TEST(ModelisationEstimation, ReglesDesGenresSurLesCasDeReference) {
    InitListeModeles();
    const std::string D = NomDelta(), T = NomTau();
    {
        // Decay 5·exp(−t/2) + 1 from t = 0: the plateau and the point where it starts.
        TCourbeFit s = Bruitee(
            401, 0, 0.05, [](double t) { return 5 * std::exp(-t / 2) + 1; }, 0);
        Estimation e = Estime(s, 9);
        ASSERT_TRUE(e.r.Valide);
        const auto p = ParNom(e.p);
        EXPECT_NEAR(p.at(T)->ValeurFinal, 2, 0.05);
        EXPECT_NEAR(p.at("V0")->ValeurFinal, 1, 0.05);
        EXPECT_NEAR(p.at("A")->ValeurFinal, 5, 0.05);
        // In A*Exp(-(X-delay)/T) a shift of the delay can be made up by a change of A, so both
        // cannot be found at once. The delay is held at the first abscissa, 0, and left inactive.
        EXPECT_EQ(p.at(D)->ValeurFinal, 0);
        EXPECT_FALSE(p.at(D)->Actif);
        EXPECT_TRUE(p.at(T)->Actif);
        EXPECT_EQ(e.p.Parametre(1)->Nom, D) << "order A, delay, time constant, V0";
    }
    {
        // A power law whose ordinates change sign: the logarithms fail, the two-point rule does not.
        TCourbeFit s = Bruitee(
            100, 1, 0.1, [](double x) { return 2 * std::pow(x, 1.5); }, 0);
        // One negative ordinate in the middle is enough to rule out a straight line through the
        // logarithms of all points.
        s.Y[50] = -s.Y[50];
        Estimation e = Estime(s, 5);
        ASSERT_TRUE(e.r.Valide);
        const auto p = ParNom(e.p);
        // Points nearest(10) and nearest(90), both on the law.
        EXPECT_NEAR(p.at("b")->ValeurFinal, 1.5, 1e-9);
        EXPECT_NEAR(p.at("a")->ValeurFinal, 2, 1e-9);
    }
    {
        // Quadratic: the least-squares answer at once, drawn over the range.
        TCourbeFit s = Bruitee(
            40, -2, 0.1, [](double x) { return 3 * x * x - x + 0.5; }, 0.1);
        Estimation e = Estime(s, 4, 2);
        ASSERT_TRUE(e.r.Valide);
        // A direct answer is already the least-squares optimum, so there is nothing left to
        // refine.
        EXPECT_TRUE(e.calculDirect);
        ASSERT_EQ(e.p.Count(), 3);
        // Normal equations of the same data solved here.
        double S[5] = {}, B[3] = {};
        // S[k] sums x^k for k from 0 to 4 and B[k] sums x^k·y for k from 0 to 2, all that a degree
        // 2 fit needs.
        for (int i = 0; i < s.Count(); ++i) {
            double xk = 1;
            for (int k = 0; k < 5; ++k, xk *= s.X[static_cast<size_t>(i)]) {
                S[k] += xk;
                if (k < 3) B[k] += xk * s.Y[static_cast<size_t>(i)];
            }
        }
        // GaussJordan counts rows and columns from 1, hence the j + 1 and k + 1; index 0 stays at
        // zero.
        MatriceCarreMaxCoeff a{};
        ColonneReelleMaxCoeff b{};
        for (int j = 0; j < 3; ++j) {
            b[static_cast<size_t>(j + 1)] = B[j];
            for (int k = 0; k < 3; ++k)
                a[static_cast<size_t>(j + 1)][static_cast<size_t>(k + 1)] = S[j + k];
        }
        // The solution replaces the right-hand side: after the call b[1], b[2], b[3] hold a0, a1,
        // a2.
        ASSERT_TRUE(supportfit::GaussJordan(a, 3, b));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(e.p.Parametre(k)->Nom, "a" + std::to_string(k));
            // Compared with the solution for the same noisy data and not with 0.5, -1 and 3, which
            // the noise shifts by far more than 1e-9. The parameters come in rising degree
            // although the formula starts with a2.
            EXPECT_NEAR(e.p.Parametre(k)->ValeurFinal, b[static_cast<size_t>(k + 1)], 1e-9);
            EXPECT_TRUE(e.p.Parametre(k)->Actif);
        }
        // The direct curve has its own 400 points, not the 40 of the data. Its first one is at x =
        // -2, hence a0 - 2·a1 + 4·a2 below.
        EXPECT_EQ(e.cible.Count(), 400);
        EXPECT_NEAR(e.cible.Y[0], b[1] + b[2] * -2 + b[3] * 4, 1e-9);
    }
    {
        // Damped sine: the frequency comes from the period detector and is not adjusted.
        TCourbeFit s = Bruitee(
            600, 0, 0.005,
            [](double x) { return 1 + 3 * std::exp(-0.03 * 2 * pi * 4 * x) * std::sin(2 * pi * 4 * x); }, 0);
        Estimation e = Estime(s, 14);
        ASSERT_TRUE(e.r.Valide);
        ASSERT_EQ(e.p.Count(), 5);
        // Fo comes before m here although the formula writes m first, so code that reads
        // parameters by index must follow this order.
        const char* noms[] = {"Yo", "Ym", "Fo", "m", "Phi"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(e.p.Parametre(i)->Nom, noms[i]);
        const auto p = ParNom(e.p);
        EXPECT_FALSE(p.at("Fo")->Actif);
        EXPECT_NEAR(p.at("Fo")->ValeurFinal, 4, 0.05);
        EXPECT_NEAR(p.at("m")->ValeurFinal, 0.03, 0.005);
        // A phase is only defined up to whole turns; the one returned must lie between -pi and pi.
        EXPECT_LE(std::fabs(p.at("Phi")->ValeurFinal), pi);
    }
}

// When a kind has no estimate, or its data allow none, the call must report an invalid result and
// not throw.
TEST(ModelisationEstimation, SansEstimationPossible) {
    InitListeModeles();
    const TCourbeFit droite = Bruitee(
        50, 1, 1, [](double x) { return x; }, 0);
    // Same abscissas with zero ordinates: an exponential fit cannot start, because zero has no
    // logarithm.
    TCourbeFit zeros = droite;
    for (double& y : zeros.Y)
        y = 0;
    struct Cas {
        const char* quoi;
        int genre;
        const TCourbeFit* s;
    } cas[] = {
        {"pas de modèle", 0, &droite},
        {"sinus (fit linéaire)", 12, &droite},
        {"série", 16, &droite},
        {"genre hors du catalogue", 25, &droite},
        {"exponentielle de zéros", 6, &zeros},
        {"logarithme de zéros en 1/X", 7, &zeros},
    };
    for (const Cas& c : cas) {
        Estimation e = Estime(*c.s, c.genre);
        EXPECT_FALSE(e.r.Valide) << c.quoi;
        // The collection may already hold the parameters of the kind, but no half-computed value
        // may be left in them.
        for (int i = 0; i < e.p.Count(); ++i)
            EXPECT_EQ(e.p.Parametre(i)->ValeurFinal, 0) << c.quoi;
    }
    // The user's model keeps its own parameters and is never an estimate.
    TCollectionParametre p;
    TParametre* q = p.AjouteParametre();
    q->Nom = "k";
    q->ValeurInitial = 1.5;
    q->Actif = true;
    TCourbeFit cible;
    // Starts at true so that the check for false below proves that Estimer writes it.
    bool direct = true;
    const TResultatFit r = TModeleNL::Estimer(droite, cible, 0, 0, p, 0, "k*X", 18, 1, 50, 49, 0, direct);
    EXPECT_FALSE(r.Valide);
    EXPECT_FALSE(direct);
    ASSERT_EQ(p.Count(), 1);
    // The final value is taken from the initial one, without any fit.
    EXPECT_EQ(p.Parametre(0)->ValeurFinal, 1.5);
    // The curve is drawn even though the result is not valid: the first abscissa is 1, so k*X =
    // 1.5 × 1.
    EXPECT_NEAR(cible.Y[0], 1.5, 1e-12);
}

// Two runs in the same process must agree exactly, so an earlier fit may not leave any state that
// changes the next.
TEST(ModelisationEstimation, MemeAjustementDeuxFoisMemesNombres) {
    InitListeModeles();
    const TCourbeFit s = Bruitee(
        500, 0, 0.01,
        [](double x) { return 0.2 + 1.5 * std::exp(-0.04 * 2 * pi * 3 * x) * std::cos(2 * pi * 3 * x); },
        0.05);
    std::string textes[2];
    TCourbeFit cibles[2];
    // The estimate is rebuilt on each turn, otherwise the second fit would start from the values
    // refined by the first.
    for (int k = 0; k < 2; ++k) {
        Estimation e = Estime(s, 15);
        ASSERT_TRUE(e.r.Valide);
        // The literal 500 and 499 must follow the number of points asked of Bruitee above.
        const TResultatFit r = TModeleNL::Execute(s, cibles[k], 0, 0, e.p, FormuleModele(15, 0, "", false),
                                                  15, e.p.Count(), 500, 499, 0);
        ASSERT_TRUE(r.Valide);
        textes[k] = TConversionCollectionParametre::CollectionToString(e.p) + std::to_string(r.Critere);
    }
    EXPECT_EQ(textes[0], textes[1]);
    // Compares the doubles exactly, which is stricter than the criterion in the text, since
    // to_string keeps only six decimals.
    EXPECT_EQ(cibles[0].Y, cibles[1].Y);
}

} // namespace
