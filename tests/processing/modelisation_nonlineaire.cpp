// Levenberg-Marquardt on formulas with named parameters.
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/modelisation/listemodeles.h"
#include "processing/modelisation/modelenl.h"
#include "core/base/numerique/parametre.h"
#include "shared/runtime.h"
#include "tests/processing/echantillons_fit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

namespace {
using std::numbers::pi;

TCollectionParametre Parametres(std::initializer_list<std::pair<const char*, double>> valeurs) {
    TCollectionParametre p;
    for (const auto& [nom, v] : valeurs) {
        TParametre* q = p.AjouteParametre();
        q->Nom = nom;
        q->ValeurInitial = v;
        q->Actif = true;
    }
    return p;
}

TEST(ModelisationNL, GenresDuCatalogueSurDonneesExactes) {
    InitListeModeles();
    struct Cas {
        int genre;
        std::function<double(double)> f;
        double x0, dx;
        std::vector<std::pair<const char*, double>> vrais, depart;
    };
    const std::string D = NomDelta(), T = NomTau();
    const Cas cas[] = {
        {5, [](double x) { return 2 * std::pow(x, 0.7); }, 0.5, 0.05, {{"a", 2}, {"b", 0.7}}, {{"a", 1.5}, {"b", 1}}},
        {7, [](double x) { return 3 * std::exp(0.5 / x); }, 0.5, 0.05, {{"a", 3}, {"b", 0.5}}, {{"a", 2}, {"b", 1}}},
        {8, [](double x) { return 4 * (1 - std::exp(-(x - 0.2) / 1.5)) + 1; }, 0, 0.05,
         {{"A", 4}, {D.c_str(), 0.2}, {T.c_str(), 1.5}, {"V0", 1}}, {{"A", 3}, {D.c_str(), 0.2}, {T.c_str(), 1}, {"V0", 0.5}}},
        {9, [](double x) { return 4 * std::exp(-(x - 0.2) / 1.5) - 1; }, 0, 0.05,
         {{"A", 4}, {D.c_str(), 0.2}, {T.c_str(), 1.5}, {"V0", -1}}, {{"A", 3}, {D.c_str(), 0.2}, {T.c_str(), 1}, {"V0", 0}}},
        {11, [](double x) { return 1 + 3 * std::log10(x); }, 0.5, 0.05, {{"a", 1}, {"b", 3}}, {{"a", 0}, {"b", 1}}},
        {14, [](double x) { return 0.5 + 2 * std::exp(-0.05 * 2 * pi * 2 * x) * std::sin(2 * pi * 2 * x + 0.4); }, 0, 0.01,
         {{"Yo", 0.5}, {"Ym", 2}, {"m", 0.05}, {"Fo", 2}, {"Phi", 0.4}}, {{"Yo", 0.4}, {"Ym", 1.8}, {"m", 0.04}, {"Fo", 1.97}, {"Phi", 0.3}}},
        {15, [](double x) { return 0.5 + 2 * std::exp(-0.05 * 2 * pi * 2 * x) * std::cos(2 * pi * 2 * x + 0.4); }, 0, 0.01,
         {{"Yo", 0.5}, {"Ym", 2}, {"m", 0.05}, {"Fo", 2}, {"Phi", 0.4}}, {{"Yo", 0.4}, {"Ym", 1.8}, {"m", 0.04}, {"Fo", 1.97}, {"Phi", 0.3}}},
    };
    for (const auto& c : cas) {
        TCourbeFit s = Echantillonne(300, c.x0, c.dx, c.f), cible;
        TCollectionParametre p;
        for (const auto& [nom, v] : c.depart) {
            TParametre* q = p.AjouteParametre();
            q->Nom = nom;
            q->ValeurInitial = v;
            // The delay of kinds 8 and 9 trades with the amplitude: given, not adjusted.
            q->Actif = nom != D;
        }
        const std::string formule = FormuleModele(c.genre, 0, "", false);
        const TResultatFit r = TModeleNL::Execute(s, cible, 0, 0, p, formule, c.genre, p.Count(), -1, 299, 0);
        EXPECT_TRUE(r.Valide) << formule;
        for (size_t i = 0; i < c.vrais.size(); ++i)
            EXPECT_NEAR(p.Parametre(static_cast<int>(i))->ValeurFinal, c.vrais[i].second,
                        1e-5 * std::max(1.0, std::fabs(c.vrais[i].second)))
                << formule << " " << c.vrais[i].first;
        EXPECT_NEAR(r.Correlation, 1, 1e-6) << formule;
        EXPECT_EQ(cible.Count(), 300);
    }
}

TEST(ModelisationNL, ParametresFixesEtDepartNul) {
    TCourbeFit s = Echantillonne(50, 0, 0.1, [](double x) { return 2 * x + 3; }), cible;
    // All fixed: one pass, valid, drawn with the given values.
    TCollectionParametre p = Parametres({{"a", 1}, {"b", 1}});
    p.Parametre(0)->Actif = false;
    p.Parametre(1)->Actif = false;
    TResultatFit r = TModeleNL::Execute(s, cible, 0, 0, p, "a*X+b", 18, 2, -1, 49, 0);
    EXPECT_TRUE(r.Valide);
    EXPECT_EQ(p.Parametre(0)->ValeurFinal, 1);
    EXPECT_EQ(p.Parametre(0)->Precision, 0);
    ASSERT_EQ(cible.Count(), 500);
    EXPECT_NEAR(cible.Y.back(), 1 * 4.9 + 1, 1e-12);
    // Starting from zero: the step 0.01 still moves the parameters; without uncertainties each
    // precision is |value| / 10000.
    p = Parametres({{"a", 0}, {"b", 0}});
    r = TModeleNL::Execute(s, cible, 0, 0, p, "a*X+b", 18, 2, -1, 49, 0);
    EXPECT_TRUE(r.Valide);
    EXPECT_NEAR(p.Parametre(0)->ValeurFinal, 2, 1e-7);
    EXPECT_NEAR(p.Parametre(1)->ValeurFinal, 3, 1e-7);
    EXPECT_DOUBLE_EQ(p.Parametre(0)->Precision, std::fabs(p.Parametre(0)->ValeurFinal) / 10000);
    // One fixed among two.
    p = Parametres({{"a", 0}, {"b", 5}});
    p.Parametre(1)->Actif = false;
    r = TModeleNL::Execute(s, cible, 0, 0, p, "a*X+b", 18, 2, -1, 49, 0);
    EXPECT_TRUE(r.Valide);
    EXPECT_EQ(p.Parametre(1)->ValeurFinal, 5);
    EXPECT_NEAR(p.Parametre(0)->ValeurFinal, 2 - 2 * 2.45 / (4.9 * 4.9 / 3 + 0.0817), 0.2);
}

TEST(ModelisationNL, EchecsSignales) {
    TCourbeFit s = Echantillonne(30, 0, 0.1, [](double x) { return 2 * x + 3; }), cible;
    // A parameter absent from the formula leaves the matrix singular.
    TCollectionParametre p = Parametres({{"a", 1}, {"c", 1}});
    EXPECT_FALSE(TModeleNL::Execute(s, cible, 0, 0, p, "a*X+b", 18, 2, -1, 29, 0).Valide);
    // A NaN ordinate in the range: not valid.
    s.Y[10] = std::numeric_limits<double>::quiet_NaN();
    p = Parametres({{"a", 1}, {"b", 1}});
    EXPECT_FALSE(TModeleNL::Execute(s, cible, 0, 0, p, "a*X+b", 18, 2, -1, 29, 0).Valide);
    // An empty range.
    EXPECT_FALSE(TModeleNL::Execute(s, cible, 0, 0, p, "a*X+b", 18, 2, -1, 3, 5).Valide);
}

TEST(ModelisationNL, MemeAjustementDeuxFoisIdentique) {
    std::mt19937_64 g(7);
    std::normal_distribution<double> bruit(0, 0.05);
    TCourbeFit s = Echantillonne(400, 0, 0.01, [&](double x) {
        return 1 + 2 * std::exp(-0.1 * 2 * pi * 3 * x) * std::sin(2 * pi * 3 * x + 0.5) + bruit(g);
    });
    TCourbeFit c1, c2;
    TCollectionParametre p1 = Parametres({{"Yo", 0.8}, {"Ym", 1.5}, {"m", 0.08}, {"Fo", 2.9}, {"Phi", 0.3}});
    TCollectionParametre p2 = Parametres({{"Yo", 0.8}, {"Ym", 1.5}, {"m", 0.08}, {"Fo", 2.9}, {"Phi", 0.3}});
    const std::string f = FormuleModele(14, 0, "", false);
    const TResultatFit r1 = TModeleNL::Execute(s, c1, 0, 0.15, p1, f, 14, 5, -1, 399, 0);
    const TResultatFit r2 = TModeleNL::Execute(s, c2, 0, 0.15, p2, f, 14, 5, -1, 399, 0);
    ASSERT_TRUE(r1.Valide);
    EXPECT_NEAR(p1.Parametre(3)->ValeurFinal, 3, 0.01);
    EXPECT_EQ(r1.Critere, r2.Critere);
    EXPECT_EQ(r1.EcartType, r2.EcartType);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p1.Parametre(i)->ValeurFinal, p2.Parametre(i)->ValeurFinal);
        EXPECT_EQ(p1.Parametre(i)->Precision, p2.Parametre(i)->Precision);
    }
    EXPECT_EQ(c1.Y, c2.Y);
    // √(Σr²) / (N − M) with residuals of the noise's size.
    EXPECT_NEAR(r1.EcartType, 0.05 * std::sqrt(400.0) / 395, 0.0005);
}

int appelsEchap = 0;
bool EchapTenuAuDebut() {
    return ++appelsEchap <= 3;
}
bool EchapApresUnPas() {
    return ++appelsEchap >= 3;
}

TEST(ModelisationNL, EchapArreteLesIterations) {
    TCourbeFit s = Echantillonne(100, 0.5, 0.05, [](double x) { return 3 * std::exp(0.5 / x); }), cible;
    // Held when the fit starts: waited for, then the fit runs to its end.
    appelsEchap = 0;
    PiroxSetEscapeHook(&EchapTenuAuDebut);
    TCollectionParametre p = Parametres({{"a", 2}, {"b", 1}});
    TResultatFit r = TModeleNL::Execute(s, cible, 0, 0, p, "a*Exp(b/X)", 7, 2, -1, 99, 0);
    EXPECT_TRUE(r.Valide);
    EXPECT_NEAR(p.Parametre(0)->ValeurFinal, 3, 1e-5);
    // Pressed during the iterations: stops after the first step, valid, current coefficients kept.
    appelsEchap = 0;
    PiroxSetEscapeHook(&EchapApresUnPas);
    p = Parametres({{"a", 2}, {"b", 1}});
    r = TModeleNL::Execute(s, cible, 0, 0, p, "a*Exp(b/X)", 7, 2, -1, 99, 0);
    PiroxSetEscapeHook(nullptr);
    EXPECT_TRUE(r.Valide);
    EXPECT_NE(p.Parametre(0)->ValeurFinal, 2);
    EXPECT_GT(std::fabs(p.Parametre(0)->ValeurFinal - 3), 1e-5);
}

bool echapDemande = false;
bool EchapDemande() {
    return echapDemande;
}

// A clock of the test's own: each reading moves it 10 ms on, so that the lengths of the waits are
// counted in readings of the clock, however slowly a loaded machine runs them.
std::atomic<unsigned long long> horlogeEssai{0};
unsigned long long HorlogeEssai() {
    return horlogeEssai += 10000;
}

// TEMPO in a model: the waits of one evaluation pass add up to at most a second; Escape stops the fit,
// which keeps its best coefficients.
TEST(ModelisationNL, TempoPlafonneEtEchap) {
    TCourbeFit s = Echantillonne(5, 0, 1, [](double x) { return 2 * x + 1; }), cible;
    TCollectionParametre p = Parametres({{"a", 1}, {"b", 0}});
    echapDemande = false;
    PiroxSetEscapeHook(&EchapDemande);
    PiroxSetHorlogeHook(&HorlogeEssai);
    const auto secondes = [](unsigned long long debut) {
        return static_cast<double>(PiroxMicroSecondes() - debut) / 1e6;
    };
    const unsigned long long debut = PiroxMicroSecondes();
    double premierPas = 0;
    // Escape is pressed when the first step is drawn: six passes (start, two derivatives, trial, two
    // derivatives), each of 5 × 400 ms without the cap, a second with it.
    const TResultatFit r = TModeleNL::Execute(s, cible, 0, 0, p, "a*X+b+0*TEMPO(400)", 18, 2, -1, 4, 0, "",
                                              "", [&](const TCourbeFit&) {
                                                  if (premierPas == 0) premierPas = secondes(debut);
                                                  echapDemande = true;
                                              });
    const double total = secondes(debut);
    PiroxSetHorlogeHook(nullptr);
    PiroxSetEscapeHook(nullptr);
    EXPECT_TRUE(r.Valide);
    EXPECT_GT(premierPas, 3.5);
    EXPECT_LT(premierPas, 9);
    EXPECT_LT(total - premierPas, 1) << "no wait once stopped";
    // TEMPO outside a fit waits as asked again.
    EXPECT_EQ(parser_etat::BudgetAttente(), -1);
    EXPECT_NE(p.Parametre(0)->ValeurFinal, 1);
}

TEST(ModelisationNL, CalculSansOptimisation) {
    TCourbeFit s = Echantillonne(20, 0, 1, [](double x) { return x * x; }), cible;
    TCollectionParametre p = Parametres({{"k", 2}});
    const TResultatFit r = TModeleNL::CalculSansOptimisation(s, cible, 0, 0, p, "k*X^2", 18, 1, -1, 19, 0);
    EXPECT_TRUE(r.Valide);
    EXPECT_EQ(p.Parametre(0)->ValeurFinal, 2);
    ASSERT_EQ(cible.Count(), 20);
    EXPECT_DOUBLE_EQ(cible.Y[3], 18);
    EXPECT_GT(r.Critere, 0);
}

} // namespace

namespace {
// Σr² of a fit from its standard deviation √(Σr²) / (N − M).
double SommeCarres(const TResultatFit& r, int n, int m) {
    const double e = r.EcartType * (n - m);
    return e * e;
}
} // namespace

// On y = 2x + 1 at x = 0 … 10: a start where the model is undefined on part of the points never
// passes for a converged fit, nor does a model undefined everywhere; each says why. From starts
// where the model is defined on every point the same models reach their least-squares minimum.
TEST(ModelisationNL, DepartOuModeleIndefiniNonValide) {
    const TCourbeFit s = Echantillonne(11, 0, 1, [](double x) { return 2 * x + 1; });
    struct Cas {
        const char* formule;
        std::vector<std::pair<const char*, double>> depart;
        bool valide;
        double sommeCarres; // of the valid fits
        const char* raison; // start of the message of the others
    } cas[] = {
        {"sqrt(b1-X)", {{"b1", 5}}, false, 0, "L'ajustement s'est arrêté au sortir d'une zone où le modèle n'était pas défini en 5 des 11 points"},
        {"b1/(X-b2)", {{"b1", 1}, {"b2", 5}}, false, 0, "L'ajustement s'est arrêté au sortir d'une zone où le modèle n'était pas défini en 1 des 11 points"},
        {"b1*sqrt(-1-X*X)", {{"b1", 1}}, false, 0, "Le modèle n'est pas défini en 11 des 11 points"},
        {"b1*ln(X-20)", {{"b1", 2}}, false, 0, "Le modèle n'est pas défini en 11 des 11 points"},
        {"sqrt(b1-X)", {{"b1", 20}}, true, 460.1512, ""},
        {"b1/(X-b2)", {{"b1", -80}, {"b2", 13}}, true, 66.2083, ""},
    };
    for (const Cas& c : cas) {
        TCollectionParametre p;
        for (const auto& [nom, v] : c.depart) {
            TParametre* q = p.AjouteParametre();
            q->Nom = nom;
            q->ValeurInitial = v;
            q->Actif = true;
        }
        TCourbeFit cible;
        const int m = p.Count();
        const TResultatFit r = TModeleNL::Execute(s, cible, 0, 0, p, c.formule, 18, m, -1, 10, 0);
        EXPECT_EQ(r.Valide, c.valide) << c.formule << " " << c.depart[0].second << " : " << r.Message;
        if (c.valide) {
            EXPECT_NEAR(SommeCarres(r, 11, m), c.sommeCarres, 1e-3) << c.formule;
            EXPECT_TRUE(r.Message.empty()) << r.Message;
        } else {
            EXPECT_EQ(r.Message.rfind(c.raison, 0), 0u) << c.formule << " : " << r.Message;
        }
    }
}

namespace {
// The parameters of a user model, all adjusted, in the order given.
TCollectionParametre Depart(const std::vector<std::pair<std::string, double>>& valeurs) {
    TCollectionParametre p;
    for (const auto& [nom, v] : valeurs) {
        TParametre* q = p.AjouteParametre();
        q->Nom = nom;
        q->ValeurInitial = v;
        q->ValeurFinal = 1234.5;
        q->Actif = true;
    }
    return p;
}
} // namespace

// Each failure says why and is not valid; the parameters come back at their starting values, with
// no uncertainty and no quality figures. Beside them, fits that must stay valid.
TEST(ModelisationNL, EchecsDitsEtValeursDeDepartRendues) {
    std::vector<std::pair<std::string, double>> dix;
    std::string polynome = "p0";
    dix.emplace_back("p0", 1);
    for (int k = 1; k < 10; ++k) {
        dix.emplace_back("p" + std::to_string(k), 0.5);
        polynome += "+p" + std::to_string(k) + "*X^" + std::to_string(k);
    }
    std::vector<std::pair<std::string, double>> neuf(dix.begin(), dix.end() - 1);
    const std::string polynome9 = polynome.substr(0, polynome.rfind("+p9"));
    struct Cas {
        const char* nom;
        std::string formule;
        std::vector<std::pair<std::string, double>> depart;
        int points;
        bool valide;
        std::string message; // whole, or the start of it
    };
    const Cas cas[] = {
        {"ten parameters", polynome, dix, 11, false, "Le modèle a 10 paramètres : au plus 9 peuvent être ajustés"},
        {"three parameters on two points", "a*X^2+b*X+c", {{"a", 1}, {"b", 2}, {"c", 3}}, 2, false,
         "Le modèle a 3 paramètres à ajuster pour 2 points : il faut au moins autant de points que de paramètres"},
        {"running off toward a pole", "b1/(X-b2)", {{"b1", 1}, {"b2", -3}}, 11, false,
         "Les paramètres s'emballent (ils croissent de plusieurs ordres de grandeur, comme vers un pôle) : "
         "l'ajustement n'a pas convergé"},
        {"undefined at the start", "sqrt(b1-X)", {{"b1", 5}}, 11, false,
         "L'ajustement s'est arrêté au sortir d'une zone où le modèle n'était pas défini en 5 des 11 points"},
        {"undefined everywhere", "b1*ln(X-20)", {{"b1", 2}}, 11, false,
         "Le modèle n'est pas défini en 11 des 11 points"},
        {"a parameter the model ignores", "a*X+b+0*c", {{"a", 1}, {"b", 1}, {"c", 1}}, 11, false,
         "Le modèle ne dépend pas de l'un des paramètres"},
        {"nine parameters", polynome9, neuf, 11, true, ""},
        {"three parameters on three points", "a*X^2+b*X+c", {{"a", 1}, {"b", 2}, {"c", 3}}, 3, true, ""},
        {"the pole kept off the points", "b1/(X-b2)", {{"b1", -80}, {"b2", 13}}, 11, true, ""},
        {"a steep start", "a*X+b", {{"a", 1e-6}, {"b", 1e5}}, 11, true, ""},
    };
    for (const Cas& c : cas) {
        const TCourbeFit s = Echantillonne(c.points, 0, 1, [](double x) { return 2 * x + 1; });
        TCollectionParametre p = Depart(c.depart);
        TCourbeFit cible;
        const TResultatFit r =
            TModeleNL::Execute(s, cible, 0.1, 0.1, p, c.formule, 18, p.Count(), -1, c.points - 1, 0);
        EXPECT_EQ(r.Valide, c.valide) << c.nom << " : " << r.Message;
        EXPECT_EQ(r.Message.substr(0, c.message.size()), c.message) << c.nom;
        if (c.valide) {
            EXPECT_TRUE(r.Message.empty()) << c.nom << " : " << r.Message;
            continue;
        }
        EXPECT_EQ(r.EcartType, 0) << c.nom;
        EXPECT_EQ(r.Correlation, 0) << c.nom;
        EXPECT_EQ(r.Critere, 0) << c.nom;
        ASSERT_EQ(p.Count(), static_cast<int>(c.depart.size())) << c.nom;
        for (int i = 0; i < p.Count(); ++i) {
            EXPECT_EQ(p.Parametre(i)->ValeurFinal, c.depart[static_cast<size_t>(i)].second) << c.nom << " " << i;
            EXPECT_EQ(p.Parametre(i)->ValeurInitial, c.depart[static_cast<size_t>(i)].second) << c.nom << " " << i;
            EXPECT_EQ(p.Parametre(i)->Precision, 0) << c.nom << " " << i;
            EXPECT_TRUE(p.Parametre(i)->Actif) << c.nom << " " << i;
        }
    }
}
