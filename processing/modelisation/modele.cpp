/*
 * Fits the model kinds that become linear in their coefficients, by weighted normal equations, and
 * turns the coefficients into named parameters. Execute sets up a TModele, CalculerModeleLin
 * prepares the range, the uncertainties and the abscissas, FitLineaire solves, and MajParametre
 * appends the result to the caller's collection. TCoeff, indexed from 1, carries the coefficients
 * from one step to the next, and Mul carries the scale that turns the detected period into 2π for
 * the sinusoidal kinds. MajParametre must come after the fit, since it reads TCoeff and Mul and
 * changes NbTermes.
 */
#include "processing/modelisation/modele.h"

#include "processing/mesures/detectionperiode.h"
#include "core/base/numerique/parametre.h"
#include "processing/noyaux/derivees.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
using std::numbers::pi;

// Kinds that FitLineaire may accept. Those left out, such as the exponentials with a delay (8, 9)
// and the damped sinusoids (14, 15), cannot be made linear by a change of variables.
bool EstLineaire(int genre) {
    switch (genre) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11:
    case 12: case 13: case 16: case 17: case 19:
        return true;
    default:
        return false;
    }
}
} // namespace

int TModele::NbFonctionsBase() const {
    // A series reports three parameters per harmonic but fits a cosine and a sine for each.
    if (GenreFit == 16 || GenreFit == 17) return 2 * ((NbTermes - 1) / 3) + 1;
    return NbTermes;
}

void TModele::Base(double x, double* f) const {
    // Fills f[1] to f[m] and leaves f[0] alone, so the caller's array needs m + 1 places.
    const int m = NbFonctionsBase();
    // Kind 1 passes through the origin: its only function is x, with no constant term.
    if (GenreFit == 1) {
        f[1] = x;
        return;
    }
    // With m = 5 the functions are 1, cos x, sin x, cos 2x, sin 2x. Here x is already scaled so
    // that one period measures 2π.
    if (Sinusoidal()) {
        f[1] = 1;
        for (int j = 2; j <= m; ++j)
            f[j] = j % 2 == 0 ? std::cos((j / 2) * x) : std::sin(((j - 1) / 2) * x);
        return;
    }
    // Powers of x, each obtained from the one before. The power law, the exponential and the
    // logarithms use them too, with x and y already transformed by FitLineaire.
    f[1] = 1;
    for (int j = 2; j <= m; ++j)
        f[j] = f[j - 1] * x;
}

// Works from the final coefficients in TCoeff, in the user's terms: for kinds 5 and 6 TCoeff[1] is
// the factor itself, no longer its logarithm.
double TModele::ValeurModele(double x) const {
    const int m = NbFonctionsBase();
    const double s = Multiplieur;
    switch (GenreFit) {
    case 1:
        return TCoeff[1] * x;
    case 2: case 3: case 4: {
        double y = 0;
        // Horner's scheme from the highest power down: coefficients 1, 2, 3 at x = 2 give 3, then
        // 8, then 17.
        for (int j = m; j >= 1; --j)
            y = y * x + TCoeff[static_cast<size_t>(j)];
        return y;
    }
    case 5: {
        const double c1 = TCoeff[1], c2 = TCoeff[2];
        // The trivial cases come first because the general expression takes the logarithm of c1
        // and of x.
        if (c1 == 0) return 0;
        if (c2 == 0) return c1;
        if (x < 0) return NaN;
        // A negative exponent diverges at x = 0; a huge finite value stands in for the infinity.
        // c2 = 0 has already been dealt with above.
        if (x == 0) return c2 <= 0 ? s * 1e300 : 0;
        // The sign of the factor was taken out for the logarithm and comes back through s: c1 =
        // -2, c2 = 3, x = 2 gives -exp(ln 2 + 3 ln 2) = -16.
        return s * std::exp(std::log(std::fabs(c1)) + c2 * std::log(x));
    }
    case 6:
        if (TCoeff[1] == 0) return NaN;
        return s * std::exp(std::log(std::fabs(TCoeff[1])) + TCoeff[2] * x);
    case 10: case 11:
        return x > 0 ? TCoeff[1] + TCoeff[2] * std::log(x) : NaN;
    case 12: case 13: case 16: case 17: {
        // Base fills the array from index 1, in the same order as the coefficients, so the sum
        // pairs TCoeff[j] with f[j]. Index 1 is the constant and needs no product.
        double f[MaxCoeff + 1];
        Base(x, f);
        double y = TCoeff[1];
        for (int j = 2; j <= m; ++j)
            y += TCoeff[static_cast<size_t>(j)] * f[j];
        return y;
    }
    case 19:
        return TCoeff[1];
    default:
        return NaN;
    }
}

double TModele::EstimeFrequence(const TCourbeFit& courbe, double fraction) {
    const int n = courbe.Count();
    if (n < 2) return 0;
    // Kind 3 with five terms is a fourth-degree polynomial. It is not sinusoidal, so
    // CalculerModeleLin does not call back into this function.
    TModele polynome;
    polynome.GenreFit = 3;
    polynome.NbTermes = 5;
    polynome.FNumPointDebut = 0;
    polynome.FNumPointFin = n - 1;
    polynome.FNumPointTotal = n;
    TCourbeFit modele;
    // When this fit fails the ordinates are NaN: no sign change is found below and the fallback on
    // the span decides.
    polynome.CalculerModeleLin(courbe, modele);
    const int nm = modele.Count();
    if (nm < 3) return 0;
    // d1 is the slope of the smoothed curve, d2 the slope of d1; their sign changes mark an
    // extremum and an inflection.
    std::vector<double> d1(static_cast<size_t>(nm)), d2(static_cast<size_t>(nm));
    for (int k = 0; k < nm; ++k)
        d1[static_cast<size_t>(k)] = DeriveeTroisPoints(nm, modele.X.data(), modele.Y.data(), k);
    for (int k = 0; k < nm; ++k)
        d2[static_cast<size_t>(k)] = DeriveeTroisPoints(nm, modele.X.data(), d1.data(), k);
    // First sign change from index 1, reported at the point before it.
    auto croisement = [&](const std::vector<double>& d, double& x) {
        const bool negatif = d[0] <= 0;
        for (int i = 1; i < nm; ++i) {
            const double v = d[static_cast<size_t>(i)];
            if (negatif ? v >= 0 : v <= 0) {
                x = modele.X[static_cast<size_t>(i - 1)];
                return true;
            }
        }
        return false;
    };
    double x1 = 0, x2 = 0;
    // On a sinusoid the extremum and the nearest inflection are a quarter period apart: found at 2
    // and 3, they give 0.25 / 1 = 0.25, a period of 4. Equal abscissas are refused because they
    // would divide by zero.
    if (croisement(d1, x1) && croisement(d2, x2) && x1 != x2) return 0.25 / std::fabs(x2 - x1);
    if (fraction != 0) {
        // The span is taken as the number of points times the first step. With 100 points 0.01
        // apart and a fraction of 0.25 the result is 0.25 / (0.25 * 100 * 0.01) = 1, one period
        // over the curve.
        const double ecart = std::fabs(modele.X[0] - modele.X[1]);
        if (ecart > 0) return 0.25 / (fraction * nm * ecart);
    }
    return 0;
}

// Sets the coefficients before the linear fit. FitLineaire overwrites those it solves for; with
// the three terms of a plain sinusoid TCoeff[4] is left alone and brings the frequency to
// MajParametre.
void TModele::ValeursDepart(const TCourbeFit& source, double frequence) {
    const int n = source.Count();
    const double ymax = MaximumValeurs(n, source.Y.data());
    const double ymin = MinimumValeurs(n, source.Y.data());
    const double m = (ymax + ymin) / 2;
    const double A = (ymax - ymin) / 2;
    // The first ordinate is read as the sine of the starting phase. The clamp keeps rounding from
    // pushing the ratio outside the domain of asin.
    double phi = A != 0 ? std::asin(std::clamp((source.Y[0] - m) / A, -1.0, 1.0)) : 0;
    // asin only covers the rising half of the turn; a curve that goes down over its first points
    // belongs to the other half.
    if (n > 5 && source.Y[5] < source.Y[0]) phi += pi;
    const double t = std::tan(phi);
    TCoeff[1] = m;
    TCoeff[3] = std::sqrt(A * A / (t * t + 1));
    TCoeff[2] = std::sqrt(std::max(0.0, A * A - TCoeff[3] * TCoeff[3]));
    TCoeff[4] = frequence;
    if (GenreFit == 13 || GenreFit == 17) std::swap(TCoeff[2], TCoeff[3]);
    if (t < 0) TCoeff[2] = -TCoeff[2];
    if (std::cos(phi) < 0) TCoeff[3] = -TCoeff[3];
}

bool TModele::FitLineaire(const std::vector<double>& X, const std::vector<double>& Y, int debut, int fin,
                          TCourbeFit& cible) {
    const int n = fin - debut + 1;
    int m = NbTermes;
    // Too few points or a bad parameter count (as many points as parameters: the exact solution);
    // no upper bound on the points: the normal equations hold any number of them.
    if (n < 1) return false;
    if (GenreFit >= 1 && GenreFit <= 4 && m < 1) return false;
    // More parameters than points leave the system undetermined, and more than MaxCoeff would
    // overrun the fixed-size arrays.
    if (n < m || m > MaxCoeff || m < 1) return false;
    if (GenreFit == 7 || !EstLineaire(GenreFit)) return false;
    // These kinds have two coefficients whatever the caller asked for. NbTermes is changed as
    // well, because MajParametre and Execute read it afterwards.
    if (GenreFit == 5 || GenreFit == 6 || GenreFit == 10 || GenreFit == 11) NbTermes = m = 2;
    const int nb = NbFonctionsBase();
    if (nb < 1 || nb > MaxCoeff || n < nb) return false;

    // Change of variables into the target's arrays.
    std::vector<double>& Xp = cible.X;
    // The target serves as work space for the transformed points and must already be as long as
    // the source. CalculerModeleLin sizes it before the call and writes the model curve over it
    // afterwards.
    std::vector<double>& Yp = cible.Y;
    const int nSource = static_cast<int>(X.size());
    Multiplieur = 1;
    if (GenreFit == 5) Multiplieur = Y[static_cast<size_t>(debut)] >= 0 ? 1 : -1;
    if (GenreFit == 6) Multiplieur = nSource > 1 && Y[1] >= 0 ? 1 : (nSource > 1 ? -1 : 1);
    if (GenreFit == 10 || GenreFit == 11) Multiplieur = nSource > 1 && X[1] >= 0 ? 1 : (nSource > 1 ? -1 : 1);
    const double s = Multiplieur;
    for (int i = debut; i <= fin; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double x = X[k], y = Y[k];
        switch (GenreFit) {
        case 5:
            // One point outside the domain of the logarithm makes the whole fit fail. Written as a
            // negated comparison, the test refuses NaN too.
            if (!(x > 0) || !(s * y > 0)) return false;
            Xp[k] = std::log(x);
            Yp[k] = std::log(s * y);
            break;
        case 6:
            if (!(s * y > 0)) return false;
            Xp[k] = x;
            Yp[k] = std::log(s * y);
            break;
        case 10: case 11:
            if (!(s * x > 0)) return false;
            Xp[k] = std::log(s * x);
            Yp[k] = y;
            break;
        default:
            // No change of variables. A NaN ordinate is kept here, and the loops below pass over
            // it.
            Xp[k] = x;
            Yp[k] = y;
        }
    }

    // An empty table means the same uncertainty for every point, which amounts to an unweighted
    // fit.
    const bool avecTable = !Deviation.empty();
    auto sigma = [&](int i) {
        const double d = avecTable ? Deviation[static_cast<size_t>(i)] : 0.001;
        return d;
    };
    auto poids = [&](int i) {
        const double sg = sigma(i);
        // A zero uncertainty would give an infinite weight; such a point counts with weight 1.
        return sg == 0 ? 1 : 1 / (sg * sg);
    };
    // The polynomial bases are taken about a middle abscissa of the range (a data value, so that
    // the differences stay exact) and the weights relative to the largest: exact data give exact
    // coefficients, and far-off abscissas do not spoil the normal equations.
    double centre = 0, poidsMax = 0;
    // Kind 1 has no constant term to absorb a shift of x, and the sinusoids need their phase
    // origin, so neither is centred. Kinds 5, 6, 10 and 11 are: after the change of variables they
    // are straight lines.
    const bool polynome = !Sinusoidal() && GenreFit != 1 && nb > 1;
    for (int i = debut; i <= fin; ++i) {
        if (std::isnan(Yp[static_cast<size_t>(i)])) continue;
        poidsMax = std::max(poidsMax, poids(i));
    }
    // Also covers a range where every ordinate is NaN: the divisions below need a positive, finite
    // scale.
    if (!(poidsMax > 0) || !std::isfinite(poidsMax)) poidsMax = 1;
    if (polynome) {
        std::vector<int> valides;
        for (int i = debut; i <= fin; ++i)
            if (!std::isnan(Yp[static_cast<size_t>(i)]) && std::isfinite(Xp[static_cast<size_t>(i)])) valides.push_back(i);
        // The middle entry of the usable points, in index order: with five of them the third one
        // is taken.
        if (!valides.empty()) centre = Xp[static_cast<size_t>(valides[valides.size() / 2])];
    }
    MatriceCarreMaxCoeff alpha{};
    ColonneReelleMaxCoeff beta{};
    double f[MaxCoeff + 1];
    for (int i = debut; i <= fin; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (std::isnan(Yp[k])) continue;
        const double w = poids(i) / poidsMax;
        Base(Xp[k] - centre, f);
        for (int j = 1; j <= nb; ++j) {
            const double wf = w * f[j];
            // Only the lower triangle is summed, as the matrix is symmetric; the upper one is
            // copied from it before solving.
            for (int l = 1; l <= j; ++l)
                alpha[static_cast<size_t>(j)][static_cast<size_t>(l)] += wf * f[l];
            beta[static_cast<size_t>(j)] += Yp[k] * wf;
        }
    }
    for (int j = 2; j <= nb; ++j)
        for (int l = 1; l < j; ++l)
            alpha[static_cast<size_t>(l)][static_cast<size_t>(j)] = alpha[static_cast<size_t>(j)][static_cast<size_t>(l)];
    // The solver works in place: beta becomes the solution and alpha is used from here on as the
    // inverse matrix. A failure gives up before TCoeff is touched.
    if (!supportfit::GaussJordan(alpha, nb, beta)) return false;
    ColonneReelleMaxCoeff centres{};
    for (int j = 1; j <= nb; ++j)
        centres[static_cast<size_t>(j)] = beta[static_cast<size_t>(j)];
    // The weights were divided by poidsMax, so the inverse came out poidsMax times too large. This
    // brings the covariance back to the real uncertainties.
    for (int j = 1; j <= nb; ++j)
        for (int l = 1; l <= nb; ++l)
            alpha[static_cast<size_t>(j)][static_cast<size_t>(l)] /= poidsMax;
    if (centre != 0) {
        // Σ cⱼ (x − c)^(j−1) written in powers of x: T[k][j] = C(j−1, k−1)·(−c)^(j−k).
        MatriceCarreMaxCoeff T{};
        for (int j = 1; j <= nb; ++j) {
            // The binomial coefficient is updated from one k to the next. For j = 3 it runs 1, 2,
            // 1, so that with a centre of 5 the column reads 25, -10, 1, which is (x - 5)² in
            // powers of x.
            double binome = 1;
            for (int k = j; k >= 1; --k) {
                T[static_cast<size_t>(k)][static_cast<size_t>(j)] = binome * std::pow(-centre, j - k);
                binome = binome * (k - 1) / (j - k + 1);
            }
        }
        ColonneReelleMaxCoeff c{};
        for (int k = 1; k <= nb; ++k)
            for (int j = k; j <= nb; ++j)
                c[static_cast<size_t>(k)] += T[static_cast<size_t>(k)][static_cast<size_t>(j)] * centres[static_cast<size_t>(j)];
        // The covariance follows the same change of basis as the coefficients: C = T · alpha · Tᵀ,
        // computed in two products.
        MatriceCarreMaxCoeff TC{}, C{};
        for (int k = 1; k <= nb; ++k)
            for (int l = 1; l <= nb; ++l)
                for (int j = 1; j <= nb; ++j)
                    TC[static_cast<size_t>(k)][static_cast<size_t>(l)] +=
                        T[static_cast<size_t>(k)][static_cast<size_t>(j)] * alpha[static_cast<size_t>(j)][static_cast<size_t>(l)];
        for (int k = 1; k <= nb; ++k)
            for (int l = 1; l <= nb; ++l)
                for (int j = 1; j <= nb; ++j)
                    C[static_cast<size_t>(k)][static_cast<size_t>(l)] +=
                        TC[static_cast<size_t>(k)][static_cast<size_t>(j)] * T[static_cast<size_t>(l)][static_cast<size_t>(j)];
        alpha = C;
        beta = c;
    }
    for (int j = 1; j <= nb; ++j)
        TCoeff[static_cast<size_t>(j)] = beta[static_cast<size_t>(j)];
    Covar = alpha;

    // Residuals in the units of the data for the power law, of the fitted ordinates otherwise.
    double somme = 0, sommeSigma = 0;
    int compte = 0;
    ChiCarre = 0;
    for (int i = debut; i <= fin; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (std::isnan(Yp[k])) continue;
        // The residuals use the centred coefficients, because the expanded ones lose digits by
        // cancellation when the abscissas are far from zero.
        Base(Xp[k] - centre, f);
        double yc = 0;
        for (int j = 1; j <= nb; ++j)
            yc += centres[static_cast<size_t>(j)] * f[j];
        const double r = GenreFit == 5 ? s * std::exp(Yp[k]) - s * std::exp(yc) : Yp[k] - yc;
        double sg = sigma(i);
        sommeSigma += sg;
        if (sg == 0) sg = 0.001;
        ChiCarre += r * r / (sg * sg);
        somme += r * r;
        ++compte;
    }
    // The degrees of freedom are the points really used minus the fitted functions, not minus the
    // reported parameters.
    EcartType = supportfit::EcartType(somme, compte - nb);
    Correlation = compte > 0 ? supportfit::Correlation(ChiCarre, Yp.data(), debut, fin, sommeSigma / compte) : 0;

    // The intercept found is the logarithm of the factor: 0.693 with a negative sign gives -2.
    // This must follow the residuals, which need the logarithmic form.
    if (GenreFit == 5 || GenreFit == 6) TCoeff[1] = std::exp(TCoeff[1]) * s;
    if (GenreFit == 11) TCoeff[2] *= std::numbers::e;
    return true;
}

void TModele::CalculerModeleLin(const TCourbeFit& source, TCourbeFit& cible) {
    // Cleared first, so that an early return on an empty source leaves the model marked as not
    // fitted.
    OkModele = false;
    const int n = source.Count();
    cible.Redimensionne(n);
    if (n == 0) return;
    int debut = std::max(0, FNumPointDebut);
    int fin = std::min(FNumPointFin, n - 1);

    double periode = 1;
    if (Sinusoidal()) {
        int n1 = debut, n2 = fin;
        bool sens = true;
        periode = fin > debut ? TDetectionPeriode::E_Periode(fin + 1, source.X.data(), source.Y.data(), n1, n2, sens)
                              : 0;
        // Without a usable detected period, the polynomial estimate is tried, then a period of 1,
        // so that the scale 2π / periode is always defined.
        if (!(periode > 0) || !std::isfinite(periode)) {
            const double f = EstimeFrequence(source, 0.25);
            periode = f > 0 && std::isfinite(f) ? 1 / f : 0;
        }
        if (periode == 0) periode = 1;
    }
    std::copy(source.X.begin(), source.X.end(), cible.X.begin());
    if (debut <= fin) {
        // A first point at zero has no logarithm and would make FitLineaire refuse everything, so
        // the range starts one point later. No more than one point is dropped.
        if (source.X[static_cast<size_t>(debut)] == 0 && (GenreFit == 5 || GenreFit == 10 || GenreFit == 11)) ++debut;
        else if (source.Y[static_cast<size_t>(debut)] == 0 && (GenreFit == 5 || GenreFit == 6 || GenreFit == 7)) ++debut;
    }
    Deviation.assign(static_cast<size_t>(n), 0.0);
    if (debut <= fin)
        supportfit::CalculeIncertitudes(source.X.data(), source.Y.data(), debut, fin, DeltaX, DeltaY, Deviation.data());

    std::vector<double> X = source.X;
    Mul = 1;
    if (Sinusoidal()) {
        // Stretches the abscissas so that the period becomes 2π, as Base expects: a period of 0.02
        // gives about 314.16, and x = 0.01 becomes π.
        Mul = 2 * pi / periode;
        for (double& x : X)
            x *= Mul;
        // Must run before FitLineaire, whose solution replaces the starting amplitudes.
        ValeursDepart(source, 1 / periode);
    }
    OkModele = debut <= fin && FitLineaire(X, source.Y, debut, fin, cible);

    // Model curve: oversampled over the range for the line kinds and the sinusoids, at the source
    // abscissas otherwise.
    if (GenreFit == 1 || GenreFit == 2 || GenreFit == 12 || GenreFit == 13) {
        const std::vector<double> xf = supportfit::AbscissesCourbeFinale(source.X.data(), n, FNumPointDebut, FNumPointFin);
        cible.Redimensionne(static_cast<int>(xf.size()));
        for (size_t k = 0; k < xf.size(); ++k) {
            cible.X[k] = xf[k];
            // The curve keeps the source's units in X; only the argument of the model is scaled. A
            // failed fit gives NaN everywhere.
            cible.Y[k] = OkModele ? ValeurModele(xf[k] * Mul) : NaN;
        }
    } else {
        std::copy(source.X.begin(), source.X.end(), cible.X.begin());
        // Points from this rank on receive NaN, so the curve keeps the source's length.
        const int total = FNumPointTotal < 0 ? n : std::min(FNumPointTotal, n);
        for (int k = 0; k < n; ++k)
            cible.Y[static_cast<size_t>(k)] = OkModele && k < total ? ValeurModele(X[static_cast<size_t>(k)]) : NaN;
    }
}

void TModele::MajParametre(TCollectionParametre& parametres) {
    int m = NbTermes;
    // The fit of a plain sinusoid had three terms; the frequency, known from the detection, is
    // reported as a fourth parameter.
    if (GenreFit == 12 || GenreFit == 13) m += 1;
    std::vector<std::string> noms;
    switch (GenreFit) {
    case 1: case 19:
        noms = {"a"};
        break;
    case 2:
        // TCoeff[1] is the constant and TCoeff[2] the slope, hence b before a in "a*X+b".
        noms = {"b", "a"};
        break;
    case 12: case 13:
        noms = {"V0", "Vm", "F", "Phi"};
        break;
    case 16: case 17:
        noms = {"V0"};
        for (int k = 1; k <= (m - 1) / 3; ++k)
            for (const char* p : {"V", "F", "Phi"})
                noms.push_back(p + std::to_string(k));
        break;
    default:
        break;
    }
    const bool serie = GenreFit == 16 || GenreFit == 17;
    const double decalage = GenreFit == 13 || GenreFit == 17 ? pi / 2 : 0;
    // c·cos + s·sin equals V·sin(x + a) with a = atan2(c, s). The cosine kinds subtract π/2: c =
    // 1, s = 0 gives π/2 for a sine and 0 for a cosine.
    auto phase = [&](double c, double s) {
        const double a = std::atan2(c, s);
        return std::isfinite(a) ? a - decalage : 1.57;
    };
    for (int j = 0; j < m; ++j) {
        TParametre* p = parametres.AjouteParametre();
        // A coefficient without a listed name is called by its index, starting at "0".
        p->Nom = j < static_cast<int>(noms.size()) ? noms[static_cast<size_t>(j)] : std::to_string(j);
        double v;
        if (GenreFit == 12 || GenreFit == 13 || serie) {
            if (j == 0) {
                v = TCoeff[1];
            } else {
                // Harmonic h holds its cosine and sine coefficients at 2h and 2h + 1; its frequency
                // is h times the fundamental.
                const int h = (j - 1) / 3 + 1;
                const double c = TCoeff[static_cast<size_t>(2 * h)];
                const double s = TCoeff[static_cast<size_t>(2 * h + 1)];
                const int rang = (j - 1) % 3;
                // 1 / (2π / Mul) is the inverse of the detected period, so both ways give the
                // fundamental frequency.
                const double f1 = serie ? 1 / (2 * pi / Mul) : TCoeff[4];
                v = rang == 0 ? std::sqrt(c * c + s * s) : rang == 1 ? h * f1 : phase(c, s);
            }
        } else {
            v = TCoeff[static_cast<size_t>(j + 1)];
        }
        p->ValeurInitial = v;
        p->ValeurFinal = v;
        p->Actif = true;
    }
    // Execute counts its degrees of freedom with this value. As plain sinusoids gain a term here,
    // a second call after the same fit would add another.
    NbTermes = m;
}

TResultatFit TModele::Execute(const TCourbeFit& source, TCourbeFit& cible, double deltaY, double deltaX,
                              TCollectionParametre& parametres, int genre, int m, int nTotal, int fin, int debut) {
    TModele modele;
    modele.GenreFit = genre;
    modele.NbTermes = m;
    modele.DeltaY = deltaY;
    modele.DeltaX = deltaX;
    modele.FNumPointDebut = debut;
    modele.FNumPointFin = fin;
    modele.FNumPointTotal = nTotal < 0 ? source.Count() : nTotal;
    modele.CalculerModeleLin(source, cible);
    TResultatFit r;
    // The collection may already hold parameters; this index separates them from those
    // MajParametre appends.
    const int premier = parametres.Count();
    modele.MajParametre(parametres);
    r.Valide = modele.OkModele;
    // Points minus reported parameters: for the range 0 to 9 and two parameters, 9 - 0 - 2 + 1 =
    // 8. Zero, an exact solution, is kept out of the division.
    const int diviseur = fin - debut - modele.NbTermes + 1;
    r.Critere = diviseur != 0 ? modele.ChiCarre / diviseur / 3 : 0;
    r.EcartType = modele.EcartType;
    r.Correlation = modele.Correlation;
    // Precisions of the parameters just appended.
    TCollectionParametre ajoutes;
    // The new parameters are copied apart so that their positions start at 0, in step with the
    // covariance; only the precisions are copied back.
    for (int i = premier; i < parametres.Count(); ++i)
        ajoutes.AjouteParametre()->Assign(*parametres.Parametre(i));
    supportfit::FixePrecisions(ajoutes, modele.Covar);
    for (int i = premier; i < parametres.Count(); ++i)
        parametres.Parametre(i)->Precision = ajoutes.Parametre(i - premier)->Precision;
    return r;
}
