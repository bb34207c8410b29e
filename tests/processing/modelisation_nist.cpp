// The Levenberg-Marquardt engine against NIST's certified values for nonlinear regression (data/nist),
// each problem fitted as a user formula from both of NIST's starting points, side by side with two
// reference runs in this program: MINPACK's lmdif (cminpack) and GSL's trust-region
// Levenberg-Marquardt, both on hand-written C models with the same data and starts.
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/modelisation/modelenl.h"
#include "core/base/numerique/parametre.h"
#include "tests/processing/nist_lecture.h"

#include <gtest/gtest.h>

#include <cminpack.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {
using std::numbers::pi;

using ModeleC = std::function<double(const double* b, double x)>;

// One problem in two forms: formule goes to the project's formula parser through Projet, modele to
// both reference runs and to the residual sums. The C form counts from zero, so b1 is b[0]. An
// empty modele is allowed and is filled in by Modele.
struct Cas {
    std::string formule;
    ModeleC modele;
};

// The models in the formula language and as hand-written C; Nelson has two predictors and no
// formula of X alone.
const std::map<std::string, Cas>& Problemes() {
    // Built once on the first call, so the references handed out stay valid for the whole run. The
    // map is sorted by name, which also fixes the row order of the printed table.
    static const std::map<std::string, Cas> cas = {
        {"Misra1a", {"b1*(1-exp(-b2*X))", [](const double* b, double x) { return b[0] * (1 - std::exp(-b[1] * x)); }}},
        {"Misra1b", {"b1*(1-(1+b2*X/2)^(-2))",
                     [](const double* b, double x) { return b[0] * (1 - std::pow(1 + b[1] * x / 2, -2)); }}},
        {"Misra1c", {"b1*(1-(1+2*b2*X)^(-0.5))",
                     [](const double* b, double x) { return b[0] * (1 - std::pow(1 + 2 * b[1] * x, -0.5)); }}},
        {"Misra1d", {"b1*b2*X*((1+b2*X)^(-1))",
                     [](const double* b, double x) { return b[0] * b[1] * x / (1 + b[1] * x); }}},
        {"Chwirut1", {"exp(-b1*X)/(b2+b3*X)",
                      [](const double* b, double x) { return std::exp(-b[0] * x) / (b[1] + b[2] * x); }}},
        {"Chwirut2", {"exp(-b1*X)/(b2+b3*X)",
                      [](const double* b, double x) { return std::exp(-b[0] * x) / (b[1] + b[2] * x); }}},
        {"DanWood", {"b1*X^b2", [](const double* b, double x) { return b[0] * std::pow(x, b[1]); }}},
        {"BoxBOD", {"b1*(1-exp(-b2*X))", [](const double* b, double x) { return b[0] * (1 - std::exp(-b[1] * x)); }}},
        {"MGH09", {"b1*(X^2+X*b2)/(X^2+X*b3+b4)",
                   [](const double* b, double x) { return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]); }}},
        {"MGH17", {"b1+b2*exp(-X*b4)+b3*exp(-X*b5)",
                   [](const double* b, double x) {
                       // The decay rates come after both amplitudes: b4 (b[3]) belongs to b2 and
                       // b5 (b[4]) to b3. The order must follow the certified values, which are
                       // compared index by index.
                       return b[0] + b[1] * std::exp(-x * b[3]) + b[2] * std::exp(-x * b[4]);
                   }}},
        {"Rat42", {"b1/(1+exp(b2-b3*X))", [](const double* b, double x) { return b[0] / (1 + std::exp(b[1] - b[2] * x)); }}},
        {"Lanczos1", {"b1*exp(-b2*X)+b3*exp(-b4*X)+b5*exp(-b6*X)",
                      [](const double* b, double x) {
                          return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x) + b[4] * std::exp(-b[5] * x);
                      }}},
        {"Lanczos3", {"b1*exp(-b2*X)+b3*exp(-b4*X)+b5*exp(-b6*X)",
                      [](const double* b, double x) {
                          return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x) + b[4] * std::exp(-b[5] * x);
                      }}},
        {"Gauss1", {"b1*exp(-b2*X)+b3*exp(-(X-b4)^2/b5^2)+b6*exp(-(X-b7)^2/b8^2)", nullptr}},
        {"Gauss2", {"b1*exp(-b2*X)+b3*exp(-(X-b4)^2/b5^2)+b6*exp(-(X-b7)^2/b8^2)", nullptr}},
        {"Gauss3", {"b1*exp(-b2*X)+b3*exp(-(X-b4)^2/b5^2)+b6*exp(-(X-b7)^2/b8^2)", nullptr}},
        {"Kirby2", {"(b1+b2*X+b3*X^2)/(1+b4*X+b5*X^2)",
                    [](const double* b, double x) {
                        return (b[0] + b[1] * x + b[2] * x * x) / (1 + b[3] * x + b[4] * x * x);
                    }}},
        {"Hahn1", {"(b1+b2*X+b3*X^2+b4*X^3)/(1+b5*X+b6*X^2+b7*X^3)", nullptr}},
        {"Thurber", {"(b1+b2*X+b3*X^2+b4*X^3)/(1+b5*X+b6*X^2+b7*X^3)", nullptr}},
        {"Roszman1", {"b1-b2*X-arctan(b3/(X-b4))/pi",
                      [](const double* b, double x) { return b[0] - b[1] * x - std::atan(b[2] / (x - b[3])) / pi; }}},
        {"ENSO", {"b1+b2*cos(2*pi*X/12)+b3*sin(2*pi*X/12)+b5*cos(2*pi*X/b4)+b6*sin(2*pi*X/b4)"
                  "+b8*cos(2*pi*X/b7)+b9*sin(2*pi*X/b7)",
                  [](const double* b, double x) {
                      // b4 and b7 are periods, so b[3] and b[6] appear as divisors and each sits
                      // just before its own pair of amplitudes.
                      return b[0] + b[1] * std::cos(2 * pi * x / 12) + b[2] * std::sin(2 * pi * x / 12) +
                             b[4] * std::cos(2 * pi * x / b[3]) + b[5] * std::sin(2 * pi * x / b[3]) +
                             b[7] * std::cos(2 * pi * x / b[6]) + b[8] * std::sin(2 * pi * x / b[6]);
                  }}},
    };
    return cas;
}

// Looks up the C model of a problem; an unknown name makes at() throw. Null entries are resolved
// by name: those starting with "Gauss" share the two-peak model, and everything else falls through
// to the cubic ratio. A new null entry of another shape would therefore silently get that ratio.
ModeleC Modele(const std::string& nom) {
    const Cas& c = Problemes().at(nom);
    if (c.modele) return c.modele;
    if (nom.rfind("Gauss", 0) == 0)
        return [](const double* b, double x) {
            // The minus applies after the square, as in the formula text. The widths b5 and b8
            // enter squared, so their sign has no effect on the curve.
            return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-std::pow(x - b[3], 2) / (b[4] * b[4])) +
                   b[5] * std::exp(-std::pow(x - b[6], 2) / (b[7] * b[7]));
        };
    return [](const double* b, double x) {
        return (b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x) /
               (1 + b[4] * x + b[5] * x * x + b[6] * x * x * x);
    };
}

// Correct significant digits of a value (0 to 11).
double Chiffres(double v, double certifie) {
    // A NaN must be caught here: it would pass through clamp unchanged, and std::min in
    // ChiffresMin would then ignore it, scoring a failed parameter as a perfect one.
    if (!std::isfinite(v)) return 0;
    // Settled before the division, which would be 0/0 for a certified value of zero that is
    // matched exactly.
    if (v == certifie) return 11;
    // Minus the log of the relative error: 2.001 against 2 is off by 5e-4, which gives 3.3 digits.
    // An error larger than the certified value itself gives a negative figure, raised to 0 by the
    // clamp.
    const double lre = -std::log10(std::fabs(v - certifie) / std::fabs(certifie));
    return std::clamp(lre, 0.0, 11.0);
}

// The worst parameter decides, so a single wrong or non-finite one brings the whole fit down to
// its score. An empty b gives 11, and certifie must be at least as long as b.
double ChiffresMin(const std::vector<double>& b, const std::vector<double>& certifie) {
    double c = 11;
    for (size_t i = 0; i < b.size(); ++i)
        c = std::min(c, Chiffres(b[i], certifie[i]));
    return c;
}

// Unweighted residual sum of the C model. Both reference runs take their χ² from here rather than
// from their solver, so they are measured alike; the project's own χ² comes from its engine.
double SommeCarres(const ProblemeNIST& p, const ModeleC& f, const double* b) {
    // Where long double is wider than double, the accumulation adds less rounding of its own,
    // which matters when the sum is compared to a relative 1e-9.
    long double s = 0;
    for (int i = 0; i < p.donnees.Count(); ++i) {
        const long double r = p.donnees.Y[static_cast<size_t>(i)] - f(b, p.donnees.X[static_cast<size_t>(i)]);
        s += r * r;
    }
    return static_cast<double>(s);
}

// Common outcome of the three engines. The reference runs leave message, pas and chiffresEcart at
// their defaults; chiffresEcart starts at the maximum because Projet lowers it with a running
// minimum.
struct Resultat {
    bool valide = false;
    std::vector<double> b;
    double chi2 = 0;
    double chiffres = 0, chiffresEcart = 11;
    std::string message;
    int pas = 0;
};

// Runs the project's engine over all the points with unit weights and scores both the parameters
// and their standard deviations. The scores are computed even when the fit is not valid, so
// callers must look at valide separately.
Resultat Projet(const ProblemeNIST& p, const std::string& formule, const std::vector<double>& depart) {
    // The angle mode is a static setting, not one of this model. The C models use radians, so the
    // sines, cosines and arctangent of ENSO and Roszman1 would disagree with them in another mode.
    TClass_FonctionCalcul::SetModeRadian(true);
    TModeleNL m;
    m.Formule = formule;
    m.GenreFit = 18;
    // A uniform uncertainty of 1 (DeltaY = 3): χ² is the residual sum of squares.
    m.DeltaY = 3;
    m.FNumPointDebut = 0;
    // The last index is inclusive, hence Count() - 1, while the total below is the plain count.
    m.FNumPointFin = p.donnees.Count() - 1;
    m.FNumPointTotal = p.donnees.Count();
    for (size_t i = 0; i < depart.size(); ++i)
        m.IntroduireCoefficient(static_cast<int>(i) + 1, "b" + std::to_string(i + 1), NLActif, depart[i]);
    TCourbeFit cible;
    m.CalculerModele(p.donnees, cible, static_cast<int>(depart.size()));
    Resultat r;
    r.valide = m.OkModele;
    r.chi2 = m.ChiCarre;
    r.message = m.Message;
    r.pas = m.NumIteration;
    const int n = p.donnees.Count(), k = static_cast<int>(depart.size());
    // With unit weights the covariance lacks the scale of the noise, so it is multiplied by the
    // residual variance χ² / (n − k). With 14 points and 2 parameters the divisor is 12; n must
    // exceed k.
    const double s2 = m.ChiCarre / (n - k);
    for (int i = 0; i < k; ++i) {
        // TCoeff and Covar are indexed from 1, like the coefficients introduced above, while r.b
        // and the certified values start at 0.
        r.b.push_back(m.TCoeff[static_cast<size_t>(i + 1)]);
        const double ecart = std::sqrt(m.Covar[static_cast<size_t>(i + 1)][static_cast<size_t>(i + 1)] * s2);
        r.chiffresEcart = std::min(r.chiffresEcart, Chiffres(ecart, p.ecartCertifie[static_cast<size_t>(i)]));
    }
    r.chiffres = ChiffresMin(r.b, p.certifie);
    return r;
}

// Carries the problem and its model through the void pointer of the C libraries. The problem is
// borrowed and must outlive the solver call; the model is held by value.
struct DonneesReference {
    const ProblemeNIST* p;
    ModeleC f;
};

// Residual callback for lmdif. The unnamed arguments are the parameter count and lmdif's flag,
// neither needed here. A negative return would make lmdif stop, so 0 lets it go on.
int ResidusMinpack(void* q, int m, int, const double* x, double* fvec, int) {
    const auto& d = *static_cast<DonneesReference*>(q);
    for (int i = 0; i < m; ++i)
        fvec[i] = d.p->donnees.Y[static_cast<size_t>(i)] - d.f(x, d.p->donnees.X[static_cast<size_t>(i)]);
    return 0;
}

Resultat Minpack(const ProblemeNIST& p, const ModeleC& f, const std::vector<double>& depart) {
    DonneesReference d{&p, f};
    const int m = p.donnees.Count(), n = static_cast<int>(depart.size());
    // lmdif updates x in place, hence the copy of the start. It allocates nothing itself: fvec and
    // wa4 need m elements, fjac m × n, and the other arrays n each.
    std::vector<double> x = depart, fvec(static_cast<size_t>(m)), fjac(static_cast<size_t>(m * n)),
        diag(static_cast<size_t>(n)), qtf(static_cast<size_t>(n)), wa1(static_cast<size_t>(n)),
        wa2(static_cast<size_t>(n)), wa3(static_cast<size_t>(n)), wa4(static_cast<size_t>(m));
    std::vector<int> ipvt(static_cast<size_t>(n));
    int nfev = 0;
    // Relative tolerances of 1e-12 on the sum of squares and on the parameters, with the gradient
    // test off. A zero epsfcn takes the difference step from machine precision, and mode 1 lets
    // lmdif scale the variables itself.
    const int info = lmdif(ResidusMinpack, &d, m, n, x.data(), fvec.data(), 1e-12, 1e-12, 0, 100000, 0, diag.data(),
                           1, 100, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(), wa2.data(),
                           wa3.data(), wa4.data());
    Resultat r;
    // Codes 1 to 4 are the convergence tests. 0 means improper input, 5 the evaluation cap, and
    // higher codes tolerances too tight for further progress; x is still scored in those cases.
    r.valide = info >= 1 && info <= 4;
    r.b = x;
    r.chi2 = SommeCarres(p, f, x.data());
    r.chiffres = ChiffresMin(x, p.certifie);
    return r;
}

// Residual callback for GSL. Handing x->data to the model as a plain array relies on a stride of
// 1, whereas gsl_vector_set honours whatever stride f has.
int ResidusGsl(const gsl_vector* x, void* q, gsl_vector* f) {
    const auto& d = *static_cast<DonneesReference*>(q);
    for (size_t i = 0; i < f->size; ++i)
        gsl_vector_set(f, i, d.p->donnees.Y[i] - d.f(x->data, d.p->donnees.X[i]));
    return GSL_SUCCESS;
}

Resultat Gsl(const ProblemeNIST& p, const ModeleC& f, const std::vector<double>& depart) {
    // GSL's default handler aborts the program on an error. Turned off, a failed fit comes back as
    // a status instead; the setting is global and stays off afterwards.
    gsl_set_error_handler_off();
    DonneesReference d{&p, f};
    const size_t m = static_cast<size_t>(p.donnees.Count()), n = depart.size();
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = ResidusGsl;
    fdf.df = nullptr; // finite differences, as the other runs
    fdf.n = m;
    fdf.p = n;
    fdf.params = &d;
    gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
    gsl_multifit_nlinear_workspace* w = gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, m, n);
    // The view only points into depart; the init call below copies the start into the workspace,
    // so the caller's vector is not changed.
    gsl_vector_const_view x0 = gsl_vector_const_view_array(depart.data(), n);
    gsl_multifit_nlinear_init(&x0.vector, &fdf, w);
    int info = 0;
    // The tolerances are in a different order from lmdif's: parameter step, gradient, then sum of
    // squares. Here the first two are 1e-12 and the last is disabled.
    const int statut = gsl_multifit_nlinear_driver(10000, 1e-12, 1e-12, 0, nullptr, nullptr, &info, w);
    Resultat r;
    r.valide = statut == GSL_SUCCESS;
    // The position vector belongs to the workspace, so its values are copied out before the
    // workspace is freed. They are read even when the driver did not succeed.
    const gsl_vector* x = gsl_multifit_nlinear_position(w);
    r.b.assign(x->data, x->data + n);
    gsl_multifit_nlinear_free(w);
    r.chi2 = SommeCarres(p, f, r.b.data());
    r.chiffres = ChiffresMin(r.b, p.certifie);
    return r;
}

// Every shipped file's residual sum at its certified parameters is its certified one, to what the
// digits of the data allow: a wrong certified value or a damaged data line shows here.
TEST(ModelisationNIST, SommeDesCarresCertifiee) {
    for (const auto& [nom, cas] : Problemes()) {
        const ProblemeNIST p = Lit(nom);
        ASSERT_FALSE(p.donnees.X.empty()) << nom;
        const ModeleC f = Modele(nom);
        const double s = SommeCarres(p, f, p.certifie.data());
        // Rounding of the ordinates and of the 11-digit parameters bounds each residual's error.
        double tolerance = 0;
        for (int i = 0; i < p.donnees.Count(); ++i) {
            const double x = p.donnees.X[static_cast<size_t>(i)];
            const double r = std::fabs(p.donnees.Y[static_cast<size_t>(i)] - f(p.certifie.data(), x));
            // Largest error expected in one residual: the rounding of the ordinate plus a relative
            // 1e-10 of the model value for the rounded parameters.
            const double e = p.arrondiY[static_cast<size_t>(i)] + 1e-10 * std::fabs(f(p.certifie.data(), x));
            // An error e on a residual r changes its square by at most 2re + e². For r = 0.1 and e
            // = 0.001 that is 0.000201.
            tolerance += 2 * r * e + e * e;
        }
        // The relative floor of 1e-9 takes over where the summed bound is smaller than that.
        EXPECT_NEAR(s, p.sommeCarres, std::max(tolerance, 1e-9 * p.sommeCarres)) << nom;
    }
}

// Compares digits rather than demanding convergence everywhere: a problem that also defeats the
// reference runs from a given start does not fail the project there.
TEST(ModelisationNIST, ProblemesDepuisLesDeuxDepartsCommeLesBibliothequesDeReference) {
    std::ostringstream table;
    table << "| problem | start | valid | steps | project | lmdif | GSL | project χ² / certified | message |\n"
          << "|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& [nom, cas] : Problemes()) {
        const ProblemeNIST p = Lit(nom);
        ASSERT_FALSE(p.donnees.X.empty()) << nom;
        ASSERT_EQ(p.depart1.size(), p.certifie.size()) << nom;
        const ModeleC f = Modele(nom);
        for (int depart = 1; depart <= 2; ++depart) {
            const std::vector<double>& b0 = depart == 1 ? p.depart1 : p.depart2;
            const Resultat r = Projet(p, cas.formule, b0);
            const Resultat rm = Minpack(p, f, b0);
            const Resultat rg = Gsl(p, f, b0);
            // The better of the two reference runs sets the bar.
            const double reference = std::max(rm.chiffres, rg.chiffres);
            char ligne[300];
            std::snprintf(ligne, sizeof ligne, "| %s | %d | %s | %d | %.1f | %.1f | %.1f | %.3g | %s |\n", nom.c_str(),
                          depart, r.valide ? "yes" : "no", r.pas, r.chiffres, rm.chiffres, rg.chiffres,
                          r.chi2 / p.sommeCarres, r.message.c_str());
            table << ligne;
            const std::string cas_ = nom + " start " + std::to_string(depart);
            // One digit of slack: a reference of 10.4 asks for at least 9.4. If both reference
            // runs score 0, the bound is −1 and any result meets it.
            EXPECT_GE(r.chiffres, reference - 1) << cas_;
            if (reference >= 7) {
                EXPECT_GE(r.chiffres, 6) << cas_;
            }
            // A valid fit sits at a minimum: no reference run finds a lower χ² from the same start
            // while the project's stays far above the certified one.
            if (r.valide && r.chi2 > p.sommeCarres * (1 + 1e-6)) {
                // The project may stop in a local minimum above the certified one, provided
                // neither reference run got lower from the same start.
                EXPECT_LE(r.chi2, std::min(rm.chi2, rg.chi2) * (1 + 1e-6)) << cas_;
            }
            // Chwirut's repeated abscissas weigh like the other points: its certified χ² is reached.
            if (nom.rfind("Chwirut", 0) == 0) {
                EXPECT_TRUE(r.valide) << cas_;
                EXPECT_NEAR(r.chi2 / p.sommeCarres, 1, 1e-8) << cas_;
            }
            // A fit stopped by the step cap says so.
            if (!r.valide && r.pas >= 1000) {
                EXPECT_EQ(r.message, "Le modèle n'a pas convergé en 1000 itérations") << cas_;
            }
        }
    }
    std::printf("%s", table.str().c_str());
    // The table always goes to standard output. When the variable is set, it names a file that is
    // also written, replacing its previous content.
    if (const char* sortie = std::getenv("PIROX_TABLE_NIST")) std::ofstream(sortie) << table.str();
}

// A formula with a function of no derivative rule (FCT_CONSTANTE(b1;0) is b1) is fitted by finite
// differences: the same digits as the reference runs.
TEST(ModelisationNIST, SansDeriveesDeLaFormule) {
    for (const char* nom : {"Misra1a", "Chwirut2", "MGH09", "Thurber", "ENSO"}) {
        const ProblemeNIST p = Lit(nom);
        std::string formule = Problemes().at(nom).formule;
        // Wraps the first b1, and each of these formulas has just one. Misra1a becomes
        // fct_constante(b1;0)*(1-exp(-b2*X)), the same function of the parameters, so the
        // unchanged C model still serves the reference runs.
        formule.replace(formule.find("b1"), 2, "fct_constante(b1;0)");
        const ModeleC f = Modele(nom);
        for (int depart = 1; depart <= 2; ++depart) {
            const std::vector<double>& b0 = depart == 1 ? p.depart1 : p.depart2;
            const Resultat r = Projet(p, formule, b0);
            const double reference = std::max(Minpack(p, f, b0).chiffres, Gsl(p, f, b0).chiffres);
            // Validity is required from both starts here, unlike in the table test, where only the
            // Chwirut problems must be valid.
            EXPECT_TRUE(r.valide) << nom << " " << depart;
            EXPECT_GE(r.chiffres, reference - 1) << nom << " " << depart;
            if (reference >= 7) {
                EXPECT_GE(r.chiffres, 6) << nom << " " << depart;
            }
        }
    }
}

// The step cap: a fit stopped by it is not valid and says after how many steps.
TEST(ModelisationNIST, PlafondDesIterations) {
    const ProblemeNIST p = Lit("MGH09");
    TClass_FonctionCalcul::SetModeRadian(true);
    TModeleNL m;
    m.Formule = Problemes().at("MGH09").formule;
    m.DeltaY = 3;
    m.FNumPointFin = p.donnees.Count() - 1;
    // Must be set before CalculerModele, which is why the model is configured here by hand instead
    // of through Projet.
    m.IterationsMax = 3;
    for (size_t i = 0; i < p.depart1.size(); ++i)
        m.IntroduireCoefficient(static_cast<int>(i) + 1, "b" + std::to_string(i + 1), NLActif, p.depart1[i]);
    TCourbeFit cible;
    // The 4 is the number of parameters in the MGH09 formula, matching the coefficients introduced
    // just above.
    m.CalculerModele(p.donnees, cible, 4);
    EXPECT_FALSE(m.OkModele);
    // The message quotes the cap in force, so it reads 3 here and 1000 in the table test.
    EXPECT_EQ(m.Message, "Le modèle n'a pas convergé en 3 itérations");
    EXPECT_EQ(m.NumIteration, 3);
}

} // namespace
