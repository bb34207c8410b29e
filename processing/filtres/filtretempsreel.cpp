/*
 * Turns a coefficient text into two tables, then runs signals through the recursion they define.
 * Parsing fills local tables that reach the filter only once every value read has been accepted,
 * so a refused text leaves the previous filter in place. Whole-signal filtering chains design,
 * parsing, resampling and settling on one local filter object, then replaces the samples one by
 * one in order, because each output feeds the next ones. The name functions give display texts by
 * index.
 */
#include "processing/filtres/filtretempsreel.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/lignes.h"
#include "processing/noyaux/reechantillonnage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> Lignes(const std::string& texte) { return LignesTexte(texte); }
} // namespace

double ValeurCoefficient(const std::string& ligne) {
    // Tested before trimming, so only the exact text is the end marker: "NAN" with a space around
    // it also gives NaN, but Set_ProprieteDuFiltre then refuses it.
    if (ligne == "NAN") return kNaN;
    std::string s = ligne;
    const auto espace = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && espace(s.back()))
        s.pop_back();
    size_t debut = 0;
    while (debut < s.size() && espace(s[debut]))
        ++debut;
    s.erase(0, debut);
    if (s == "INF" || s == "+INF") return std::numeric_limits<double>::infinity();
    if (s == "-INF") return -std::numeric_limits<double>::infinity();
    // from_chars knows only the point, whatever the locale. "1,5" becomes 1.5, while "1,234.5"
    // becomes "1.234.5", stops at the second point and gives NaN.
    std::replace(s.begin(), s.end(), ',', '.');
    const char* p = s.data();
    const char* fin = s.data() + s.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (p != fin && *p == '+') ++p;
    if (p == fin || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-')) return kNaN;
    double v = 0;
    const auto r = std::from_chars(p, fin, v);
    if (r.ec != std::errc() || r.ptr != fin) return kNaN;
    return v;
}

TClass_FiltreTempsReel::TClass_FiltreTempsReel() = default;

void TClass_FiltreTempsReel::Set_ProprieteDuFiltre(const std::string& texte) {
    std::string t = texte.empty() ? TClass_CalculFiltre::CoeefAucunFiltre() : texte;
    std::string propriete;
    propriete.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        // These two bytes are "¤" in UTF-8, accepted as a separator in place of CR; the extra
        // increment skips the second byte.
        if (t.compare(i, 2, "\xC2\xA4") == 0) {
            propriete += '\r';
            ++i;
        } else {
            propriete += t[i];
        }
    }
    const std::vector<std::string> lignes = Lignes(propriete);
    if (lignes.size() % 2 != 0) LeveErreurNiveau3(i18n::_("Les coefficients du filtre sont incomplets"));

    TypeTableCoeff a, b;
    std::fill(std::begin(a), std::end(a), kNaN);
    std::fill(std::begin(b), std::end(b), kNaN);
    // Values alternate A[i], B[i]. Pairs beyond the eleventh do not fit the tables and are not
    // even checked.
    const size_t paires = std::min<size_t>(lignes.size() / 2, 11);
    // "NAN" ends the usable coefficients; any other text that is not a number is refused.
    auto valeur = [](const std::string& ligne) {
        const double v = ValeurCoefficient(ligne);
        if (std::isnan(v) && ligne != "NAN") {
            std::string texte = i18n::_("Le coefficient du filtre « %s » n'est pas un nombre");
            const size_t p = texte.find("%s");
            if (p != std::string::npos) texte.replace(p, 2, ligne);
            LeveErreurNiveau3(texte);
        }
        return v;
    };
    for (size_t i = 0; i < paires; ++i) {
        a[i] = valeur(lignes[2 * i]);
        b[i] = valeur(lignes[2 * i + 1]);
    }
    // Counts the coefficients before the first NaN: 0.2, 0.3, NaN gives 2. This count bounds the
    // loops of FiltrePointAcquis, so no NaN enters the sums from the tables.
    auto premiers = [](const TypeTableCoeff& c) {
        int k = 0;
        while (k < 11 && !std::isnan(c[k]))
            ++k;
        return k;
    };
    FProprieteDuFiltre = std::move(propriete);
    std::copy(std::begin(a), std::end(a), std::begin(FCoeefA));
    std::copy(std::begin(b), std::end(b), std::begin(FCoeefB));
    FOrdreNumerateur = premiers(FCoeefA);
    FOrdreDenominateur = premiers(FCoeefB);
}

void TClass_FiltreTempsReel::InitSurConstante(double aValeur) {
    // Both copies of each history value are filled alike, so FPosition can stay where it is.
    std::fill(std::begin(VE), std::end(VE), aValeur);
    std::fill(std::begin(VS), std::end(VS), aValeur);
}

void FiltrerTableau(int n, const double* X, const double* Y, double aFc, double aLargeurBande,
                    int aTypeDeFenetre, int aTypeDeFiltre, int aOrdre, double* sortieX, double* sortieY) {
    if (n < 2) return;
    // Mean step, whatever the spacing of X: 5 points from 0 to 2 give 0.5, hence Fe = 2.
    const double delta = (X[n - 1] - X[0]) / (n - 1);
    TClass_CalculFiltre calcul;
    TClass_FiltreTempsReel filtre;
    filtre.Set_ProprieteDuFiltre(
        calcul.CalculEx(aTypeDeFenetre, aTypeDeFiltre, 1 / delta, aFc, aLargeurBande, aOrdre));
    filtre.Reset();
    if (X == sortieX || Y == sortieY || X == sortieY || Y == sortieX) {
        // Resampling reads points behind the ones it writes: work from copies when they share memory.
        const std::vector<double> x(X, X + n), y(Y, Y + n);
        ReechantillonnageLineaire(n, x.data(), y.data(), -1, -1, sortieY, sortieX, n);
    } else {
        ReechantillonnageLineaire(n, X, Y, -1, -1, sortieY, sortieX, n);
    }
    // The first value is fed n + 1 times, at most 61, so that the start from zero histories fades
    // before the first output is kept: 21 passes for n = 20.
    const int reglage = std::min(n, 60) + 1;
    for (int i = 0; i < reglage; ++i)
        filtre.FiltrePointAcquis(sortieY[0]);
    for (int i = 0; i < n; ++i)
        sortieY[i] = filtre.FiltrePointAcquis(sortieY[i]);
}

std::string NomTypeDeFiltre(int index) {
    // The order must follow the response type enum of calculfiltre.h, since the index is used
    // directly.
    static const char* const noms[] = {"Passe haut", "Passe bas", "Passe bande", "rejecteur"};
    return index >= 0 && index < 4 ? i18n::_(noms[index]) : std::string();
}

std::string NomTypeDeFenetre(int index) {
    static const char* const noms[] = {"Butterworth", "Bessel", "Tchebycheff"};
    return index >= 0 && index < 3 ? i18n::_(noms[index]) : std::string();
}

std::string ListeTypeDeFiltre() {
    std::string liste;
    for (int i = 0; i < 4; ++i)
        liste += NomTypeDeFiltre(i) + "\r";
    return liste;
}

std::string ListeTypeDeFenetre() {
    std::string liste;
    for (int i = 0; i < 3; ++i)
        liste += NomTypeDeFenetre(i) + "\r";
    return liste;
}
