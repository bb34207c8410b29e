#include "app/graph/unitesgraphe.h"

#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <sstream>
#include <vector>

int32_t PuissancePrefixe(IUnites* unites, int32_t index) {
    if (!unites || index < 0 || index >= NB_PREFIXES) return 0;
    int32_t p = 0;
    OleCheck(unites->Get_FacteurPrefixe(index, &p));
    return p;
}

int32_t IndexPrefixePuissance(IUnites* unites, int32_t puissance) {
    if (!unites) return PREFIXE_AUCUN;
    int32_t i = PREFIXE_AUCUN;
    if (unites->IndexPrefixe(puissance, &i) != S_OK || i < 0 || i >= NB_PREFIXES) return PREFIXE_AUCUN;
    return i;
}

ComPtr<IUnite> UniteDe(IUnites* unites, const TGUID& idf) {
    ComPtr<IUnite> u;
    if (unites && unites->RetrouveUnite(idf, u.Put()) != S_OK) u = nullptr;
    return u;
}

bool UniteNulle(IUnite* u) {
    if (!u) return true;
    WordBool n = 0;
    OleCheck(u->Get_IDFNul(&n));
    return n != 0;
}

std::string SymboleUnite(IUnite* u) {
    std::string s;
    if (u) OleCheck(u->Get_Symbole(&s));
    return s;
}

int32_t PrefixeCommun(IUnites* unites, const std::string& liste, int32_t aPower) {
    std::vector<ComPtr<IUnite>> us;
    std::istringstream in(liste);
    std::string ligne;
    while (std::getline(in, ligne, '\r')) {
        if (!ligne.empty() && ligne.front() == '\n') ligne.erase(0, 1);
        if (ligne.empty()) continue;
        us.push_back(UniteDe(unites, TFctGuid::StringToGuidSecurise(ligne)));
    }
    const int32_t pas = aPower > 0 ? -3 : 3;
    for (int32_t p = aPower; aPower > 0 ? p > 0 : p < 0; p += pas) {
        const int32_t i = IndexPrefixePuissance(unites, p);
        if (i == PREFIXE_AUCUN) continue;
        bool tous = true;
        for (const auto& u : us) {
            WordBool a = 0;
            if (!u || u->Get_PrefixeAutorise(i, &a) != S_OK || !a) {
                tous = false;
                break;
            }
        }
        if (tous) return i;
    }
    return PREFIXE_AUCUN;
}

std::string TexteUnitePuissance(IUnites* unites, const TGUID& unite, int32_t aPower) {
    ComPtr<IUnite> u = UniteDe(unites, unite);
    if (!u || UniteNulle(u.Get())) return std::string();
    const std::string symbole = SymboleUnite(u.Get());
    if (aPower == 0) return symbole;
    const int32_t i = IndexPrefixePuissance(unites, aPower);
    WordBool a = 0;
    if (i != PREFIXE_AUCUN && u->Get_PrefixeAutorise(i, &a) == S_OK && a) {
        std::string ps;
        OleCheck(unites->Get_SymbolePrefixe(i, &ps));
        return ps + symbole;
    }
    return "1E" + std::to_string(aPower) + " " + symbole;
}
