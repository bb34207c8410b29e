// Starting values of the non-linear fit, read from the data by a rule per model kind.
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/mesures/detectionperiode.h"
#include "processing/modelisation/modele.h"
#include "processing/modelisation/modelenl.h"
#include "core/base/numerique/parametre.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {
using std::numbers::pi;

// A rule that meets a division by zero or the logarithm of 0 gives no estimate.
struct EEstimation : std::runtime_error {
    EEstimation() : std::runtime_error("estimation") {}
};

// Lets the rules divide and take logarithms without testing each step: an infinity or NaN is
// caught on the final value and abandons the rule.
double Fini(double v) {
    if (!std::isfinite(v)) throw EEstimation();
    return v;
}

// Half to the even neighbour.
int Proche(double v) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Mean of Y over [a, b] clipped to the curve.
double Moyenne(const TCourbeFit& s, int a, int b) {
    // Near an end fewer points are averaged: -2 to 2 becomes 0 to 2, divided by 3. A range wholly
    // outside the curve throws.
    a = std::max(a, 0);
    b = std::min(b, s.Count() - 1);
    if (a > b) throw EEstimation();
    double somme = 0;
    for (int i = a; i <= b; ++i)
        somme += s.Y[static_cast<size_t>(i)];
    return somme / (b - a + 1);
}

// The member initialiser saves the old mode before the constructor body changes it. The destructor
// restores it on every way out of the scope, exceptions included.
struct TModeRadianTemporaire {
    bool ancien = TClass_FonctionCalcul::ModeRadian();
    TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(true); }
    ~TModeRadianTemporaire() { TClass_FonctionCalcul::SetModeRadian(ancien); }
};
} // namespace

// Runs the linear model over the same points and uncertainties, then copies its coefficients and
// statistics here. The fitted curve in travail is discarded. On failure this object is left as it
// was.
bool TModeleNL::EstimationLineaire(const TCourbeFit& source, int genre, int m) {
    TModele lineaire;
    lineaire.GenreFit = genre;
    lineaire.NbTermes = m;
    lineaire.DeltaX = DeltaX;
    lineaire.DeltaY = DeltaY;
    lineaire.FNumPointDebut = FNumPointDebut;
    lineaire.FNumPointFin = FNumPointFin;
    lineaire.FNumPointTotal = FNumPointTotal;
    TCourbeFit travail;
    lineaire.CalculerModeleLin(source, travail);
    if (!lineaire.OkModele) return false;
    for (int j = 1; j <= MaxCoeff; ++j)
        TCoeff[static_cast<size_t>(j)] = lineaire.TCoeff[static_cast<size_t>(j)];
    ChiCarre = lineaire.ChiCarre;
    EcartType = lineaire.EcartType;
    Correlation = lineaire.Correlation;
    return true;
}

// Fallback drawing a straight line through two points, in coordinates where the model is linear.
// Logarithms take absolute values, so negative data still gives a number, and a zero that spoils
// the result is stopped by Fini at the end.
void TModeleNL::EstimationDeuxPoints(const TCourbeFit& source) {
    const int n = source.Count();
    const int d = FNumPointDebut, f = FNumPointFin;
    const int N = f - d + 1;
    auto indice = [&](int i) { return static_cast<size_t>(std::clamp(i, 0, n - 1)); };
    double a = 0, b = 0;
    switch (GenreFit) {
    case 5: {
        const size_t i1 = indice(Proche(N / 10.0)), i2 = indice(Proche(9.0 * N / 10));
        // Slope in log-log coordinates for y = a·x^b. The points (1, 2) and (10, 2000) give b = 3,
        // then a = 2 / 1^3 = 2.
        b = (std::log(std::fabs(source.Y[i2])) - std::log(std::fabs(source.Y[i1]))) /
            (std::log(std::fabs(source.X[i2])) - std::log(std::fabs(source.X[i1])));
        a = std::fabs(source.Y[i1]) / std::pow(std::fabs(source.X[i1]), b);
        break;
    }
    case 6:
    case 7: {
        // First point of the range and one about three quarters along: d = 0 and N = 100 give 0
        // and 75.
        const size_t i1 = indice(d), i2 = indice(d + Proche(3.0 * N / 4));
        double u1 = source.X[i1], u2 = source.X[i2];
        if (GenreFit == 7) {
            // Kind 7 is linear in 1/x, so a second point at x = 0 is replaced by its left
            // neighbour before inverting.
            if (u2 == 0 && i2 > 0) u2 = source.X[i2 - 1];
            u1 = 1 / u1;
            u2 = 1 / u2;
        }
        // For y = a·exp(b·u). The values 3 at u = 0 and 3·exp(-2) at u = 1 give b = -2 and a = 3.
        b = (std::log(std::fabs(source.Y[i2])) - std::log(std::fabs(source.Y[i1]))) / (u2 - u1);
        a = std::fabs(source.Y[i1]) / std::exp(u1 * b);
        break;
    }
    default: { // 10, 11
        const size_t i1 = indice(Proche(N / 10.0)), i2 = indice(Proche(9.0 * N / 10));
        // Kind 10 uses the natural logarithm, kind 11 the decimal one. For kind 11, (1, 1) and
        // (100, 5) give b = 4 / 2 = 2 and a = 1.
        auto L = [&](double x) { return GenreFit == 10 ? std::log(std::fabs(x)) : std::log10(std::fabs(x)); };
        b = (source.Y[i2] - source.Y[i1]) / (L(source.X[i2]) - L(source.X[i1]));
        a = source.Y[i1] - L(source.X[i1]) * b;
        break;
    }
    }
    IntroduireCoefficient(1, "a", NLActif, Fini(a));
    IntroduireCoefficient(2, "b", NLActif, Fini(b));
}

// Reads the time constant from three levels: the first point, the final plateau (mean of up to
// five last points) and an intermediate point h that has clearly left the plateau. The amplitude
// and offset follow by making the curve pass through the first and intermediate levels. The first
// abscissa is introduced as a fixed coefficient.
void TModeleNL::EstimationExponentielle(const TCourbeFit& source) {
    const int d = FNumPointDebut, f = FNumPointFin;
    const auto& X = source.X;
    const auto& Y = source.Y;
    const double y0 = Y[static_cast<size_t>(d)], x0 = X[static_cast<size_t>(d)];
    const double yInf = Moyenne(source, std::max(d, f - 4), f);
    // Leftwards from the middle while still on the final plateau.
    int h = d + (f - d) / 2;
    double yh = Moyenne(source, h - 2, h + 2);
    while (h != d) {
        const double rapport = yInf / yh;
        // Within 5 % counts as plateau: for yInf = 10, yh = 9.6 gives 1.04 and moves on, 9.5 gives
        // 1.053 and stops. The negated test also stops on NaN.
        if (!(rapport >= 0.95 && rapport <= 1.05)) break;
        --h;
        yh = Moyenne(source, h - 2, h + 2);
    }
    const double xh = X[static_cast<size_t>(h)];
    // The gap to the plateau shrinks by exp(-k) between x0 and xh. With y0 = 0, yInf = 10 and yh =
    // 5, k = ln 2 = 0.693; a distance of 1.386 gives T = 2, and kind 8 then gets A = 5 / 0.5 = 10.
    double k = std::log(std::fabs((yInf - y0) / (yInf - yh)));
    // When yh or y0 equals yInf the logarithm is not finite; a tiny k keeps the following division
    // defined.
    if (!std::isfinite(k)) k = 1e-200;
    if (k == 0) throw EEstimation();
    // No point left of the plateau (a few points, or flat data): no time constant.
    const double T = Fini((xh - x0) / k);
    // Happens when h walked back to d, so that xh equals x0.
    if (T == 0) throw EEstimation();
    double A, V0;
    if (GenreFit == 8) {
        double den = 1 - std::exp(-k);
        // For a tiny k, exp(-k) rounds to exactly 1 and the difference to 0.
        if (den == 0 || !std::isfinite(den)) den = 1e-200;
        A = (yh - y0) / den;
        V0 = y0;
    } else {
        const double e0 = std::exp(-x0 / T), eh = std::exp(-xh / T);
        // Solves the offset from the two levels y0 and yh. A is then the height above V0 at x0,
        // not at x = 0.
        V0 = y0 - e0 * (y0 - yh) / (e0 - eh);
        A = y0 - V0;
    }
    IntroduireCoefficient(1, "A", NLActif, Fini(A));
    IntroduireCoefficient(2, NomDelta(), NLFixe, Fini(x0));
    IntroduireCoefficient(3, NomTau(), NLActif, T);
    IntroduireCoefficient(4, "V0", NLActif, Fini(V0));
}

// Takes the offset from the mean, the damping from the heights of two crests, the frequency from
// the period detector and the phase from a crest position. Ym comes last because it needs all the
// others.
void TModeleNL::EstimationSinusAmorti(const TCourbeFit& source) {
    const int d = FNumPointDebut, f = FNumPointFin;
    const auto& X = source.X;
    const auto& Y = source.Y;
    auto y = [&](int i) { return Y[static_cast<size_t>(i)]; };
    const double moyenne = Moyenne(source, d, f);
    int i1 = d;
    for (int i = d; i <= f; ++i)
        if (y(i) > y(i1)) i1 = i;
    const double Y1 = y(i1);
    // Past the first crest, the highest later crest; without one, the first crest stands for it.
    int j = i1;
    // Skips the rest of the first crest, whose flank would otherwise win the search for a later
    // maximum.
    while (j <= f && y(j) > moyenne)
        ++j;
    int i2 = i1;
    double Y2 = moyenne;
    if (j <= f) {
        int meilleur = j;
        for (int i = j + 1; i <= f; ++i)
            if (y(i) > y(meilleur)) meilleur = i;
        // If nothing after j is higher than j itself, the curve is only falling or flat there, and
        // no second crest is taken.
        if (meilleur != j) {
            i2 = meilleur;
            Y2 = y(meilleur);
        }
    }
    // Treats the crests as one period apart, their ratio being exp(2π·m). Heights 5 and 2.5 above
    // the mean give m = ln 2 / 2π, about 0.11. Without a second crest the damping is 0.
    const double m = Y2 > moyenne ? std::log(std::fabs((Y1 - moyenne) / (Y2 - moyenne))) / (2 * pi) : 0;
    int n1 = d, n2 = f;
    bool sens = true;
    // The count is f + 1 because indices start at the beginning of the curve; n1 and n2 restrict
    // the detection to the fitted range.
    double T = f > d ? TDetectionPeriode::E_Periode(f + 1, X.data(), Y.data(), n1, n2, sens) : 0;
    // Fallback of three periods over the range: 0 to 0.06 gives T = 0.02 and Fo = 50.
    if (!(T > 0) || !std::isfinite(T)) T = (X[static_cast<size_t>(f)] - X[static_cast<size_t>(d)]) / 3;
    const double Fo = Fini(1 / T);
    // Makes the cosine argument 0 at the crest i2; a sine needs π/2 more to peak there. For Fo =
    // 50 and a crest at 0.005, kind 15 gets -π/2 and kind 14 gets 0.
    double phi = -2 * pi * Fo * X[static_cast<size_t>(i2)];
    if (GenreFit == 14) phi += pi / 2;
    // Brings the phase into the range -π to π.
    phi = std::remainder(Fini(phi), 2 * pi);
    const double angle = 2 * pi * Fo * X[static_cast<size_t>(i1)] + phi;
    const double c = GenreFit == 14 ? std::sin(angle) : std::cos(angle);
    // Solves the model for Ym at the first crest; dividing by the exponential undoes the decay
    // since x = 0.
    const double Ym = (Y1 - moyenne) / (std::exp(-2 * pi * m * Fo * X[static_cast<size_t>(i1)]) * c);
    IntroduireCoefficient(1, "Yo", NLActif, Fini(moyenne));
    IntroduireCoefficient(2, "Ym", NLActif, Fini(Ym));
    IntroduireCoefficient(3, "Fo", NLFixe, Fo);
    IntroduireCoefficient(4, "m", NLActif, Fini(m));
    IntroduireCoefficient(5, "Phi", NLActif, phi);
}

// Chooses the rule by GenreFit and turns any exception into false, so a rule can give up at any
// depth by throwing.
bool TModeleNL::ChercherUneEstimation(const TCourbeFit& source) {
    bool valide = true;
    try {
        // The rules index X and Y directly with these bounds, so they must be checked first.
        if (FNumPointDebut < 0 || FNumPointFin >= source.Count() || FNumPointFin < FNumPointDebut)
            throw EEstimation();
        switch (GenreFit) {
        case 1:
        case 2:
        case 3:
        case 4: {
            // Number of coefficients: 3 for kind 4, FOptions + 1 for kind 3. FOptions = 5 gives 6,
            // named a0 to a5; the clamp allows 1 to 9.
            const int m = GenreFit == 1   ? 1
                          : GenreFit == 2 ? 2
                                          : std::clamp(GenreFit == 4 ? 2 : FOptions, 0, 8) + 1;
            CalculDirect = true;
            if (!EstimationLineaire(source, GenreFit, m)) throw EEstimation();
            if (GenreFit == 1) {
                IntroduireCoefficient(1, "a", NLActif, TCoeff[1]);
            } else if (GenreFit == 2) {
                // The linear fit gives the intercept first.
                const double b = TCoeff[1], a = TCoeff[2];
                IntroduireCoefficient(1, "a", NLActif, a);
                IntroduireCoefficient(2, "b", NLActif, b);
            } else {
                for (int k = 0; k < m; ++k) {
                    std::string nom = "a";
                    nom += std::to_string(k);
                    IntroduireCoefficient(k + 1, nom, NLActif, TCoeff[static_cast<size_t>(k + 1)]);
                }
            }
            break;
        }
        case 5:
        case 6:
        case 7:
        case 10:
        case 11:
            // The linear fit is preferred. The two-point rule takes over when it fails or yields a
            // coefficient that is not finite.
            if (EstimationLineaire(source, GenreFit, 2) && std::isfinite(TCoeff[1]) &&
                std::isfinite(TCoeff[2])) {
                IntroduireCoefficient(1, "a", NLActif, TCoeff[1]);
                IntroduireCoefficient(2, "b", NLActif, TCoeff[2]);
            } else {
                EstimationDeuxPoints(source);
            }
            break;
        case 8:
        case 9:
            EstimationExponentielle(source);
            break;
        case 14:
        case 15:
            EstimationSinusAmorti(source);
            break;
        default:
            valide = false;
        }
    } catch (...) {
        valide = false;
    }
    // Only the values are cleared. Names already introduced remain, so Estimer still lists those
    // coefficients.
    if (!valide)
        for (int i = 1; i <= MaxCoeff; ++i)
            TVarNL[static_cast<size_t>(i)].Valeur = 0;
    return valide;
}

// Prepares a temporary model, obtains starting values, computes the curve into cible, then copies
// coefficients, precisions and statistics out. A failed estimate does not end the call: the curve
// and parameters are still produced, and Valide carries the outcome.
TResultatFit TModeleNL::Estimer(const TCourbeFit& source, TCourbeFit& cible, double deltaX, double deltaY,
                                TCollectionParametre& parametres, int options, const std::string& formule,
                                int genre, int m, int nTotal, int fin, int debut, bool& calculDirect,
                                const std::string& nomDesX, const std::string& nomDesY) {
    (void)m;
    // Declared first so that the estimate and the curve evaluation both run in radians.
    TModeRadianTemporaire radian;
    TModeleNL modele;
    modele.DeltaX = deltaX;
    modele.DeltaY = deltaY;
    modele.Formule = formule;
    modele.GenreFit = genre;
    modele.FOptions = options;
    modele.NomDesX = nomDesX;
    modele.NomDesY = nomDesY;
    const int n = source.Count();
    modele.FNumPointDebut = std::max(0, debut);
    // An empty curve gives -1 here, which puts the end before the start and skips the range
    // computations below.
    modele.FNumPointFin = std::min(fin, n - 1);
    modele.FNumPointTotal = nTotal < 0 ? n : nTotal;
    cible.Redimensionne(n);
    std::copy(source.X.begin(), source.X.end(), cible.X.begin());
    modele.Deviation.assign(static_cast<size_t>(n), 0.0);
    if (modele.FNumPointDebut <= modele.FNumPointFin)
        supportfit::CalculeIncertitudes(source.X.data(), source.Y.data(), modele.FNumPointDebut,
                                        modele.FNumPointFin, deltaX, deltaY, modele.Deviation.data());

    bool valide = false;
    if (genre == 18) {
        // Kind 18 takes its starting values from the caller's list. The list counts from 0 and the
        // coefficients from 1, so parameter 0 goes to slot 1.
        for (int i = 0; i < parametres.Count() && i < MaxCoeff; ++i) {
            const TParametre* p = parametres.Parametre(i);
            modele.IntroduireCoefficient(i + 1, p->Nom, NLActif, p->ValeurInitial);
        }
    } else {
        valide = modele.ChercherUneEstimation(source);
    }

    modele.DefinirVariables();
    bool erreur = false;
    // A failure while evaluating the curve is only remembered: it skips the covariance, and the
    // parameters are still returned.
    try {
        modele.CalculerCourbe(source, cible, true);
        erreur = modele.ErrFormule;
    } catch (...) {
        erreur = true;
    }
    if (!erreur && deltaX + deltaY != 0 && modele.FNumPointDebut <= modele.FNumPointFin) {
        PiroxTraiterMessages();
        modele.CalculeCovariance(source);
    }

    // Kind 18 updates the caller's parameters in place; the other kinds rebuild the list from the
    // model.
    if (genre != 18) parametres.Clear();
    for (int i = 1; i <= MaxCoeff; ++i) {
        const TypeVarNL& v = modele.TVarNL[static_cast<size_t>(i)];
        if (v.Nom.empty()) continue;
        // A coefficient with a position has its current value in TCoeff; the others keep it in
        // Valeur.
        const double valeur = v.Position > 0 ? modele.TCoeff[v.Position] : v.Valeur;
        if (genre == 18) {
            if (i - 1 >= parametres.Count()) continue;
            TParametre* p = parametres.Parametre(i - 1);
            // Parameters the caller had deactivated stay untouched.
            if (!p->Actif) continue;
            p->Nom = v.Nom;
            p->ValeurInitial = valeur;
            p->ValeurFinal = valeur;
            p->Actif = v.Etat == NLActif;
        } else {
            TParametre* p = parametres.AjouteParametre();
            p->Nom = v.Nom;
            p->ValeurInitial = valeur;
            p->ValeurFinal = valeur;
            p->Actif = v.Etat == NLActif;
        }
    }
    calculDirect = modele.CalculDirect;
    // Needs the list already filled, since it works on these parameters with the covariance.
    supportfit::FixePrecisions(parametres, modele.Covar);
    TResultatFit r;
    r.Valide = valide;
    r.EcartType = modele.EcartType;
    r.Correlation = modele.Correlation;
    // Points minus fitted terms: 0 to 99 with 3 terms gives 97. With as many terms as points it is
    // 0, and the criterion is set to 0 instead of dividing.
    const int diviseur = fin - debut - modele.NbTermesNL + 1;
    r.Critere = diviseur != 0 ? modele.ChiCarre / diviseur / 3 : 0;
    return r;
}
