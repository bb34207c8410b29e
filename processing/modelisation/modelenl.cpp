/*
 * Fits a formula given as text by nonlinear least squares with MINPACK, and can also judge or draw
 * it with given values. Execute loads the parameters into a TModeleNL; CalculerModele then numbers
 * the adjusted ones, prepares the formula, computes the uncertainties, runs Iterations, and ends
 * with the final curve and the covariance. TVarNL holds every named parameter, while TCoeff holds
 * only the adjusted ones, packed from index 1. DefinirVariables and PrepareFonctions must
 * therefore run before any evaluation. MINPACK calls back through functions that share a
 * TContexteLM, which records progress, stops and failures.
 */
#include "processing/modelisation/modelenl.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/formules/class_fonctioncalcul.h"
#include "core/base/numerique/parametre.h"
#include "shared/runtime.h"

#include <algorithm>
#include <chrono>
#include <cminpack.h>
#include <cstdio>
#include <cmath>
#include <limits>
#include <thread>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the library's angle mode for the duration of a fit.
struct TModeRadianTemporaire {
    // The member initialiser runs before the constructor's body, so the old mode is read before it
    // is replaced. The destructor restores it on every way out, exceptions included.
    bool ancien = TClass_FonctionCalcul::ModeRadian();
    TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(true); }
    ~TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(ancien); }
};
} // namespace

TModeleNL::TModeleNL() : FonctionCalcul(std::make_unique<TClass_FonctionCalcul>()) {}

TModeleNL::~TModeleNL() = default;

void TModeleNL::IntroduireCoefficient(int n, const std::string& nom, TypeEtatNL etat, double valeur) {
    // Entries are numbered from 1; a number outside the table is ignored without any report.
    if (n < 1 || n > MaxCoeff) return;
    TypeVarNL& v = TVarNL[static_cast<size_t>(n)];
    v.Nom = nom;
    v.Etat = etat;
    v.Valeur = valeur;
}

// Packs the adjusted parameters at the front of TCoeff. With a fixed, b and c adjusted, b gets
// position 1 and c position 2, while a keeps 0 and is read from its Valeur.
void TModeleNL::DefinirVariables() {
    NbTermesNL = 0;
    NbTermesNLTotal = 0;
    for (int i = 1; i <= MaxCoeff; ++i) {
        TypeVarNL& v = TVarNL[static_cast<size_t>(i)];
        v.Position = 0;
        if (!v.Nom.empty()) ++NbTermesNLTotal;
        if (!v.Nom.empty() && v.Etat == NLActif) {
            ++NbTermesNL;
            TCoeff[static_cast<size_t>(NbTermesNL)] = v.Valeur;
            v.Position = static_cast<uint8_t>(NbTermesNL);
        } else if (!CalculDirect) {
            // Cannot erase a packed coefficient: before entry i, at most i - 1 positions have been
            // given out.
            TCoeff[static_cast<size_t>(i)] = 0;
        }
    }
}

void TModeleNL::PrepareFonctions() {
    TClass_FonctionCalcul& f = *FonctionCalcul;
    f.SetNomDesX(NomDesX);
    f.SetNomDesY(NomDesY);
    f.SetFormule(Formule);
    for (int i = 1; i <= MaxCoeff; ++i) {
        const TypeVarNL& v = TVarNL[static_cast<size_t>(i)];
        // The named parameters are declared after the formula is set and in table order; FIndex
        // below relies on that order.
        if (!v.Nom.empty()) f.AffecteVariable(v.Nom, v.Valeur);
    }
    int index = 0;
    // Rank of each named entry, from 0, for the quick assignment. Names in entries 1 and 3 give
    // ranks 0 and 1, and entry 2 gets -1.
    for (int i = 1; i <= MaxCoeff; ++i)
        FIndex[i] = TVarNL[static_cast<size_t>(i)].Nom.empty() ? -1 : index++;
}

// a: the adjusted coefficients, a[1 .. NbTermesNL].
void TModeleNL::DonneValeurs(TClass_FonctionCalcul& f, const double* a) {
    for (int i = 1; i <= MaxCoeff; ++i) {
        const TypeVarNL& v = TVarNL[static_cast<size_t>(i)];
        if (v.Nom.empty() || FIndex[i] < 0) continue;
        // An adjusted parameter takes its trial value from a, a fixed one its stored value, so
        // both are set again before each pass.
        f.AffecteVariableRapide(FIndex[i], v.Position > 0 ? a[v.Position] : v.Valeur);
    }
}

double TModeleNL::Evalue(TClass_FonctionCalcul& f, double x) {
    double y;
    try {
        y = f.Convertir(x);
    } catch (const EArretUtilisateur&) {
        // A stop asked for by the user must reach the caller; any other exception only means that
        // the formula failed at this x.
        throw;
    } catch (...) {
        ErrFormule = true;
        FitEnErreur = true;
        return NaN;
    }
    // Infinities become ±1e90, which keeps the arithmetic finite and remains recognisable:
    // PointsIndefinis counts anything not below 1e90 as undefined.
    if (std::isinf(y)) y = std::copysign(1e90, y);
    return y;
}

double TModeleNL::Valeur(double x) {
    try {
        DonneValeurs(*FonctionCalcul, TCoeff.data());
    } catch (...) {
        ErrFormule = true;
        return NaN;
    }
    return Evalue(*FonctionCalcul, x);
}

namespace {
// One evaluation pass of the model: the waits of TEMPO add up to at most a second (none once Escape
// has stopped the fit); unlimited again after it.
struct TPasse {
    explicit TPasse(bool interrompu) { parser_etat::BudgetAttente() = interrompu ? 0 : 1000; }
    ~TPasse() { parser_etat::BudgetAttente() = -1; }
    TPasse(const TPasse&) = delete;
    TPasse& operator=(const TPasse&) = delete;
};
} // namespace

// y[0] belongs to point FNumPointDebut, not to point 0, and y must have room for the whole range.
// An empty range counts as success.
bool TModeleNL::EvaluePlage(const TCourbeFit& source, const double* a, double* y) {
    const int n = FNumPointFin - FNumPointDebut + 1;
    if (n <= 0) return true;
    return EvalueTableau(a, source.X.data() + FNumPointDebut, y, static_cast<size_t>(n));
}

// Fills y with the model and each dy[k] with the raw derivative with respect to the parameter of
// position k + 1. With a null dy a single point is evaluated into scratch columns, just to learn
// whether derivatives are available.
bool TModeleNL::DeriveesPlage(const TCourbeFit& source, const double* a, double* y, double* const* dy) {
    const TPasse passe(Interrompu);
    const int n = FNumPointFin - FNumPointDebut + 1;
    std::vector<int> index;
    for (int i = 1; i <= MaxCoeff; ++i) {
        const TypeVarNL& v = TVarNL[static_cast<size_t>(i)];
        if (v.Position > 0) {
            if (FIndex[i] < 0) return false;
            index.push_back(FIndex[i]);
        }
    }
    // Positions are given in table order: index[k] is the parameter of position k + 1.
    std::vector<std::vector<double>> sonde;
    std::vector<double*> d(index.size());
    if (!dy) {
        // Only asks whether the formula has derivatives.
        sonde.assign(index.size(), std::vector<double>(1));
        for (size_t k = 0; k < index.size(); ++k)
            d[k] = sonde[k].data();
    } else {
        for (size_t k = 0; k < index.size(); ++k)
            d[k] = dy[k];
    }
    try {
        DonneValeurs(*FonctionCalcul, a);
        if (n <= 0) return false;
        return FonctionCalcul->ConvertirTableauDerivees(source.X.data() + FNumPointDebut, y,
                                                        dy ? static_cast<size_t>(n) : 1, index, d.data());
    } catch (const EArretUtilisateur&) {
        throw;
    } catch (...) {
        // No error flag is set: during the first probe a failure simply means falling back on
        // finite differences.
        return false;
    }
}

bool TModeleNL::EvalueTableau(const double* a, const double* x, double* y, size_t n) {
    const TPasse passe(Interrompu);
    try {
        DonneValeurs(*FonctionCalcul, a);
        FonctionCalcul->ConvertirTableau(x, y, n);
    } catch (const EArretUtilisateur&) {
        throw;
    } catch (...) {
        // The caller sees the failure three ways: the flags, false, and a result full of NaN
        // instead of leftovers from an earlier pass.
        ErrFormule = true;
        FitEnErreur = true;
        std::fill(y, y + n, NaN);
        return false;
    }
    // NaN is left as it is, and only infinities are replaced, as in Evalue.
    for (size_t i = 0; i < n; ++i)
        if (std::isinf(y[i])) y[i] = std::copysign(1e90, y[i]);
    return true;
}

bool TModeleNL::Residus(const TCourbeFit& source, const double* a, double& chi2, double& sommeCarres) {
    const int n = FNumPointFin - FNumPointDebut + 1;
    // Kept between calls so that its memory is reused; resize leaves old values in it, but
    // EvaluePlage overwrites the whole range.
    thread_local std::vector<double> y;
    y.resize(static_cast<size_t>(std::max(n, 0)));
    chi2 = sommeCarres = 0;
    if (!EvaluePlage(source, a, y.data())) return false;
    for (int j = FNumPointDebut; j <= FNumPointFin; ++j) {
        const double r = source.Y[static_cast<size_t>(j)] - y[static_cast<size_t>(j - FNumPointDebut)];
        const double s = Deviation[static_cast<size_t>(j)];
        sommeCarres += r * r;
        // chi2 weighs each residual by its uncertainty, sommeCarres does not. A NaN from the model
        // passes into both sums, which is why Iterations tests the result with isfinite.
        chi2 += (r / s) * (r / s);
    }
    return true;
}

// Builds JᵀJ from central differences of the model divided by the uncertainties, then inverts it.
// With no adjusted parameter, or no point, the covariance stays zero and that is a success.
bool TModeleNL::CalculeCovariance(const TCourbeFit& source) {
    Covar = MatriceCarreMaxCoeff{};
    const int m = NbTermesNL;
    const int n = FNumPointFin - FNumPointDebut + 1;
    if (m == 0 || n <= 0) return true;
    std::vector<double> moins(static_cast<size_t>(n)), plus(static_cast<size_t>(n));
    std::vector<std::vector<double>> d(static_cast<size_t>(m + 1));
    const double eps = std::cbrt(std::numeric_limits<double>::epsilon());
    for (int k = 1; k <= m; ++k) {
        ColonneReelleMaxCoeff a = TCoeff;
        // The step is the cube root of the machine precision, about 6e-6, times the parameter:
        // about 1.2e-5 for a value of 2. The floor of 1e-3 keeps it from vanishing for a parameter
        // at zero.
        const double h = eps * std::max(std::fabs(a[static_cast<size_t>(k)]), 1e-3);
        a[static_cast<size_t>(k)] = TCoeff[static_cast<size_t>(k)] - h;
        if (!EvaluePlage(source, a.data(), moins.data())) return false;
        a[static_cast<size_t>(k)] = TCoeff[static_cast<size_t>(k)] + h;
        if (!EvaluePlage(source, a.data(), plus.data())) return false;
        auto& dk = d[static_cast<size_t>(k)];
        dk.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j)
            dk[static_cast<size_t>(j)] =
                (plus[static_cast<size_t>(j)] - moins[static_cast<size_t>(j)]) / (2 * h) /
                Deviation[static_cast<size_t>(j + FNumPointDebut)];
    }
    MatriceCarreMaxCoeff alpha{};
    ColonneReelleMaxCoeff b{};
    for (int k = 1; k <= m; ++k)
        for (int l = 1; l <= k; ++l) {
            double s = 0;
            const auto& dk = d[static_cast<size_t>(k)];
            const auto& dl = d[static_cast<size_t>(l)];
            for (int j = 0; j < n; ++j)
                s += dk[static_cast<size_t>(j)] * dl[static_cast<size_t>(j)];
            // The sum is symmetric in k and l, so each one fills two cells.
            alpha[static_cast<size_t>(k)][static_cast<size_t>(l)] = s;
            alpha[static_cast<size_t>(l)][static_cast<size_t>(k)] = s;
        }
    // A singular matrix means that the parameters cannot be told apart, and no covariance is
    // given.
    if (!supportfit::GaussJordan(alpha, m, b)) return false;
    Covar = alpha;
    return true;
}

namespace {
// What the least-squares routine sees of a fit.
struct TContexteLM {
    // The pointers are borrowed from the running fit; the context lives only inside Iterations.
    TModeleNL* modele;
    const TCourbeFit* source;
    TCourbeFit* cible;
    std::vector<double> y;
    // Point of the latest report, to which the fit returns when a callback stops it.
    std::vector<double> meilleur;
    // Steps of the phases before this one; reports of this phase.
    int base = 0;
    // NumIteration is base + appels, so the count goes on when a second phase starts.
    int appels = 0;
    // plafond marks a stop by the step cap, erreur a failure in the data or an unexpected
    // exception, and arrete makes every later report refuse to continue.
    bool plafond = false;
    bool erreur = false;
    bool arrete = false;
    // Points of the range where the model is not defined (NaN or infinite) at the point of the
    // latest report, and at the one before it (where the last iteration started).
    int indefinis = 0;
    int indefinisAvant = 0;
    // When the events were last served.
    std::chrono::steady_clock::time_point servi = std::chrono::steady_clock::now();
    // The point of every report, in order.
    std::vector<std::vector<double>> suite{};
};

// Points of the range where the model is not defined with the adjusted coefficients x.
int PointsIndefinis(TModeleNL& modele, const TCourbeFit& source, int n, const double* x, std::vector<double>& y) {
    ColonneReelleMaxCoeff a{};
    for (int k = 0; k < n; ++k)
        a[static_cast<size_t>(k + 1)] = x[k];
    const int m = modele.FNumPointFin - modele.FNumPointDebut + 1;
    y.resize(static_cast<size_t>(std::max(m, 0)));
    modele.EvaluePlage(source, a.data(), y.data());
    // This is a count, not a fit step, so the flags raised by a failing formula are cleared again.
    modele.ErrFormule = false;
    modele.FitEnErreur = false;
    int r = 0;
    for (double v : y)
        if (!(std::fabs(v) < 1e90)) ++r;
    return r;
}

// fvec = (Y − model) / σ over the range at x.
int ResidusLM(TContexteLM& c, int m, int n, const double* x, double* fvec) {
    TModeleNL& modele = *c.modele;
    const TCourbeFit& source = *c.source;
    ColonneReelleMaxCoeff a{};
    for (int k = 0; k < n; ++k)
        a[static_cast<size_t>(k + 1)] = x[k];
    modele.EvaluePlage(source, a.data(), c.y.data());
    // A formula that fails at a trial point does not end the fit; the point is only made
    // unattractive below.
    modele.ErrFormule = false;
    for (int i = 0; i < m; ++i) {
        const int j = modele.FNumPointDebut + i;
        const double yj = source.Y[static_cast<size_t>(j)];
        // A measured value that is not finite would spoil every residual sum, whatever the
        // parameters, so the run is abandoned.
        if (!std::isfinite(yj)) {
            c.erreur = true;
            return -1;
        }
        double v = c.y[static_cast<size_t>(i)];
        // A model that fails at a trial point: a residual large enough to refuse that point.
        if (!std::isfinite(v)) v = 1e90;
        fvec[i] = (yj - v) / modele.Deviation[static_cast<size_t>(j)];
    }
    return 0;
}

// Report before each step (x is the best point so far): live drawing, Escape, the step cap.
int Rapport(TContexteLM& c, int n, const double* x) {
    TModeleNL& modele = *c.modele;
    // Once a stop has been asked for, it holds for any further report.
    if (c.arrete) return -1;
    c.meilleur.assign(x, x + n);
    // ParametresEmballes reads this trail afterwards to see whether a parameter was running away.
    c.suite.push_back(c.meilleur);
    // From a point where the model is defined everywhere the fit never accepts one where it is not.
    c.indefinisAvant = c.indefinis;
    // Once the count has reached zero it is not computed again, which saves one evaluation pass at
    // each report.
    if (c.indefinis > 0) {
        std::vector<double> y;
        c.indefinis = PointsIndefinis(modele, *c.source, n, x, y);
    }
    // The first report, at the starting point, has number 0 and is not drawn.
    modele.NumIteration = c.base + c.appels++;
    if (modele.Rafraichir && modele.NumIteration > 0) {
        const TCourbeFit& source = *c.source;
        TCourbeFit& cible = *c.cible;
        ColonneReelleMaxCoeff a{};
        for (int k = 0; k < n; ++k)
            a[static_cast<size_t>(k + 1)] = x[k];
        // The live curve covers every source abscissa, not just the fitted range. A failure there
        // leaves NaN in the curve and must not count against the fit.
        cible.Redimensionne(source.Count());
        std::copy(source.X.begin(), source.X.end(), cible.X.begin());
        modele.EvalueTableau(a.data(), cible.X.data(), cible.Y.data(), static_cast<size_t>(cible.Count()));
        modele.ErrFormule = false;
        modele.Rafraichir(cible);
    }
    // The events are served now and then, so that Escape pressed during the fit is seen.
    const auto maintenant = std::chrono::steady_clock::now();
    if (maintenant - c.servi >= std::chrono::milliseconds(50)) {
        c.servi = maintenant;
        PiroxTraiterMessages();
    }
    if (PiroxEscapeEnfonce()) {
        modele.Interrompu = c.arrete = true;
        return -1;
    }
    // With a cap of 100, report 100 ends the run after a hundred steps. The negative result is
    // what makes MINPACK stop.
    if (modele.NumIteration >= modele.IterationsMax) {
        c.plafond = c.arrete = true;
        return -1;
    }
    return 0;
}

template <class F>
int Protege(TContexteLM& c, F f) {
    // MINPACK is C code, so no exception may pass through it: each one becomes flags in the
    // context and a negative return. A user stop is kept apart from a real error, since it can
    // still give a usable result.
    try {
        return f();
    } catch (const EArretUtilisateur&) {
        c.modele->Interrompu = c.arrete = true;
    } catch (...) {
        c.erreur = c.arrete = true;
    }
    return -1;
}

// Forward differences by MINPACK (a step of √ε relative to each parameter).
int FonctionLM(void* p, int m, int n, const double* x, double* fvec, int iflag) {
    auto& c = *static_cast<TContexteLM*>(p);
    // MINPACK passes iflag 0 for a report, which nprint = 1 asks for at each step, and another
    // value when it wants the residuals.
    return Protege(c, [&] { return iflag == 0 ? Rapport(c, n, x) : ResidusLM(c, m, n, x, fvec); });
}

// Derivatives of the formula itself.
int FonctionLMAnalytique(void* p, int m, int n, const double* x, double* fvec, double* fjac, int ldfjac, int iflag) {
    auto& c = *static_cast<TContexteLM*>(p);
    return Protege(c, [&] {
        if (iflag == 0) return Rapport(c, n, x);
        // With iflag 1 the residuals are wanted, with 2 the Jacobian; only one of fvec and fjac is
        // written in a call.
        if (iflag == 1) return ResidusLM(c, m, n, x, fvec);
        TModeleNL& modele = *c.modele;
        ColonneReelleMaxCoeff a{};
        for (int k = 0; k < n; ++k)
            a[static_cast<size_t>(k + 1)] = x[k];
        // The Jacobian is stored by columns, so each derivative is written straight into its
        // column without a copy.
        std::vector<double*> dy(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            dy[static_cast<size_t>(k)] = fjac + static_cast<size_t>(k) * static_cast<size_t>(ldfjac);
        if (!modele.DeriveesPlage(*c.source, a.data(), c.y.data(), dy.data())) {
            c.erreur = true;
            return -1;
        }
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < m; ++i) {
                double& d = dy[static_cast<size_t>(k)][i];
                // The residual is (Y - model) / σ, hence the minus sign and the division.
                const double s = modele.Deviation[static_cast<size_t>(modele.FNumPointDebut + i)];
                // Where the model fails its residual is held fixed.
                d = std::isfinite(d) && std::isfinite(c.y[static_cast<size_t>(i)]) ? -d / s : 0;
            }
        return 0;
    });
}

// Central differences with a step of ∛ε relative to each parameter.
int FonctionLMCentree(void* p, int m, int n, const double* x, double* fvec, double* fjac, int ldfjac, int iflag) {
    auto& c = *static_cast<TContexteLM*>(p);
    return Protege(c, [&] {
        if (iflag == 0) return Rapport(c, n, x);
        if (iflag == 1) return ResidusLM(c, m, n, x, fvec);
        // moins and plus receive residuals, not model values, so their difference already carries
        // the sign and the weighting.
        std::vector<double> xp(x, x + n), moins(static_cast<size_t>(m)), plus(static_cast<size_t>(m));
        const double eps = std::cbrt(std::numeric_limits<double>::epsilon());
        for (int k = 0; k < n; ++k) {
            // Relative to the parameter, but absolute when it is zero, where a relative step would
            // be nothing.
            const double h = eps * (x[k] != 0 ? std::fabs(x[k]) : 1.0);
            xp[static_cast<size_t>(k)] = x[k] - h;
            if (ResidusLM(c, m, n, xp.data(), moins.data()) < 0) return -1;
            xp[static_cast<size_t>(k)] = x[k] + h;
            if (ResidusLM(c, m, n, xp.data(), plus.data()) < 0) return -1;
            // Put back before the next parameter, so that each column moves one parameter alone.
            xp[static_cast<size_t>(k)] = x[k];
            // The distance really covered after rounding, which can differ slightly from 2 * h;
            // dividing by it removes that error from the derivative.
            const double deuxH = (x[k] + h) - (x[k] - h);
            for (int i = 0; i < m; ++i)
                fjac[static_cast<size_t>(i) + static_cast<size_t>(k) * static_cast<size_t>(ldfjac)] =
                    (plus[static_cast<size_t>(i)] - moins[static_cast<size_t>(i)]) / deuxH;
        }
        return 0;
    });
}

// Least squares min ‖A·d − b‖ by Householder reflections (A: m rows, n columns, column-major); false
// when a column is dependent on the others.
bool MoindresCarresQR(int m, int n, std::vector<double>& a, std::vector<double>& b, double* d) {
    // Works in place: both a and b are overwritten, so the caller must not use them as the
    // original system afterwards.
    auto A = [&](int i, int j) -> double& { return a[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(m)]; };
    std::vector<double> diag(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        // The column is scaled by its largest entry before squaring, to avoid overflow and
        // underflow. A column with nothing left at or below the diagonal is refused here.
        double echelle = 0;
        for (int i = j; i < m; ++i)
            echelle = std::max(echelle, std::fabs(A(i, j)));
        if (!(echelle > 0) || !std::isfinite(echelle)) return false;
        double somme = 0;
        for (int i = j; i < m; ++i)
            somme += (A(i, j) / echelle) * (A(i, j) / echelle);
        const double norme = echelle * std::sqrt(somme);
        // The sign opposite to the diagonal avoids a cancellation in the subtraction. For a column
        // (3, 4) the norm is 5, alpha is -5, and the reflection vector becomes (8, 4).
        const double alpha = A(j, j) > 0 ? -norme : norme;
        A(j, j) -= alpha;
        double vv = 0;
        for (int i = j; i < m; ++i)
            vv += A(i, j) * A(i, j);
        // The same reflection is applied to the remaining columns and then to b, so the
        // least-squares solution is unchanged.
        for (int k = j + 1; k < n; ++k) {
            double s = 0;
            for (int i = j; i < m; ++i)
                s += A(i, j) * A(i, k);
            s = 2 * s / vv;
            for (int i = j; i < m; ++i)
                A(i, k) -= s * A(i, j);
        }
        double s = 0;
        for (int i = j; i < m; ++i)
            s += A(i, j) * b[static_cast<size_t>(i)];
        s = 2 * s / vv;
        for (int i = j; i < m; ++i)
            b[static_cast<size_t>(i)] -= s * A(i, j);
        // The column itself now holds the reflection vector, so the diagonal of R has to be kept
        // apart.
        diag[static_cast<size_t>(j)] = alpha;
    }
    // Back substitution from the last unknown, with the off-diagonal part of R read above the
    // diagonal of a.
    for (int j = n - 1; j >= 0; --j) {
        double s = b[static_cast<size_t>(j)];
        for (int k = j + 1; k < n; ++k)
            s -= A(j, k) * d[k];
        d[j] = s / diag[static_cast<size_t>(j)];
        if (!std::isfinite(d[j])) return false;
    }
    return true;
}

std::string MessageIndefini(int indefinis, int n) {
    char texte[160];
    std::snprintf(texte, sizeof texte, i18n::_("Le modèle n'est pas défini en %d des %d points").c_str(), indefinis, n);
    return texte;
}

// Parameters running off, as toward a pole or an asymptote: one is not finite, or one has grown by
// orders of magnitude since the start and was still growing at every one of the last ten steps,
// fivefold or more over them. A converged fit moves its parameters less and less.
bool ParametresEmballes(std::vector<std::vector<double>> suite, const std::vector<double>& fin) {
    for (double v : fin)
        if (!std::isfinite(v)) return true;
    // The end point may come after the last report; it is added so that the last step counts too.
    if (suite.empty() || suite.back() != fin) suite.push_back(fin);
    const size_t pas = 10;
    // Ten steps need eleven points; a shorter fit is not judged.
    if (suite.size() < pas + 1) return false;
    const size_t debut = suite.size() - 1 - pas;
    for (size_t k = 0; k < fin.size(); ++k) {
        const double a = std::fabs(fin[k]);
        // Starting at 0.5, at 120 ten steps before the end and finishing at 700, a parameter
        // passes both tests (700 >= 500 and 700 >= 600) and its steps are then examined. One that
        // started at 0 always passes the first test, so only the recent growth decides.
        if (!(a >= 1000 * std::fabs(suite.front()[k])) || !(a >= 5 * std::fabs(suite[debut][k]))) continue;
        bool croissant = true;
        for (size_t j = debut; j + 1 < suite.size() && croissant; ++j)
            croissant = std::fabs(suite[j + 1][k]) >= std::fabs(suite[j][k]);
        if (croissant) return true;
    }
    return false;
}

bool Convergence(int info) {
    // Tolerances met, or no further reduction possible at machine precision.
    return info >= 1 && info <= 8 && info != 5;
}
} // namespace

// Runs the fit in up to three phases: a first MINPACK run, a second one on central differences if
// the formula has no derivatives of its own, then a few Gauss-Newton corrections. The outcome is
// then sorted into success or one failure message, and the quality figures are computed in all
// cases. A nonzero ErreurM marks the failure for CalculerModele.
void TModeleNL::Iterations(const TCourbeFit& source, TCourbeFit& cible) {
    const int n = FNumPointFin - FNumPointDebut + 1;
    const int m = NbTermesNL;
    Interrompu = false;
    Message.clear();
    // A key still held from the command that started the fit does not stop it.
    PiroxDebutTravail();
    // MINPACK requires at least as many residuals as parameters.
    if (m > 0 && n < m) {
        ErreurM = 500;
        Message = supportfit::MessagePointsInsuffisants(m, n);
    } else if (m > 0) {
        // The long work arrays are kept from one fit to the next: fresh pages cost more than the fit.
        thread_local std::vector<double> travailY, travailF, travailJ, travailW;
        travailY.resize(static_cast<size_t>(n));
        travailF.resize(static_cast<size_t>(n));
        travailJ.resize(static_cast<size_t>(n) * static_cast<size_t>(m));
        travailW.resize(static_cast<size_t>(n));
        TContexteLM c{this, &source, &cible, {}, {}};
        // The context borrows the thread's buffer for the run and rend gives it back at the end of
        // the block, even after an exception. As rend is declared after c, it is destroyed first,
        // while c.y still exists.
        c.y.swap(travailY);
        std::vector<double> x(static_cast<size_t>(m)), diag(static_cast<size_t>(m)), qtf(static_cast<size_t>(m)),
            wa1(static_cast<size_t>(m)), wa2(static_cast<size_t>(m)), wa3(static_cast<size_t>(m));
        std::vector<double>& fvec = travailF;
        std::vector<double>& fjac = travailJ;
        std::vector<double>& wa4 = travailW;
        struct TRend {
            std::vector<double>& a;
            std::vector<double>& b;
            ~TRend() { a.swap(b); }
        } rend{c.y, travailY};
        std::vector<int> ipvt(static_cast<size_t>(m));
        // MINPACK counts from 0, TCoeff from 1.
        for (int k = 0; k < m; ++k)
            x[static_cast<size_t>(k)] = TCoeff[static_cast<size_t>(k + 1)];
        c.meilleur = x;
        {
            std::vector<double> y;
            // Both counts start equal, so a run that converges without a second report is still
            // judged on its starting point.
            c.indefinis = c.indefinisAvant = PointsIndefinis(*this, source, m, x.data(), y);
        }
        int nfev = 0, njev = 0;
        // On the formula's derivatives: converged when χ² falls by less than a relative 1e-14 or the
        // step is below 1e-13 of the parameters (or χ² can fall no more at machine precision). By forward differences: when χ² falls by less than a
        // relative 1e-10 or the step is below 1e-10 of the parameters, then carried on as below. The
        // steps are counted by the report called before each one.
        const double tolerance = 1e-10;
        // Large enough for the step cap in Rapport to end a long fit, rather than MINPACK's own
        // count of evaluations.
        const int limite = std::numeric_limits<int>::max() / 2;
        // The formula's own derivatives when it has them, else forward differences.
        const bool analytique = DeriveesPlage(source, TCoeff.data(), c.y.data(), nullptr);
        // The names cross over here: MINPACK's m is the number of points, n in this method, and
        // its n is the number of parameters, m here. Hence the order n, m in the calls.
        int info = analytique
                       ? lmder(FonctionLMAnalytique, &c, n, m, x.data(), fvec.data(), fjac.data(), n, 1e-14,
                               1e-13, 0, limite, diag.data(), 1, 100, 1, &nfev, &njev, ipvt.data(), qtf.data(),
                               wa1.data(), wa2.data(), wa3.data(), wa4.data())
                       : lmdif(FonctionLM, &c, n, m, x.data(), fvec.data(), tolerance, tolerance, 0, limite, 0,
                               diag.data(), 1, 100, 1, &nfev, fjac.data(), n, ipvt.data(), qtf.data(), wa1.data(),
                               wa2.data(), wa3.data(), wa4.data());
        // A callback stopped the run, so the coefficients go back to those of the latest report.
        if (info < 0) x = c.meilleur;
        // Converged only when the last iteration started where the model is defined on every point:
        // the first step out of a region where it is not can pass the tests without being a minimum.
        const bool departIndefini = Convergence(info) && c.indefinisAvant > 0;
        const int indefinisDepart = c.indefinisAvant;
        const bool converge = Convergence(info) && !departIndefini;
        // A parameter the model does not seem to depend on leaves a zero on the diagonal of R.
        auto singuliere = [&] {
            // After a run MINPACK leaves the triangular factor R in fjac, stored by columns of n
            // entries; entry k * n + k is its diagonal.
            for (int k = 0; k < m; ++k)
                if (!(fjac[static_cast<size_t>(k) * static_cast<size_t>(n) + static_cast<size_t>(k)] != 0)) return true;
            return false;
        };
        bool nonDetermine = converge && singuliere();
        if (converge && !analytique) {
            // Forward differences are only as good as √ε and can vanish where the model is flat to
            // rounding: carried on with central differences, the fit leaves such a place or confirms
            // it.
            const std::vector<double> premier = x;
            // The step count continues from the first phase, and the first report of this one
            // repeats the last number because it is made at the same point.
            c.base = NumIteration;
            c.appels = 0;
            // The tolerance on χ² is zero, so the step size or the limits of rounding decide the
            // end.
            info = lmder(FonctionLMCentree, &c, n, m, x.data(), fvec.data(), fjac.data(), n, 0, 1e-13, 0, limite,
                         diag.data(), 1, 100, 1, &nfev, &njev, ipvt.data(), qtf.data(), wa1.data(), wa2.data(),
                         wa3.data(), wa4.data());
            if (info < 0) x = c.meilleur;
            // An error during the refinement does not lose the converged result of the first
            // phase.
            if (c.erreur) x = premier;
            // The first phase had already converged, so reaching the cap while refining is not a
            // failure. arrete stays set, however, and the corrections below are then skipped.
            c.plafond = false;
            nonDetermine = info > 0 && singuliere();
        }
        if (converge && !analytique && !c.erreur && !c.arrete) {
            // At the minimum χ² no longer tells the points apart (rounding), but the gradient still
            // does: a few Gauss-Newton corrections, each kept when small and χ² does not rise.
            std::vector<double> r(static_cast<size_t>(n)), r2(static_cast<size_t>(n)), j(static_cast<size_t>(n) * m),
                d(static_cast<size_t>(m)), essai(static_cast<size_t>(m));
            auto chi2 = [&](const std::vector<double>& v) {
                double s = 0;
                for (double e : v)
                    s += e * e;
                return s;
            };
            try {
                for (int passe = 0; passe < 3; ++passe) {
                    // The callback is used directly, once for the residuals and once for the
                    // Jacobian, with a null pointer for the array that is not written.
                    if (FonctionLMCentree(&c, n, m, x.data(), r.data(), nullptr, n, 1) < 0 ||
                        FonctionLMCentree(&c, n, m, x.data(), nullptr, j.data(), n, 2) < 0)
                        break;
                    const double chi2Actuel = chi2(r);
                    // J is the derivative of r: the step solves J·d = −r.
                    for (double& e : r)
                        e = -e;
                    if (!MoindresCarresQR(n, m, j, r, d.data())) break;
                    double pas = 0, norme = 0;
                    for (int k = 0; k < m; ++k) {
                        essai[static_cast<size_t>(k)] = x[static_cast<size_t>(k)] + d[static_cast<size_t>(k)];
                        pas = std::hypot(pas, d[static_cast<size_t>(k)]);
                        norme = std::hypot(norme, x[static_cast<size_t>(k)]);
                    }
                    // Step length relative to the parameters: a norm of 5 and a step of 0.001 give
                    // 2e-4. With all parameters at zero the step itself is used.
                    const double plusGrand = norme > 0 ? pas / norme : pas;
                    // A larger step means that the point is not close enough to the minimum for a
                    // purely linear correction.
                    if (!(plusGrand < 1e-3)) break;
                    if (FonctionLMCentree(&c, n, m, essai.data(), r2.data(), nullptr, n, 1) < 0) break;
                    // The margin of 1e-12 lets rounding pass but refuses a real rise. The negated
                    // form refuses NaN as well.
                    if (!(chi2(r2) <= chi2Actuel * (1 + 1e-12))) break;
                    x = essai;
                    if (plusGrand < 1e-15) break;
                }
            } catch (...) {
            }
            // A correction that fails just leaves x at the last accepted point, so its flags must
            // not turn the fit into a failure below.
            c.erreur = c.arrete = false;
        }
        for (int k = 0; k < m; ++k)
            TCoeff[static_cast<size_t>(k + 1)] = x[static_cast<size_t>(k)];
        std::vector<double> yFin;
        const int indefinisFin = PointsIndefinis(*this, source, m, x.data(), yFin);
        // Tested first among the outcomes, because a run toward a pole can satisfy MINPACK's
        // tolerances. A fit stopped by the user is not judged this way.
        const bool emballes = !Interrompu && ParametresEmballes(c.suite, x);
        if (emballes) {
            ErreurM = 500;
            Message = i18n::_("Les paramètres s'emballent (ils croissent de plusieurs ordres de grandeur, comme vers "
                              "un pôle) : l'ajustement n'a pas convergé");
        } else if (indefinisFin > 0) {
            ErreurM = 500;
            Message = MessageIndefini(indefinisFin, n);
        } else if (departIndefini) {
            ErreurM = 500;
            char texte[200];
            std::snprintf(texte, sizeof texte,
                          i18n::_("L'ajustement s'est arrêté au sortir d'une zone où le modèle n'était pas défini "
                                  "en %d des %d points : il n'a pas convergé").c_str(),
                          indefinisDepart, n);
            Message = texte;
        } else if (nonDetermine) {
            // A parameter the model does not depend on: the fit does not determine it.
            ErreurM = 500;
            Message = i18n::_("Le modèle ne dépend pas de l'un des paramètres : l'ajustement ne peut pas le "
                              "déterminer");
        } else if (converge || (Interrompu && !c.erreur)) {
            // Converged, or stopped by Escape with the best coefficients.
        } else if (c.plafond || info == 5) {
            // Reached only without convergence: the step cap was met, or MINPACK ran out of
            // evaluations.
            ErreurM = 500;
            char texte[160];
            std::snprintf(texte, sizeof texte, i18n::_("Le modèle n'a pas convergé en %d itérations").c_str(),
                          NumIteration);
            Message = texte;
        } else {
            ErreurM = 500;
            Message = i18n::_("L'ajustement n'a pas convergé");
        }
    } else {
        NumIteration = 1;
        std::vector<double> y;
        // With no adjusted parameter there is nothing to iterate; the fixed model only has to be
        // defined on the whole range. The null pointer is never read, since the count is 0.
        if (const int k = PointsIndefinis(*this, source, 0, nullptr, y); k > 0) {
            ErreurM = 500;
            Message = MessageIndefini(k, n);
        }
    }
    double chi2 = 0, somme = 0;
    // A last check with the final coefficients, which also catches a NaN in the data or the model
    // through χ².
    if (!Residus(source, TCoeff.data(), chi2, somme) || !std::isfinite(chi2)) {
        ErreurM = 500;
        ErrFormule = true;
    }
    ChiCarre = chi2;
    EcartType = supportfit::EcartType(somme, n - m);
    double sommeSigma = 0;
    for (int j = FNumPointDebut; j <= FNumPointFin; ++j)
        sommeSigma += Deviation[static_cast<size_t>(j)];
    Correlation = n > 0 ? supportfit::Correlation(ChiCarre, source.Y.data(), FNumPointDebut, FNumPointFin,
                                                  sommeSigma / n)
                        : 0;
}

void TModeleNL::CalculerCourbe(const TCourbeFit& source, TCourbeFit& cible, bool final) {
    // Sets the formula up again with the stored values; the adjusted ones are then taken from
    // TCoeff by EvalueTableau.
    PrepareFonctions();
    const int n = source.Count();
    // The final curve has its own abscissas and may have another length than the source; the other
    // form keeps one point for each source point.
    if (final) {
        cible.X = supportfit::AbscissesCourbeFinale(source.X.data(), n, FNumPointDebut, FNumPointFin);
        cible.Y.resize(cible.X.size());
    } else {
        cible.Redimensionne(n);
        std::copy(source.X.begin(), source.X.end(), cible.X.begin());
    }
    ErrFormule = false;
    EvalueTableau(TCoeff.data(), cible.X.data(), cible.Y.data(), static_cast<size_t>(cible.Count()));
}

void TModeleNL::CalculerModele(const TCourbeFit& source, TCourbeFit& cible, int nbTermes) {
    // nbTermes serves only as this switch; the number of adjusted parameters comes from
    // DefinirVariables.
    if (nbTermes == 0) return;
    ErreurM = 0;
    NumIteration = 0;
    try {
        // The positions must exist before the formula is prepared and evaluated, and the
        // uncertainties before Iterations, whose residuals divide by them.
        DefinirVariables();
        PrepareFonctions();
        const int n = source.Count();
        // The clamped bounds are stored back in the model, since the evaluation methods index the
        // source with them and do not check.
        FNumPointDebut = std::max(0, FNumPointDebut);
        FNumPointFin = std::min(FNumPointFin, n - 1);
        if (FNumPointFin < FNumPointDebut) {
            ErreurM = 500;
        } else {
            Deviation.assign(static_cast<size_t>(n), 0.0);
            supportfit::CalculeIncertitudes(source.X.data(), source.Y.data(), FNumPointDebut, FNumPointFin,
                                            DeltaX, DeltaY, Deviation.data());
            Iterations(source, cible);
        }
        if (ErreurM != 0) {
            // A failed fit leaves the target at the source's abscissas (the final curve replaces it
            // otherwise).
            cible.Redimensionne(n);
            std::copy(source.X.begin(), source.X.end(), cible.X.begin());
        }
        if (ErreurM == 0) {
            // A curve that cannot be drawn does not undo a successful fit.
            try {
                CalculerCourbe(source, cible, true);
            } catch (...) {
            }
        }
        // The covariance is computed only when an uncertainty on X or Y was given. If it is then
        // singular, the whole fit is reported as failed.
        if (ErreurM == 0 && DeltaX + DeltaY != 0) {
            PiroxTraiterMessages();
            if (!CalculeCovariance(source)) ErreurM = 500;
        }
    } catch (...) {
        ErreurM = 500;
    }
    OkModele = ErreurM == 0;
}

void TModeleNL::EcritParametres(TCollectionParametre& parametres) const {
    for (int i = 0; i < parametres.Count() && i < MaxCoeff; ++i) {
        TParametre* p = parametres.Parametre(i);
        const TypeVarNL& v = TVarNL[static_cast<size_t>(i + 1)];
        // Parameter i of the collection is entry i + 1 of the table. An adjusted one is read at
        // its packed position, which differs from i + 1 as soon as a fixed one comes before it.
        p->ValeurFinal = v.Position > 0 ? TCoeff[v.Position] : v.Valeur;
    }
}

namespace {
void Remplit(TModeleNL& modele, const TCourbeFit& source, double deltaX, double deltaY,
             TCollectionParametre& parametres, const std::string& formule, int genre, int nTotal, int fin,
             int debut, const std::string& nomDesX, const std::string& nomDesY) {
    modele.DeltaX = deltaX;
    modele.DeltaY = deltaY;
    modele.Formule = formule;
    modele.GenreFit = genre;
    modele.FNumPointDebut = debut;
    modele.FNumPointFin = fin;
    modele.FNumPointTotal = nTotal < 0 ? source.Count() : nTotal;
    modele.NomDesX = nomDesX;
    modele.NomDesY = nomDesY;
    // Copies the collection into the table, shifted by one, using the starting values. Parameters
    // past MaxCoeff would be left out, and Execute refuses such a collection beforehand.
    for (int i = 0; i < parametres.Count() && i < MaxCoeff; ++i) {
        const TParametre* p = parametres.Parametre(i);
        modele.IntroduireCoefficient(i + 1, p->Nom, p->Actif ? NLActif : NLFixe, p->ValeurInitial);
    }
}

double CritereNL(const TModeleNL& modele, int fin, int debut) {
    // Degrees of freedom: the range 0 to 9 with two adjusted parameters gives 8. When there are as
    // many points as parameters the result is 0 instead of a division by zero.
    const int diviseur = fin - debut - modele.NbTermesNL + 1;
    return diviseur != 0 ? modele.ChiCarre / diviseur / 3 : 0;
}
} // namespace

TResultatFit TModeleNL::Execute(const TCourbeFit& source, TCourbeFit& cible, double deltaX, double deltaY,
                                TCollectionParametre& parametres, const std::string& formule, int genre,
                                int m, int nTotal, int fin, int debut, const std::string& nomDesX,
                                const std::string& nomDesY,
                                const std::function<void(const TCourbeFit&)>& rafraichir, int iterationsMax) {
    TModeRadianTemporaire radian;
    TResultatFit r;
    // A failed fit leaves the starting values and no quality figures.
    auto echec = [&](const std::string& message) {
        // Values left by an earlier fit are replaced as well, so that they cannot be taken for the
        // result of this one.
        for (int i = 0; i < parametres.Count(); ++i) {
            TParametre* p = parametres.Parametre(i);
            p->ValeurFinal = p->ValeurInitial;
            p->Precision = 0;
        }
        r = TResultatFit{};
        r.Message = message;
        return r;
    };
    if (parametres.Count() > MaxCoeff) {
        char texte[200];
        std::snprintf(texte, sizeof texte,
                      i18n::_("Le modèle a %d paramètres : au plus %d peuvent être ajustés").c_str(),
                      parametres.Count(), MaxCoeff);
        // The target still gets the source's abscissas, with NaN ordinates, so it does not keep an
        // older curve.
        cible.Redimensionne(source.Count());
        std::copy(source.X.begin(), source.X.end(), cible.X.begin());
        std::fill(cible.Y.begin(), cible.Y.end(), NaN);
        return echec(texte);
    }
    TModeleNL modele;
    modele.IterationsMax = iterationsMax;
    Remplit(modele, source, deltaX, deltaY, parametres, formule, genre, nTotal, fin, debut, nomDesX, nomDesY);
    modele.Rafraichir = rafraichir;
    modele.CalculerModele(source, cible, m);
    // The parameters are written only after a success; until then the collection is untouched by
    // the fit.
    if (!modele.OkModele) return echec(modele.Message);
    modele.EcritParametres(parametres);
    supportfit::FixePrecisions(parametres, modele.Covar);
    r.Valide = true;
    r.Critere = CritereNL(modele, fin, debut);
    r.EcartType = modele.EcartType;
    r.Correlation = modele.Correlation;
    r.Message = modele.Message;
    return r;
}

// Measures how well the final values of the parameters match the data, without adjusting anything
// or altering the collection.
TResultatFit TModeleNL::Qualite(const TCourbeFit& source, double deltaX, double deltaY,
                                const TCollectionParametre& parametres, const std::string& formule, int genre,
                                int fin, int debut, const std::string& nomDesX, const std::string& nomDesY) {
    TModeRadianTemporaire radian;
    TModeleNL modele;
    TResultatFit r;
    const int n = source.Count();
    int d = std::max(0, debut);
    const int f = std::min(fin, n - 1);
    if (d > f) return r;
    TCollectionParametre finales;
    int ajustes = 0;
    for (int i = 0; i < parametres.Count(); ++i) {
        TParametre* p = finales.AjouteParametre();
        p->Assign(*parametres.Parametre(i));
        // Remplit loads ValeurInitial, so the values to be judged are moved there, on copies since
        // the collection is constant.
        p->ValeurInitial = p->ValeurFinal;
        if (p->Actif) ++ajustes;
    }
    Remplit(modele, source, deltaX, deltaY, finales, formule, genre, n, f, d, nomDesX, nomDesY);
    // Everything is fixed so that the stored values are used as they stand. The adjusted
    // parameters were counted beforehand, because the degrees of freedom still need them.
    for (int i = 1; i <= MaxCoeff; ++i)
        modele.TVarNL[static_cast<size_t>(i)].Etat = NLFixe;
    modele.DefinirVariables();
    modele.PrepareFonctions();
    // The power law's linear fit leaves out a first point at X = 0 or Y = 0 and reads its
    // correlation on ln|Y|.
    const bool puissance = genre == 5;
    if (puissance && d < f && (source.X[static_cast<size_t>(d)] == 0 || source.Y[static_cast<size_t>(d)] == 0)) ++d;
    std::vector<double> sigma(static_cast<size_t>(n), 0.0), y(static_cast<size_t>(f - d + 1));
    supportfit::CalculeIncertitudes(source.X.data(), source.Y.data(), d, f, deltaX, deltaY, sigma.data());
    if (!modele.EvalueTableau(modele.TCoeff.data(), source.X.data() + d, y.data(), y.size())) return r;
    // The sign of the first point kept makes the logarithm possible for a negative power law: Y =
    // -4 is read as ln 4.
    const double signe = puissance && source.Y[static_cast<size_t>(d)] < 0 ? -1 : 1;
    std::vector<double> ordonnees(source.Y);
    double chi2 = 0, somme = 0, sommeSigma = 0;
    int compte = 0;
    bool defini = true;
    for (int j = d; j <= f; ++j) {
        const double yj = source.Y[static_cast<size_t>(j)];
        // A missing ordinate adds nothing to the sums and is not counted as a point.
        if (std::isnan(yj)) continue;
        const double v = y[static_cast<size_t>(j - d)];
        // One undefined point, NaN or beyond 1e90, is enough to make the result invalid, but the
        // sums go on.
        if (!(std::fabs(v) < 1e90)) defini = false;
        const double e = yj - v;
        double sg = sigma[static_cast<size_t>(j)];
        sommeSigma += sg;
        if (sg == 0) sg = 0.001;
        chi2 += e * e / (sg * sg);
        somme += e * e;
        ++compte;
        if (puissance) ordonnees[static_cast<size_t>(j)] = std::log(signe * yj);
    }
    r.Valide = defini && compte > 0;
    r.EcartType = supportfit::EcartType(somme, compte - ajustes);
    r.Correlation = compte > 0 ? supportfit::Correlation(chi2, ordonnees.data(), d, f, sommeSigma / compte) : 0;
    r.Critere = supportfit::Critere(chi2, f - d + 1, ajustes);
    return r;
}

TResultatFit TModeleNL::CalculSansOptimisation(const TCourbeFit& source, TCourbeFit& cible, double deltaX,
                                               double deltaY, TCollectionParametre& parametres,
                                               const std::string& formule, int genre, int m, int nTotal,
                                               int fin, int debut, const std::string& nomDesX,
                                               const std::string& nomDesY) {
    (void)m;
    TModeRadianTemporaire radian;
    TModeleNL modele;
    // The values given are also the result, so each final value is set before the curve is drawn.
    for (int i = 0; i < parametres.Count(); ++i)
        parametres.Parametre(i)->ValeurFinal = parametres.Parametre(i)->ValeurInitial;
    Remplit(modele, source, deltaX, deltaY, parametres, formule, genre, nTotal, fin, debut, nomDesX, nomDesY);
    // With no active entry no position is given out, and the evaluation reads the stored values
    // only.
    for (int i = 1; i <= MaxCoeff; ++i)
        modele.TVarNL[static_cast<size_t>(i)].Etat = NLFixe;
    modele.DefinirVariables();
    TResultatFit r;
    try {
        modele.CalculerCourbe(source, cible, false);
        const int n = source.Count();
        const int d = std::max(0, debut), f = std::min(fin, n - 1);
        modele.Deviation.assign(static_cast<size_t>(n), 0.0);
        if (d <= f) {
            supportfit::CalculeIncertitudes(source.X.data(), source.Y.data(), d, f, deltaX, deltaY,
                                            modele.Deviation.data());
            // Residus indexes the source and the uncertainties with these bounds, so they are
            // replaced by the clamped ones first.
            modele.FNumPointDebut = d;
            modele.FNumPointFin = f;
            double chi2 = 0, somme = 0;
            // χ² is kept only when the formula could be evaluated over the whole range.
            if (modele.Residus(source, modele.TCoeff.data(), chi2, somme)) modele.ChiCarre = chi2;
        }
    } catch (...) {
    }
    r.Valide = true;
    r.Critere = CritereNL(modele, fin, debut);
    return r;
}
