/*
 * Works out the unit of a formula by evaluating it on units instead of values. The formula is cut
 * into tokens, then a recursive descent (sums, products, signs and powers, primaries) folds them
 * into one TUnite, which is turned into a catalogue identifier at the end. One shared index walks
 * the tokens, so the parsing methods must run in reading order. A unit that cannot be told travels
 * upward as Inconnue, while a malformed formula throws; both end as an empty result.
 */
#include "processing/formules/uniteformule.h"

#include "processing/courbes/unitesresultat.h"
#include "processing/formules/class_moteurcacul.h"
#include "processing/formules/decoupeformule.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

namespace {

using unites_resultat::TDimensions;

// Changes ASCII letters only and keeps the length, so a position found in the result also holds in
// the text passed in; Variable relies on this to cut a suffix.
std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

struct TUnite {
    // A written number takes the unit of what it meets in a sum and scales it in a product; a
    // quantity is the product of powers of the symbols it reads, its values `Facteur` times them.
    enum TGenre { Nombre, Grandeur, Inconnue } Genre = Inconnue;
    double Valeur = NAN;
    TDimensions Dimensions;
    // The first unit read (its prefixes go to a unit made for the result).
    std::string Modele;
    double Facteur = 1;
};

TUnite Inconnue() {
    return {};
}

TUnite Nombre(double v) {
    TUnite u;
    u.Genre = TUnite::Nombre;
    u.Valeur = v;
    return u;
}

TUnite SansUnite() {
    TUnite u;
    u.Genre = TUnite::Grandeur;
    return u;
}

// Accepts a decimal comma as well as a point, and demands that the whole token be read, so 2V is
// no number. v can be written even when the answer is false, so use it after a true answer only.
bool EstNombre(const std::string& j, double& v) {
    std::string s = j;
    for (char& c : s)
        if (c == ',') c = '.';
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A count (2, 3, 12...) multiplies a quantity without changing its unit; a power of ten or any other
// number scales it.
bool EstCompte(double v) {
    // 3 and -12 are counts; 0.5, 20 and 1000 are not, the last two because they divide by 10. Nor
    // are 0, infinities and NaN.
    const double a = std::fabs(v);
    return a >= 1 && a < 1e15 && a == std::floor(a) && std::fmod(a, 10) != 0;
}

// A unit the catalogue does not hold stands for itself.
std::string SymboleOuIdf(const std::string& idf) {
    const std::string s = unites_resultat::Symbole(idf);
    return s.empty() ? idf : s;
}

bool Egaux(double a, double b) {
    // The tolerance is relative because factors built by successive products and quotients carry
    // rounding errors at any scale. Infinities and NaN equal nothing, themselves included.
    return std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

class TCalculUnite {
public:
    explicit TCalculUnite(const std::string& formule) {
        // Runs of operators ("*-") come apart into one token per sign.
        for (const std::string& j : DecoupeFormuleListe(formule)) {
            if (j.find_first_not_of("*-/+;^") == std::string::npos) {
                for (char c : j)
                    Jetons.emplace_back(1, c);
            } else {
                Jetons.push_back(j);
            }
        }
        // A number's exponent ("1e-3") comes back together.
        double v = 0;
        // The tokens 1e, - and 3 become the one token 1e-3; left apart, they would read as a name
        // minus 3. The bound k + 2 < size avoids an unsigned subtraction on a short list.
        for (size_t k = 0; k + 2 < Jetons.size(); ++k) {
            const std::string& j = Jetons[k];
            if (j.size() < 2 || (j.back() != 'e' && j.back() != 'E') || !EstNombre(j.substr(0, j.size() - 1), v) ||
                (Jetons[k + 1] != "-" && Jetons[k + 1] != "+") || !EstNombre(Jetons[k + 2], v))
                continue;
            Jetons[k] += Jetons[k + 1] + Jetons[k + 2];
            Jetons.erase(Jetons.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                         Jetons.begin() + static_cast<std::ptrdiff_t>(k) + 3);
        }
    }

    // Tokens left over mean the text did not form one expression, so what was read is discarded.
    // The index is not reset: one object reads its formula once.
    TUnite Lit() {
        const TUnite u = Expression();
        return I == Jetons.size() ? u : Inconnue();
    }

private:
    // Past the end it returns a string that equals no operator, which stops the loops below; it is
    // static because a reference to it leaves the function.
    const std::string& Courant() const {
        static const std::string fin;
        return I < Jetons.size() ? Jetons[I] : fin;
    }

    static TUnite Somme(const TUnite& a, const TUnite& b, double signe) {
        if (a.Genre == TUnite::Inconnue || b.Genre == TUnite::Inconnue) return Inconnue();
        if (a.Genre == TUnite::Nombre && b.Genre == TUnite::Nombre) return Nombre(a.Valeur + signe * b.Valeur);
        if (a.Genre == TUnite::Nombre) return b;
        if (b.Genre == TUnite::Nombre) return a;
        // s + s * 1000 has equal dimensions but factors 1 and 1000: no single unit describes it,
        // hence the test on both.
        if (a.Dimensions == b.Dimensions && Egaux(a.Facteur, b.Facteur)) return a;
        return Inconnue();
    }

    // a times b raised to the power (1 for a product, -1 for a quotient).
    static TUnite Produit(const TUnite& a, const TUnite& b, int puissance) {
        if (a.Genre == TUnite::Inconnue || b.Genre == TUnite::Inconnue) return Inconnue();
        if (a.Genre == TUnite::Nombre && b.Genre == TUnite::Nombre)
            return Nombre(puissance > 0 ? a.Valeur * b.Valeur : a.Valeur / b.Valeur);
        if (b.Genre == TUnite::Nombre) {
            TUnite r = a;
            // V * 3 keeps V with factor 1; V / 1000 gets factor 0.001, which UniteResultat later
            // turns into kV.
            if (!EstCompte(b.Valeur)) r.Facteur = puissance > 0 ? r.Facteur * b.Valeur : r.Facteur / b.Valeur;
            return r;
        }
        TUnite r = b;
        // The left side is first taken as a plain 1, so 1000 / s gives s to the power -1 and
        // factor 1000, with b supplying the model.
        r.Dimensions = unites_resultat::Combine({}, b.Dimensions, puissance);
        r.Facteur = puissance > 0 ? b.Facteur : 1 / b.Facteur;
        if (a.Genre == TUnite::Nombre) {
            if (!EstCompte(a.Valeur)) r.Facteur *= a.Valeur;
            return r;
        }
        r.Dimensions = unites_resultat::Combine(a.Dimensions, b.Dimensions, puissance);
        r.Facteur *= a.Facteur;
        r.Modele = a.Modele.empty() ? b.Modele : a.Modele;
        return r;
    }

    static TUnite Puissance(const TUnite& u, const TUnite& e) {
        if (u.Genre == TUnite::Inconnue || e.Genre != TUnite::Nombre) return Inconnue();
        if (u.Genre == TUnite::Nombre) return Nombre(std::pow(u.Valeur, e.Valeur));
        // A NaN fails the first test and an infinity the second, so the cast below receives a
        // whole number between -12 and 12.
        if (e.Valeur != std::floor(e.Valeur) || std::fabs(e.Valeur) > 12) return Inconnue();
        const int n = static_cast<int>(e.Valeur);
        TUnite r = u;
        r.Dimensions = unites_resultat::Combine({}, u.Dimensions, n);
        r.Facteur = std::pow(u.Facteur, n);
        return r;
    }

    TUnite Expression() {
        TUnite u = Terme();
        while (Courant() == "+" || Courant() == "-") {
            const double signe = Courant() == "+" ? 1 : -1;
            ++I;
            u = Somme(u, Terme(), signe);
        }
        return u;
    }

    TUnite Terme() {
        TUnite u = Facteur();
        while (Courant() == "*" || Courant() == "/") {
            const bool produit = Courant() == "*";
            ++I;
            const TUnite v = Facteur();
            u = Produit(u, v, produit ? 1 : -1);
        }
        return u;
    }

    TUnite Facteur() {
        if (Courant() == "-" || Courant() == "+") {
            const bool moins = Courant() == "-";
            ++I;
            // The recursion takes a whole power before the sign applies, so -2^2 is -4. For a
            // quantity the sign changes nothing, as a unit has none.
            TUnite u = Facteur();
            if (moins && u.Genre == TUnite::Nombre) u.Valeur = -u.Valeur;
            return u;
        }
        TUnite u = Primaire();
        if (Courant() == "^") {
            ++I;
            bool moins = false;
            if (Courant() == "-" || Courant() == "+") moins = Jetons[I++] == "-";
            TUnite e = Primaire();
            if (moins && e.Genre == TUnite::Nombre) e.Valeur = -e.Valeur;
            return Puissance(u, e);
        }
        return u;
    }

    std::vector<TUnite> Arguments() {
        std::vector<TUnite> r;
        if (Courant() == ")") {
            ++I;
            return r;
        }
        r.push_back(Expression());
        while (Courant() == ";") {
            ++I;
            r.push_back(Expression());
        }
        if (Courant() != ")") throw std::exception();
        ++I;
        return r;
    }

    TUnite Primaire() {
        if (I >= Jetons.size()) throw std::exception();
        const std::string j = Jetons[I++];
        if (j == "(") {
            const TUnite u = Expression();
            if (Courant() != ")") throw std::exception();
            ++I;
            return u;
        }
        if (Courant() == "(") {
            ++I;
            // The arguments must be read before x is chosen, because Variable sets Courbe on the
            // way: in DERIV of a voltage curve over seconds, Courbe is s by then and the result is
            // V/s.
            const std::vector<TUnite> a = Arguments();
            const std::string f = Majuscules(j);
            // The abscissa a curve-processing call runs on: its second argument, else the curve's own.
            const TUnite x = a.size() >= 2 ? a[1] : Courbe;
            if (f == "ABS" && a.size() == 1) return a[0];
            if ((f == "MAX" || f == "MIN") && a.size() == 2) return Somme(a[0], a[1], 1);
            if ((f == "MAX" || f == "MIN" || f == "MOY" || f == "EFF") && a.size() == 1) return a[0];
            if (f == "SQR" && a.size() == 1) return Puissance(a[0], Nombre(2));
            if (f == "SQRT" && a.size() == 1) return Racine(a[0]);
            if (f == "DERIV" && !a.empty() && x.Genre != TUnite::Inconnue) return Produit(a[0], x, -1);
            if (f == "DER2" && !a.empty() && x.Genre != TUnite::Inconnue)
                return Produit(a[0], Puissance(x, Nombre(2)), -1);
            if (f == "INTEG" && !a.empty() && x.Genre != TUnite::Inconnue) return Produit(a[0], x, 1);
            return Inconnue();
        }
        double v = 0;
        if (EstNombre(j, v)) return Nombre(v);
        if (Majuscules(j) == "PI") return Nombre(std::numbers::pi);
        return Variable(j);
    }

    // The square root of a quantity whose powers are all even.
    static TUnite Racine(const TUnite& u) {
        if (u.Genre == TUnite::Nombre) return Nombre(std::sqrt(u.Valeur));
        if (u.Genre != TUnite::Grandeur) return Inconnue();
        // Works on the powers: V^2 with factor 1000000 gives V with factor 1000, while V^3 is
        // refused. A negative factor gives NaN, which UniteResultat turns into no unit.
        TUnite r = u;
        r.Dimensions.clear();
        for (const auto& [f, e] : u.Dimensions) {
            if (e % 2 != 0) return Inconnue();
            r.Dimensions.emplace_back(f, e / 2);
        }
        r.Facteur = std::sqrt(u.Facteur);
        return r;
    }

    static TUnite DeLUnite(const std::string& idf) {
        TUnite u = SansUnite();
        if (unites_resultat::SansUnite(idf)) return u;
        u.Dimensions = unites_resultat::Dimensions(SymboleOuIdf(idf));
        u.Modele = idf;
        return u;
    }

    // A curve reference: its column's unit (its abscissa's for U.x); a statistic keeps it, a count has none.
    TUnite Variable(std::string nom) {
        const std::string m = Majuscules(nom);
        for (const char* suffixe : {".MAX", ".MIN", ".MOY", ".EFF", ".NB", ".FREQ"}) {
            const std::string s = suffixe;
            if (m.size() > s.size() && m.compare(m.size() - s.size(), s.size(), s) == 0) {
                if (s == ".NB") return SansUnite();
                if (s == ".FREQ") return Inconnue();
                // The cut is made on the name as written, not on its upper-case copy, so the
                // lookup gets the original letters.
                nom.resize(nom.size() - s.size());
                break;
            }
        }
        const TReferenceCourbe r = AnalyseReference(nom);
        if (!r.Courbe) return Inconnue();
        std::string u;
        if (r.Courbe->Get_Unite(&u) != S_OK) return Inconnue();
        // The abscissa of the last curve read, for a derivative or an integral.
        ComPtr<ICourbe1D> x;
        std::string ux;
        if (r.Courbe2D && r.Courbe2D->Get_X(x.Put()) == S_OK && x && x->Get_Unite(&ux) == S_OK) Courbe = DeLUnite(ux);
        return DeLUnite(u);
    }

    std::vector<std::string> Jetons;
    size_t I = 0;
    TUnite Courbe;
};

// The unit of the result: the symbols' product, its prefix moved by a factor that is a power of ten
// an SI prefix names (×1000 of s: ms); none for any other factor.
std::string UniteResultat(const TUnite& u) {
    if (u.Genre != TUnite::Grandeur || u.Dimensions.empty() || !std::isfinite(u.Facteur) || u.Facteur == 0) return {};
    const double f = std::fabs(u.Facteur);
    std::string symbole = unites_resultat::SymboleDimensions(u.Dimensions);
    if (!Egaux(f, 1)) {
        // For s * 1000, f is 1000 and p is 3: the numbers are 1000 times larger, so the unit must
        // be 10^-3 s, hence the minus sign below. A factor of 1.5 gives p = 0 and fails the
        // comparison with 1. A lone symbol at power 1 is required, since a prefix on a squared
        // symbol would be squared too.
        const double p = std::round(std::log10(f));
        if (!Egaux(f, std::pow(10.0, p)) || u.Dimensions.size() != 1 || u.Dimensions[0].second != 1) return {};
        symbole = unites_resultat::SymbolePuissance(symbole, -static_cast<int>(p));
        if (symbole.empty()) return {};
    }
    // A unit read as it is keeps its identifier.
    if (!u.Modele.empty() && SymboleOuIdf(u.Modele) == symbole) return u.Modele;
    const bool puissance = u.Dimensions.size() == 1 && u.Dimensions[0].second != 1;
    return unites_resultat::UniteDuSymbole(symbole, Egaux(f, 1) && !puissance ? u.Modele : std::string());
}

} // namespace

std::string UniteFormule(const std::string& formule) {
    // The parser throws on a missing operand or bracket; a half-typed formula thus gives no unit
    // instead of an error.
    try {
        return UniteResultat(TCalculUnite(formule).Lit());
    } catch (const std::exception&) {
        return {};
    }
}
