// Levenberg-Marquardt against NIST's certified values for nonlinear regression (data/nist), each
// problem fitted as a user formula from both of NIST's starting points.
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/modelisation/modelenl.h"
#include "processing/modelisation/parametre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ProblemeNIST {
    std::vector<double> depart1, depart2, certifie, ecartCertifie;
    double sommeCarres = 0;
    TCourbeFit donnees;
};

ProblemeNIST Lit(const std::string& nom) {
    ProblemeNIST p;
    std::ifstream f(std::string(PIROX_SOURCE_DIR) + "/tests/processing/data/nist/" + nom + ".dat");
    EXPECT_TRUE(f.good()) << nom;
    std::string ligne;
    bool dansDonnees = false;
    while (std::getline(f, ligne)) {
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        int numero;
        double d1, d2, c, e;
        if (dansDonnees) {
            std::istringstream s(ligne);
            double y, x;
            if (s >> y >> x) {
                p.donnees.X.push_back(x);
                p.donnees.Y.push_back(y);
            }
        } else if (std::sscanf(ligne.c_str(), " b%d = %lf %lf %lf %lf", &numero, &d1, &d2, &c, &e) == 5) {
            p.depart1.push_back(d1);
            p.depart2.push_back(d2);
            p.certifie.push_back(c);
            p.ecartCertifie.push_back(e);
        } else if (ligne.rfind("Residual Sum of Squares:", 0) == 0) {
            p.sommeCarres = std::stod(ligne.substr(24));
        } else if (ligne.rfind("Data:", 0) == 0 && ligne.find('x') != std::string::npos &&
                   ligne.find("Response") == std::string::npos) {
            dansDonnees = true;
        }
    }
    return p;
}

// Correct significant digits of a value (0 to 11).
double Chiffres(double v, double certifie) {
    if (!std::isfinite(v)) return 0;
    if (v == certifie) return 11;
    const double lre = -std::log10(std::fabs(v - certifie) / std::fabs(certifie));
    return std::clamp(lre, 0.0, 11.0);
}

struct Resultat {
    bool valide = false;
    double chiffresMin = 0, chiffresEcartMin = 0;
};

Resultat Ajuste(const ProblemeNIST& p, const std::string& formule, const std::vector<double>& depart) {
    TClass_FonctionCalcul::SetModeRadian(true);
    TModeleNL m;
    m.Formule = formule;
    m.GenreFit = 18;
    // A uniform uncertainty of 1 (DeltaY = 3): χ² is the residual sum of squares.
    m.DeltaY = 3;
    m.FNumPointDebut = 0;
    m.FNumPointFin = p.donnees.Count() - 1;
    m.FNumPointTotal = p.donnees.Count();
    for (size_t i = 0; i < depart.size(); ++i) {
        std::string nom = "b";
        nom += std::to_string(i + 1);
        m.IntroduireCoefficient(static_cast<int>(i) + 1, nom, NLActif, depart[i]);
    }
    TCourbeFit cible;
    m.CalculerModele(p.donnees, cible, static_cast<int>(depart.size()));
    Resultat r;
    r.valide = m.OkModele;
    r.chiffresMin = r.chiffresEcartMin = 11;
    const int n = p.donnees.Count(), k = static_cast<int>(depart.size());
    const double s2 = m.ChiCarre / (n - k);
    for (int i = 0; i < k; ++i) {
        const double v = m.TCoeff[static_cast<size_t>(i + 1)];
        const double ecart = std::sqrt(m.Covar[static_cast<size_t>(i + 1)][static_cast<size_t>(i + 1)] * s2);
        r.chiffresMin = std::min(r.chiffresMin, Chiffres(v, p.certifie[static_cast<size_t>(i)]));
        r.chiffresEcartMin =
            std::min(r.chiffresEcartMin, Chiffres(ecart, p.ecartCertifie[static_cast<size_t>(i)]));
    }
    if (!r.valide) r.chiffresMin = r.chiffresEcartMin = 0;
    return r;
}

TEST(ModelisationNIST, ProblemesDepuisLesDeuxDeparts) {
    // The formulas in the formula language; Nelson has two predictors and no formula of X alone.
    const std::map<std::string, std::string> formules = {
        {"Misra1a", "b1*(1-exp(-b2*X))"},
        {"Misra1b", "b1*(1-(1+b2*X/2)^(-2))"},
        {"Misra1c", "b1*(1-(1+2*b2*X)^(-0.5))"},
        {"Misra1d", "b1*b2*X*((1+b2*X)^(-1))"},
        {"Chwirut1", "exp(-b1*X)/(b2+b3*X)"},
        {"Chwirut2", "exp(-b1*X)/(b2+b3*X)"},
        {"DanWood", "b1*X^b2"},
        {"BoxBOD", "b1*(1-exp(-b2*X))"},
        {"MGH09", "b1*(X^2+X*b2)/(X^2+X*b3+b4)"},
        {"MGH17", "b1+b2*exp(-X*b4)+b3*exp(-X*b5)"},
        {"Rat42", "b1/(1+exp(b2-b3*X))"},
        {"Lanczos1", "b1*exp(-b2*X)+b3*exp(-b4*X)+b5*exp(-b6*X)"},
        {"Lanczos3", "b1*exp(-b2*X)+b3*exp(-b4*X)+b5*exp(-b6*X)"},
        {"Gauss1", "b1*exp(-b2*X)+b3*exp(-(X-b4)^2/b5^2)+b6*exp(-(X-b7)^2/b8^2)"},
        {"Gauss2", "b1*exp(-b2*X)+b3*exp(-(X-b4)^2/b5^2)+b6*exp(-(X-b7)^2/b8^2)"},
        {"Gauss3", "b1*exp(-b2*X)+b3*exp(-(X-b4)^2/b5^2)+b6*exp(-(X-b7)^2/b8^2)"},
        {"Kirby2", "(b1+b2*X+b3*X^2)/(1+b4*X+b5*X^2)"},
        {"Hahn1", "(b1+b2*X+b3*X^2+b4*X^3)/(1+b5*X+b6*X^2+b7*X^3)"},
        {"Thurber", "(b1+b2*X+b3*X^2+b4*X^3)/(1+b5*X+b6*X^2+b7*X^3)"},
        {"Roszman1", "b1-b2*X-arctan(b3/(X-b4))/pi"},
        {"ENSO", "b1+b2*cos(2*pi*X/12)+b3*sin(2*pi*X/12)+b5*cos(2*pi*X/b4)+b6*sin(2*pi*X/b4)"
                 "+b8*cos(2*pi*X/b7)+b9*sin(2*pi*X/b7)"},
    };
    std::ostringstream table;
    table << "| problem | start | valid | digits of the parameters | digits of their standard deviations |\n"
          << "|---|---|---|---|---|\n";
    std::map<std::string, double> chiffres;
    for (const auto& [nom, formule] : formules) {
        const ProblemeNIST p = Lit(nom);
        ASSERT_FALSE(p.donnees.X.empty()) << nom;
        ASSERT_EQ(p.depart1.size(), p.certifie.size()) << nom;
        for (int depart = 1; depart <= 2; ++depart) {
            const Resultat r = Ajuste(p, formule, depart == 1 ? p.depart1 : p.depart2);
            char ligne[160];
            std::snprintf(ligne, sizeof ligne, "| %s | %d | %s | %.1f | %.1f |\n", nom.c_str(), depart,
                          r.valide ? "yes" : "no", r.chiffresMin, r.chiffresEcartMin);
            table << ligne;
            chiffres[nom + std::to_string(depart)] = r.chiffresMin;
        }
    }
    std::printf("%s", table.str().c_str());
    if (const char* sortie = std::getenv("PIROX_TABLE_NIST")) std::ofstream(sortie) << table.str();
    // The lower-difficulty problems with a good start are solved to several digits.
    EXPECT_GE(chiffres["Misra1a2"], 4);
    EXPECT_GE(chiffres["DanWood2"], 4);
    // Problems whose χ² ends far below 1 are carried past the absolute threshold of 0.01.
    EXPECT_GE(chiffres["MGH172"], 4);
    EXPECT_GE(chiffres["MGH092"], 2.5);
    EXPECT_GE(chiffres["Kirby21"], 5.5);
}

} // namespace
