/*
 * Derives units by working on their symbols and then finding, or creating, the catalogue unit that
 * bears the resulting symbol. Products are split into powers by Dimensions, merged by Combine and
 * written back by SymboleDimensions, whereas quotients are composed directly as text.
 * UnitePourSymbole is the step that can modify the catalogue; prefix moves return a symbol and
 * create nothing.
 */
#include "core/base/courbes/unitescomposees.h"

#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <algorithm>
#include <charconv>

namespace unites_composees {
namespace {

// The unit of that identifier; nullptr for none or one the catalogue does not hold.
ComPtr<IUnite> Unite(IUnites* catalogue, const std::string& idf) {
    if (!catalogue || SansUnite(idf)) return nullptr;
    const TGUID g = TFctGuid::StringToGuidSecurise(idf);
    ComPtr<IUnite> u;
    if (catalogue->RetrouveUnite(g, u.Put()) != S_OK || !u) return nullptr;
    // The identifier is checked again, so a different unit handed back by the catalogue counts as
    // not found.
    TGUID trouve{};
    OleCheck(u->Get_IDF(&trouve));
    return trouve == g ? u : nullptr;
}

std::string SymboleDe(IUnite* u) {
    std::string s;
    if (u) OleCheck(u->Get_SymboleComplet(&s));
    return s;
}

// The text must be longer than the ending, so a lone "²" is not read as a power without a base.
bool FinitPar(const std::string& s, const std::string& fin) {
    return s.size() > fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

// The catalogue's unit of that symbol, made when there is none (its prefixes those of `modele`).
std::string UnitePourSymbole(IUnites* catalogue, const std::string& symbole, IUnite* modele) {
    // List 1, the maker's units, is searched before the user units of list 2, so a maker's unit
    // wins when both have the symbol.
    for (int32_t liste : {1, 2}) {
        int32_t n = 0;
        OleCheck(catalogue->Get_NbUniteListe(liste, &n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IUnite> u;
            OleCheck(catalogue->Get_UniteListe(i, liste, u.Put()));
            if (u && SymboleDe(u.Get()) == symbole) {
                TGUID g{};
                OleCheck(u->Get_IDF(&g));
                return GUIDToString(g);
            }
        }
    }
    ComPtr<IUnite> u;
    OleCheck(catalogue->NouvelleUniteUser(u.Put()));
    OleCheck(u->Set_Nom(symbole));
    OleCheck(u->Set_Symbole(symbole));
    // The new unit allows the same prefixes as the model; without a model the loop does not run
    // and only the no-prefix entry is allowed.
    for (int32_t p = 0; modele && p < NB_PREFIXES; ++p) {
        WordBool autorise = WB_FALSE;
        OleCheck(modele->Get_PrefixeAutorise(p, &autorise));
        OleCheck(u->Set_PrefixeAutorise(p, autorise));
    }
    if (!modele) OleCheck(u->Set_PrefixeAutorise(PREFIXE_AUCUN, WB_TRUE));
    // A user unit of this session: the documents that use it carry it with them.
    TGUID g{};
    OleCheck(u->Get_IDF(&g));
    return GUIDToString(g);
}

// A unit of the catalogue has that symbol (only among the maker's units with `usine`).
bool SymboleConnu(IUnites* catalogue, const std::string& symbole, bool usine) {
    for (int32_t liste : {1, 2}) {
        if (usine && liste == 2) break;
        int32_t n = 0;
        OleCheck(catalogue->Get_NbUniteListe(liste, &n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IUnite> u;
            OleCheck(catalogue->Get_UniteListe(i, liste, u.Put()));
            if (!u) continue;
            std::string court;
            OleCheck(u->Get_Symbole(&court));
            // The short symbol counts only in the wide search, which SymbolePuissance uses to
            // recognise what is left after removing a prefix.
            if (SymboleDe(u.Get()) == symbole || (!usine && court == symbole)) return true;
        }
    }
    return false;
}

// The power a factor's end names ("²", "³", "^n"), taken off it; 1 without.
int Exposant(std::string& f) {
    for (const auto& [fin, e] : {std::pair<const char*, int>{"²", 2}, {"³", 3}})
        if (FinitPar(f, fin)) {
            // Lengths are in bytes, and "²" can take more than one, hence the computed size.
            f.resize(f.size() - std::string(fin).size());
            return e;
        }
    const size_t p = f.rfind('^');
    if (p == std::string::npos || p == 0) return 1;
    int e = 0;
    const char* fin = f.data() + f.size();
    const auto r = std::from_chars(f.data() + p + 1, fin, e);
    // An unreadable or zero power leaves the text whole: "m^0" stays a factor named "m^0", while
    // "m^-2" becomes "m" with -2.
    if (r.ec != std::errc() || r.ptr != fin || e == 0) return 1;
    f.resize(p);
    return e;
}

// The factors of a product ("h.kg", "(h·kg)", "1"), each raised to its power times `signe`.
bool Facteurs(std::string t, int signe, TDimensions& d) {
    // Only one outer pair is removed. "(a).(b)" becomes "a).(b", which the parenthesis test below
    // then rejects.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
    // The numerator of "1/s" adds no factor, leaving s with power -1.
    if (t == "1") return true;
    for (size_t p; (p = t.find("·")) != std::string::npos;)
        t.replace(p, std::string("·").size(), ".");
    size_t debut = 0;
    // The bound includes the end of the text so that a trailing dot, as in "V.", yields an empty
    // factor and a failure.
    while (debut <= t.size()) {
        size_t fin = t.find('.', debut);
        if (fin == std::string::npos) fin = t.size();
        std::string f = t.substr(debut, fin - debut);
        if (f.find_first_of("()/ ") != std::string::npos) return false;
        const int e = Exposant(f);
        if (f.empty()) return false;
        // Going through Combine merges repeated factors, so "m.m" gives m with power 2.
        d = Combine(d, {{f, 1}}, e * signe);
        debut = fin + 1;
    }
    return true;
}

std::string Puissance(const std::string& f, int e) {
    if (e == 1) return f;
    if (e == 2) return f + "²";
    if (e == 3) return f + "³";
    return f + "^" + std::to_string(e);
}

} // namespace



// "L/(h.kg)" gives L 1, h -1, kg -1. Text with two slashes, such as "m/s/s", or with a part
// Facteurs refuses becomes one factor of power 1, and whatever was already gathered in d is
// dropped.
TDimensions Dimensions(const std::string& symbole) {
    if (symbole.empty()) return {};
    TDimensions d;
    const size_t barre = symbole.find('/');
    bool lu = false;
    if (barre == std::string::npos)
        lu = Facteurs(symbole, 1, d);
    else if (symbole.find('/', barre + 1) == std::string::npos)
        lu = Facteurs(symbole.substr(0, barre), 1, d) && Facteurs(symbole.substr(barre + 1), -1, d);
    if (!lu) return {{symbole, 1}};
    return d;
}

// Works on its own copy of a. V/s times s adds 1 to the -1 of s; the resulting 0 is erased below
// and V remains.
TDimensions Combine(TDimensions a, const TDimensions& b, int puissance) {
    for (const auto& facteur : b) {
        auto i = std::find_if(a.begin(), a.end(), [&](const auto& x) { return x.first == facteur.first; });
        if (i == a.end())
            a.emplace_back(facteur.first, facteur.second * puissance);
        else
            i->second += facteur.second * puissance;
    }
    std::erase_if(a, [](const auto& x) { return x.second == 0; });
    return a;
}

// V 1, m -1, s -2 gives "V/(m·s²)". Parentheses depend on the number of factors below the bar, not
// on their powers, so s -2 alone gives "1/s²".
std::string SymboleDimensions(const TDimensions& d) {
    std::string haut, bas;
    int nbBas = 0;
    for (const auto& [f, e] : d) {
        std::string& t = e > 0 ? haut : bas;
        if (!t.empty()) t += "·";
        t += Puissance(f, e > 0 ? e : -e);
        if (e < 0) ++nbBas;
    }
    if (bas.empty()) return haut;
    return (haut.empty() ? "1" : haut) + "/" + (nbBas > 1 ? "(" + bas + ")" : bas);
}

std::string SymbolePuissance(IUnites* c, const std::string& symbole, int puissance) {
    if (puissance == 0 || symbole.empty()) return symbole;
    {
        if (!c) return {};
        // A symbol the maker's catalogue does not hold may be a prefixed one ("ms").
        std::string base = symbole;
        int32_t propre = 0;
        // A symbol the maker knows is never split, even if it happens to begin with a prefix.
        if (!SymboleConnu(c, symbole, true)) {
            size_t plusLong = 0;
            for (int32_t i = 0; i < NB_PREFIXES; ++i) {
                std::string p;
                OleCheck(c->Get_SymbolePrefixe(i, &p));
                // The longest prefix whose remainder is a known unit is kept, whatever the order
                // of the prefix table.
                if (p.empty() || p.size() <= plusLong || symbole.size() <= p.size() ||
                    symbole.compare(0, p.size(), p) != 0 || !SymboleConnu(c, symbole.substr(p.size()), false))
                    continue;
                plusLong = p.size();
                base = symbole.substr(p.size());
                OleCheck(c->Get_FacteurPrefixe(i, &propre));
            }
        }
        // The prefix already present is added to the move: "ms" moved by 3 gives -3 + 3 = 0, hence
        // "s"; moved by -3 it needs the prefix for -6.
        const int32_t total = propre + puissance;
        // Zero is settled before the lookup because PREFIXE_AUCUN is read below as a failure.
        if (total == 0) return base;
        int32_t index = PREFIXE_AUCUN;
        OleCheck(c->IndexPrefixe(total, &index));
        if (index == PREFIXE_AUCUN) return {};
        std::string p;
        OleCheck(c->Get_SymbolePrefixe(index, &p));
        return p + base;
    }
}

std::string UniteDuSymbole(IUnites* c, const std::string& symbole, const std::string& modele) {
    if (symbole.empty() || !c) return {};
    return UnitePourSymbole(c, symbole, Unite(c, modele).Get());
}

std::string ProduitCatalogue(IUnites* c, const std::string& a, const std::string& b) {
    if (!c) return {};
    const ComPtr<IUnite> ua = Unite(c, a), ub = Unite(c, b);
    const std::string sa = SymboleDe(ua.Get()), sb = SymboleDe(ub.Get());
    // With one symbol missing, the other unit's own identifier is returned and nothing is created.
    if (sb.empty()) return ua ? a : std::string();
    if (sa.empty()) return ub ? b : std::string();
    const std::string s = SymboleDimensions(Combine(Dimensions(sa), Dimensions(sb), 1));
    // The factors cancelled out, as in s times 1/s.
    if (s.empty()) return {};
    return UnitePourSymbole(c, s, ua.Get());
}

bool SansUnite(const std::string& idf) {
    return idf.empty() || TFctGuid::StringToGuidSecurise(idf).IsNull();
}

std::string Symbole(IUnites* c, const std::string& idf) {
    return SymboleDe(Unite(c, idf).Get());
}

// Works on the text of the symbols, so repeated derivatives stay readable: "V/s" over "s" gives
// "V/s²", and that over "s" gives "V/s³". A missing numerator is written as 1.
std::string QuotientCatalogue(IUnites* c, const std::string& numerateur, const std::string& denominateur) {
    if (!c) return {};
    const ComPtr<IUnite> n = Unite(c, numerateur), d = Unite(c, denominateur);
    const std::string sn = SymboleDe(n.Get()), sd = SymboleDe(d.Get());
    if (sd.empty()) return n ? numerateur : std::string();
    if (sn == sd) return {};
    std::string s;
    if (FinitPar(sn, "/" + sd))
        s = sn + "²";
    else if (FinitPar(sn, "/" + sd + "²"))
        s = sn.substr(0, sn.size() - std::string("²").size()) + "³";
    else if (sd.find_first_of("/. ") != std::string::npos)
        s = (sn.empty() ? "1" : sn) + "/(" + sd + ")";
    else
        s = (sn.empty() ? "1" : sn) + "/" + sd;
    return UnitePourSymbole(c, s, n.Get());
}

} // namespace unites_composees
