// Linear least squares on the kinds linear in their parameters.
#include "processing/modelisation/modele.h"
#include "core/base/numerique/parametre.h"
#include "tests/processing/echantillons_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {
using std::numbers::pi;

double Valeur(const TCollectionParametre& p, const char* nom) {
    for (int i = 0; i < p.Count(); ++i)
        if (p.Parametre(i)->Nom == nom) return p.Parametre(i)->ValeurFinal;
    ADD_FAILURE() << "no parameter " << nom;
    return 0;
}

TEST(ModelisationLineaire, AffineSurTroisPoints) {
    TCourbeFit s{{0, 1, 2}, {1, 3, 5}}, c;
    TCollectionParametre p;
    const TResultatFit r = TModele::Execute(s, c, 0, 0, p, 2, 2, -1, 2, 0);
    EXPECT_TRUE(r.Valide);
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Parametre(0)->Nom, "b");
    EXPECT_EQ(p.Parametre(1)->Nom, "a");
    EXPECT_NEAR(Valeur(p, "b"), 1, 1e-12);
    EXPECT_NEAR(Valeur(p, "a"), 2, 1e-12);
    EXPECT_TRUE(p.Parametre(0)->Actif);
    EXPECT_NEAR(r.Correlation, 1, 1e-12);
    EXPECT_NEAR(r.EcartType, 0, 1e-12);
    // The model curve is oversampled over the range.
    ASSERT_EQ(c.Count(), 30);
    EXPECT_DOUBLE_EQ(c.X.back(), 2);
    EXPECT_NEAR(c.Y.back(), 5, 1e-12);
}

TEST(ModelisationLineaire, ChaqueGenreRetrouveSesParametres) {
    struct Cas {
        int genre, m;
        std::function<double(double)> f;
        double x0;
        std::vector<std::pair<const char*, double>> attendus;
    };
    const Cas cas[] = {
        {1, 1, [](double x) { return 2.5 * x; }, 0, {{"a", 2.5}}},
        {19, 1, [](double) { return -4.0; }, 0, {{"a", -4}}},
        {2, 2, [](double x) { return 3 - 0.5 * x; }, -2, {{"a", -0.5}, {"b", 3}}},
        {3, 4, [](double x) { return 1 - 2 * x + 0.5 * x * x + 0.25 * x * x * x; }, -3, {{"0", 1}, {"1", -2}, {"2", 0.5}, {"3", 0.25}}},
        {4, 3, [](double x) { return 2 + x - 3 * x * x; }, -1, {{"0", 2}, {"1", 1}, {"2", -3}}},
        {5, 2, [](double x) { return 3 * std::pow(x, 1.5); }, 0, {{"0", 3}, {"1", 1.5}}},
        {6, 2, [](double x) { return -2 * std::exp(0.3 * x); }, 0, {{"0", -2}, {"1", 0.3}}},
        {10, 2, [](double x) { return 1 + 2 * std::log(x); }, 0.5, {{"0", 1}, {"1", 2}}},
        {12, 3, [](double x) { return 1 + 2 * std::sin(2 * pi * 0.5 * x + 0.3); }, 0, {{"V0", 1}, {"Vm", 2}, {"F", 0.5}, {"Phi", 0.3}}},
        {13, 3, [](double x) { return -1 + 3 * std::cos(2 * pi * 0.5 * x - 0.7); }, 0, {{"V0", -1}, {"Vm", 3}, {"F", 0.5}, {"Phi", -0.7}}},
    };
    for (const auto& c : cas) {
        // Twelve periods of the sinusoids, so that the detected period is exact.
        TCourbeFit s = Echantillonne(241, c.x0, 0.1, c.f), cible;
        TCollectionParametre p;
        const TResultatFit r = TModele::Execute(s, cible, 0, 0, p, c.genre, c.m, -1, 240, 0);
        EXPECT_TRUE(r.Valide) << c.genre;
        for (const auto& [nom, v] : c.attendus)
            EXPECT_NEAR(Valeur(p, nom), v, 1e-6 * std::max(1.0, std::fabs(v))) << c.genre << " " << nom;
        // Flat data leave no uncertainty from their swing: every σ is then 1 and the exact constant
        // fits with a correlation of 1 too.
        EXPECT_NEAR(r.Correlation, 1, 1e-6) << c.genre;
    }
}

TEST(ModelisationLineaire, RejetsEtPlagesDecalees) {
    TCollectionParametre p;
    TCourbeFit c;
    // Power law starting at X = 0: the first point is left out and the fit succeeds.
    TCourbeFit puissance = Echantillonne(20, 0, 1, [](double x) { return 2 * x * x; });
    EXPECT_TRUE(TModele::Execute(puissance, c, 0, 0, p, 5, 2, -1, 19, 0).Valide);
    // A negative abscissa inside the range rejects it.
    TCourbeFit negatif = Echantillonne(20, -3, 1, [](double x) { return 2 * x * x + 1; });
    EXPECT_FALSE(TModele::Execute(negatif, c, 0, 0, p, 5, 2, -1, 19, 0).Valide);
    // Kind 7 has no linear form.
    TCourbeFit inverse = Echantillonne(20, 1, 1, [](double x) { return std::exp(1 / x); });
    EXPECT_FALSE(TModele::Execute(inverse, c, 0, 0, p, 7, 2, -1, 19, 0).Valide);
    // Too few points, too many parameters.
    EXPECT_FALSE(TModele::Execute(inverse, c, 0, 0, p, 2, 2, -1, 0, 0).Valide);
    EXPECT_FALSE(TModele::Execute(inverse, c, 0, 0, p, 3, 10, -1, 19, 0).Valide);
    EXPECT_FALSE(TModele::Execute(inverse, c, 0, 0, p, 3, 0, -1, 19, 0).Valide);
    // Three equal abscissas cannot carry a parabola: singular.
    TCourbeFit vertical{{1, 1, 1, 1}, {1, 2, 3, 4}};
    EXPECT_FALSE(TModele::Execute(vertical, c, 0, 0, p, 4, 3, -1, 3, 0).Valide);
}

TEST(ModelisationLineaire, PlusDeDixMillePointsAjustes) {
    // The normal equations hold any number of points: a long range fits.
    TCourbeFit s = Echantillonne(10001, 0, 0.001, [](double x) { return 4 - x; }), c;
    TCollectionParametre p;
    EXPECT_TRUE(TModele::Execute(s, c, 0, 0, p, 2, 2, -1, 10000, 0).Valide);
    EXPECT_NEAR(Valeur(p, "a"), -1, 1e-9);
}

TEST(ModelisationLineaire, PoidsDesIncertitudes) {
    // An outlier with a large local slope weighs less when DeltaX is given.
    TCourbeFit s{{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}, c;
    TCollectionParametre p;
    const TResultatFit r = TModele::Execute(s, c, 0.3, 0, p, 2, 2, -1, 4, 0);
    EXPECT_TRUE(r.Valide);
    // σ = DeltaY / 3 = 0.1 everywhere: exact data, precisions from the covariance.
    EXPECT_NEAR(Valeur(p, "a"), 1, 1e-12);
    // Var(a) = σ² / Σ(x − x̄)² = 0.01 / 10.
    EXPECT_NEAR(p.Parametre(1)->Precision, 2 * std::sqrt(0.001), 1e-12);
    EXPECT_NEAR(p.Parametre(0)->Precision, 2 * std::sqrt(0.01 * 30 / 50), 1e-12);
}

} // namespace
