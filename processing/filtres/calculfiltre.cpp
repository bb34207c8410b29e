/*
 * Designs a recursive digital filter and returns its coefficients as text. Calcul checks the
 * settings, picks a normalised low-pass denominator by family and order, and transforms it into
 * the requested filter type as two polynomials in s. Bilineaire turns both into polynomials in
 * z⁻¹, which are normalised into FCoeffA and FCoeffB and then written out by TexteCoefficient.
 * CalculEx stores its arguments in the members first, so a later Calcul works on the same
 * settings.
 */
#include "processing/filtres/calculfiltre.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {
using Polynome = std::vector<double>; // ascending powers

// Denominators of the normalised low-pass prototypes (cut-off 1 rad/s), by family and order.
const std::vector<double> kPrototypes[3][6] = {
    {{1, 1},
     {1, 1.4142, 1},
     {1, 2, 2, 1},
     {1, 2.613, 3.414, 2.613, 1},
     {1, 3.236, 5.236, 5.236, 3.236, 1},
     {1, 3.864, 7.464, 9.1416, 7.464, 3.864, 1}},
    {{1, 1},
     {1, 1.36, 0.616},
     {1, 1.75, 1.225, 0.357},
     {1, 2.13, 1.944, 0.92, 0.196},
     {1, 2.421, 2.604, 1.574, 0.544, 0.0877},
     {1, 2.029, 2.108, 1.319, 0.536, 0.131, 0.0168}},
    {{1, 1},
     {1, 0.94, 0.66},
     {1, 2.145, 1.751, 1.399},
     {1, 2.704, 4.532, 3.159, 2.64},
     {1, 4.207, 7.318, 10.826, 6.549, 5.586},
     {1, 4.601, 12.643, 17.58, 24.124, 13.064, 11.362}},
};

constexpr const char* kSeparateur = "\xC2\xA4"; // "¤"

// Neither operand may be empty, as the size computation would wrap around. {1, 1} times {1, -1}
// gives {1, 0, -1}.
Polynome Produit(const Polynome& a, const Polynome& b) {
    Polynome r(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            r[i + j] += a[i] * b[j];
    return r;
}

// Exponent 0 gives the constant 1, which the sums over k rely on at both ends.
Polynome Puissance(const Polynome& p, int e) {
    Polynome r{1};
    for (int i = 0; i < e; ++i)
        r = Produit(r, p);
    return r;
}

void Ajoute(Polynome& somme, const Polynome& p, double facteur) {
    // Growing the sum on demand lets callers start from an empty polynomial.
    if (somme.size() < p.size()) somme.resize(p.size(), 0.0);
    for (size_t i = 0; i < p.size(); ++i)
        somme[i] += facteur * p[i];
}

// sum p_k·C^k·(1 - z⁻¹)^k·(1 + z⁻¹)^(N-k), coefficients of z⁰ .. z^-N.
Polynome Bilineaire(const Polynome& p, int N, double C) {
    // Both polynomials of a filter must use the same N, since the common factor (1 + z⁻¹)^N
    // cancels in their quotient. With N = 1 and C = 1, {1, 1} becomes {2, 0} and {1} becomes {1,
    // 1}.
    Polynome r(N + 1, 0.0);
    double ck = 1;
    for (int k = 0; k <= N; ++k, ck *= C) {
        const double pk = k < static_cast<int>(p.size()) ? p[k] : 0.0;
        if (pk != 0) Ajoute(r, Produit(Puissance({1, -1}, k), Puissance({1, 1}, N - k)), pk * ck);
    }
    return r;
}

bool Valide(double v) {
    return std::isfinite(v);
}
} // namespace

std::string TexteCoefficient(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // Catches negative zero too, so no "-0" is written.
    if (v == 0) return "0";
    char tampon[40];
    // Fourteen decimals after the first digit make 15 significant digits.
    std::snprintf(tampon, sizeof tampon, "%.14e", v);
    // tampon: [-]d.dddddddddddddde[+-]xx
    std::string s(tampon);
    std::string signe;
    if (s[0] == '-') {
        signe = "-";
        s.erase(0, 1);
    }
    const size_t posE = s.find('e');
    const int e = std::atoi(s.c_str() + posE + 1);
    // The decimal mark is skipped by position, so whichever single character snprintf put there
    // does not matter.
    std::string chiffres = s.substr(0, 1) + s.substr(2, posE - 2);
    while (chiffres.size() > 1 && chiffres.back() == '0')
        chiffres.pop_back();
    const char sep = PiroxSeparateurDecimal();
    std::string r = signe;
    // Exponents from -4 to 14 are written in plain notation: digits 125 give 1250 for e = 3, 12.5
    // for e = 1 and 0.00125 for e = -3, with the configured separator. Outside that span, 1.5e-7
    // becomes 1.5E-7.
    if (e >= -4 && e <= 14) {
        if (e >= 0) {
            const size_t entiers = static_cast<size_t>(e) + 1;
            if (chiffres.size() <= entiers) {
                r += chiffres + std::string(entiers - chiffres.size(), '0');
            } else {
                r += chiffres.substr(0, entiers) + sep + chiffres.substr(entiers);
            }
        } else {
            r += std::string("0") + sep + std::string(static_cast<size_t>(-e - 1), '0') + chiffres;
        }
    } else {
        r += chiffres.substr(0, 1);
        if (chiffres.size() > 1) r += sep + chiffres.substr(1);
        r += "E" + std::to_string(e);
    }
    return r;
}

TClass_CalculFiltre::TClass_CalculFiltre() = default;

int TClass_CalculFiltre::Get_Ordre() const {
    // Band filters double the degree, so order 3 already reaches degree 6. FOrdre itself is not
    // altered: a stored 5 counts as 3 for a band type and as 5 again for a low-pass.
    const int maxi = (FTypeDeFiltre == FiltrePasseBande || FTypeDeFiltre == FiltreRejecteur) ? 3 : 6;
    return std::clamp(FOrdre, 1, maxi);
}

int TClass_CalculFiltre::NombreCoefficients() const {
    const int n = Get_Ordre();
    return (FTypeDeFiltre == FiltrePasseBande || FTypeDeFiltre == FiltreRejecteur) ? 2 * n : n;
}

std::string TClass_CalculFiltre::Calcul() {
    using i18n::_;
    if (FTypeDeFenetre < FiltreButterworth || FTypeDeFenetre > FiltreTchebycheff ||
        FTypeDeFiltre < FiltrePasseHaut || FTypeDeFiltre > FiltreRejecteur)
        LeveErreurType<EOperation>();
    if (!Valide(FFe) || FFe <= 0) LeveErreurNiveau3(_("La fréquence d'échantillonnage doit être positive"));
    // Keeping FFc strictly between 0 and FFe / 2 puts the tangent's argument between 0 and π/2, so
    // C is finite and positive. The explicit Valide test is needed because NaN passes the
    // comparisons.
    if (!Valide(FFc) || FFc <= 0 || FFc >= FFe / 2)
        LeveErreurNiveau3(_("La fréquence de coupure doit être comprise entre 0 et la moitié de la fréquence "
                            "d'échantillonnage"));
    const bool bande = FTypeDeFiltre == FiltrePasseBande || FTypeDeFiltre == FiltreRejecteur;
    if (bande && (!Valide(FLargeurBande) || FLargeurBande <= 0))
        LeveErreurNiveau3(_("La largeur de bande doit être positive"));

    const int n = Get_Ordre();
    const Polynome& a = kPrototypes[FTypeDeFenetre][n - 1];
    Polynome num{1}, den;
    // Bandwidth relative to the centre frequency; just the two band types use it, and their
    // bandwidth was checked above.
    const double d = FLargeurBande / FFc;
    switch (FTypeDeFiltre) {
    case FiltrePasseBas:
        den = a;
        break;
    // Replaces s by 1/s and multiplies through by s^n, which reverses the coefficients; dividing
    // by a[n] then makes the constant term 1. {1, 1.36, 0.616} gives about {1, 2.208, 1.623}.
    case FiltrePasseHaut:
        num.assign(n + 1, 0.0);
        num[n] = 1 / a[n];
        den.assign(n + 1, 0.0);
        for (int k = 0; k <= n; ++k)
            den[k] = a[n - k] / a[n];
        break;
    // Replaces s by (s² + 1) / (d·s) and multiplies through by s^n. At order 1 with d = 0.1 the
    // numerator is {0, 1} and the denominator {10, 1, 10}.
    case FiltrePasseBande:
        num.assign(n + 1, 0.0);
        num[n] = 1;
        for (int k = 0; k <= n; ++k) {
            Polynome terme = Puissance({1, 0, 1}, k);
            terme.insert(terme.begin(), n - k, 0.0); // · s^(n-k)
            Ajoute(den, terme, a[k] * std::pow(d, -k));
        }
        break;
    // Uses the inverse substitution, d·s / (s² + 1), multiplied through by (s² + 1)^n. Order 1
    // gives {1, 0, 1} over {1, d, 1}.
    case FiltreRejecteur:
        num = Puissance({1, 0, 1}, n);
        for (int k = 0; k <= n; ++k) {
            Polynome terme = Produit(Puissance({0, d}, k), Puissance({1, 0, 1}, n - k));
            Ajoute(den, terme, a[k]);
        }
        break;
    }
    const int N = bande ? 2 * n : n;
    // In extended precision, so that C comes out correctly rounded (exactly 1 at Fe/4).
    const double C = static_cast<double>(1 / std::tan(std::numbers::pi_v<long double> * (FFc / FFe)));
    const Polynome b = Bilineaire(den, N, C);
    const Polynome c = Bilineaire(num, N, C);

    // Clears what a previous filter of higher degree may have left beyond N.
    std::fill(std::begin(FCoeffA), std::end(FCoeffA), 0.0);
    std::fill(std::begin(FCoeffB), std::end(FCoeffB), 0.0);
    FCoeffB[0] = 1;
    // The sign is reversed so that past outputs are added in the recurrence. b[0] is a sum of
    // non-negative terms, at least one of them positive, so it can serve as divisor.
    for (int i = 1; i <= N; ++i)
        FCoeffB[i] = -b[i] / b[0];
    for (int i = 0; i <= N; ++i)
        FCoeffA[i] = c[i] / b[0];

    std::string texte;
    // The text has 11 pairs whatever the order, padded with NAN. A first-order low-pass at a
    // quarter of the sampling rate starts with A and B pairs 0.5, 1 and 0.5, 0.
    for (int i = 0; i < 11; ++i) {
        if (i <= N) {
            texte += TexteCoefficient(FCoeffA[i]) + kSeparateur + TexteCoefficient(FCoeffB[i]) + kSeparateur;
        } else {
            texte += std::string("NAN") + kSeparateur + "NAN" + kSeparateur;
        }
    }
    return texte;
}

std::string TClass_CalculFiltre::CalculEx(int aTypeDeFenetre, int aTypeDeFiltre, double aFe, double aFc,
                                          double aLargeurBande, int aOrdre) {
    FTypeDeFenetre = aTypeDeFenetre;
    FTypeDeFiltre = aTypeDeFiltre;
    FFe = aFe;
    FFc = aFc;
    FLargeurBande = aLargeurBande;
    FOrdre = aOrdre;
    return Calcul();
}

std::string TClass_CalculFiltre::CoeefAucunFiltre() {
    // One pair followed by 20 NAN fields gives the same 22 fields as Calcul; a lone A coefficient
    // of 1 passes the signal unchanged.
    std::string texte = std::string("1") + kSeparateur + "1" + kSeparateur;
    for (int i = 0; i < 20; ++i)
        texte += std::string("NAN") + kSeparateur;
    return texte;
}
