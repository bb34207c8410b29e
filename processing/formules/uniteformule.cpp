#include "processing/formules/uniteformule.h"

#include "processing/courbes/unitesresultat.h"
#include "processing/formules/class_moteurcacul.h"
#include "processing/formules/decoupeformule.h"

#include <charconv>
#include <exception>
#include <vector>

namespace {

std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

struct TUnite {
    // A written number takes the unit of what it meets; "sans" is a known absence of unit.
    enum TGenre { Nombre, Sans, Connue, Inconnue } Genre = Inconnue;
    std::string Idf;
};

TUnite Inconnue() {
    return {};
}

bool EstNombre(const std::string& j) {
    std::string s = j;
    for (char& c : s)
        if (c == ',') c = '.';
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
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
    }

    TUnite Lit() {
        const TUnite u = Expression();
        return I == Jetons.size() ? u : Inconnue();
    }

private:
    const std::string& Courant() const {
        static const std::string fin;
        return I < Jetons.size() ? Jetons[I] : fin;
    }

    static TUnite Somme(const TUnite& a, const TUnite& b) {
        if (a.Genre == TUnite::Inconnue || b.Genre == TUnite::Inconnue) return Inconnue();
        if (a.Genre == TUnite::Nombre) return b;
        if (b.Genre == TUnite::Nombre) return a;
        if (a.Genre == b.Genre && a.Idf == b.Idf) return a;
        return Inconnue();
    }

    static TUnite Produit(const TUnite& a, const TUnite& b) {
        if (a.Genre == TUnite::Inconnue || b.Genre == TUnite::Inconnue) return Inconnue();
        if (a.Genre == TUnite::Nombre && b.Genre == TUnite::Nombre) return a;
        if (a.Genre == TUnite::Nombre || a.Genre == TUnite::Sans) return b.Genre == TUnite::Nombre ? a : b;
        if (b.Genre == TUnite::Nombre || b.Genre == TUnite::Sans) return a;
        return Inconnue();
    }

    static TUnite Quotient(const TUnite& a, const TUnite& b) {
        if (a.Genre == TUnite::Inconnue || b.Genre == TUnite::Inconnue) return Inconnue();
        if (b.Genre == TUnite::Nombre || b.Genre == TUnite::Sans) return a;
        if (a.Genre != TUnite::Connue) return Inconnue();
        if (a.Idf == b.Idf) return {TUnite::Sans, {}};
        const std::string q = unites_resultat::Quotient(a.Idf, b.Idf);
        if (q.empty()) return Inconnue();
        return {TUnite::Connue, q};
    }

    TUnite Expression() {
        TUnite u = Terme();
        while (Courant() == "+" || Courant() == "-") {
            ++I;
            u = Somme(u, Terme());
        }
        return u;
    }

    TUnite Terme() {
        TUnite u = Facteur();
        while (Courant() == "*" || Courant() == "/") {
            const bool produit = Courant() == "*";
            ++I;
            const TUnite v = Facteur();
            u = produit ? Produit(u, v) : Quotient(u, v);
        }
        return u;
    }

    TUnite Facteur() {
        if (Courant() == "-" || Courant() == "+") {
            ++I;
            return Facteur();
        }
        TUnite u = Primaire();
        if (Courant() == "^") {
            ++I;
            const TUnite e = Primaire();
            if (u.Genre == TUnite::Nombre && e.Genre == TUnite::Nombre) return u;
            if ((u.Genre == TUnite::Sans || u.Genre == TUnite::Nombre) && e.Genre != TUnite::Inconnue)
                return {TUnite::Sans, {}};
            return Inconnue();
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
            const std::vector<TUnite> a = Arguments();
            const std::string f = Majuscules(j);
            if (f == "ABS" && a.size() == 1) return a[0];
            if ((f == "MAX" || f == "MIN") && a.size() == 2) return Somme(a[0], a[1]);
            if ((f == "MAX" || f == "MIN" || f == "MOY" || f == "EFF") && a.size() == 1) return a[0];
            if (f == "DERIV" && a.size() == 1 && Courbe.Genre != TUnite::Inconnue) return Quotient(a[0], Courbe);
            return Inconnue();
        }
        if (EstNombre(j) || Majuscules(j) == "PI") return {TUnite::Nombre, {}};
        return Variable(j);
    }

    // A curve reference: its column's unit (its abscissa's for U.x); a statistic keeps it, a count has none.
    TUnite Variable(std::string nom) {
        const std::string m = Majuscules(nom);
        for (const char* suffixe : {".MAX", ".MIN", ".MOY", ".EFF", ".NB", ".FREQ"}) {
            const std::string s = suffixe;
            if (m.size() > s.size() && m.compare(m.size() - s.size(), s.size(), s) == 0) {
                if (s == ".NB") return {TUnite::Sans, {}};
                if (s == ".FREQ") return Inconnue();
                nom.resize(nom.size() - s.size());
                break;
            }
        }
        const TReferenceCourbe r = AnalyseReference(nom);
        if (!r.Courbe) return Inconnue();
        std::string u;
        if (r.Courbe->Get_Unite(&u) != S_OK) return Inconnue();
        // The abscissa of the last curve read, for a derivative.
        ComPtr<ICourbe1D> x;
        std::string ux;
        if (r.Courbe2D && r.Courbe2D->Get_X(x.Put()) == S_OK && x && x->Get_Unite(&ux) == S_OK)
            Courbe = unites_resultat::SansUnite(ux) ? TUnite{TUnite::Sans, {}} : TUnite{TUnite::Connue, ux};
        if (unites_resultat::SansUnite(u)) return {TUnite::Sans, {}};
        return {TUnite::Connue, u};
    }

    std::vector<std::string> Jetons;
    size_t I = 0;
    TUnite Courbe;
};

} // namespace

std::string UniteFormule(const std::string& formule) {
    try {
        const TUnite u = TCalculUnite(formule).Lit();
        return u.Genre == TUnite::Connue ? u.Idf : std::string();
    } catch (const std::exception&) {
        return {};
    }
}
