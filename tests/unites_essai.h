// User units declared in a test document's catalogue, by identifier and symbol.
#pragma once

#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Each unit gets its identifier and symbol; with `tousPrefixes`, every prefix is allowed on it; with
// `siAbsente`, a unit the catalogue already knows is left as it is.
inline void AjouteUnitesUtilisateur(IUnites& unites, const std::vector<std::pair<std::string, std::string>>& liste,
                                    bool tousPrefixes = false, bool siAbsente = false) {
    for (const auto& [idf, symbole] : liste) {
        ComPtr<IUnite> u;
        if (siAbsente) {
            OleCheck(unites.RetrouveUnite(TFctGuid::StringToGuidSecurise(idf), u.Put()));
            WordBool nul = WB_TRUE;
            if (u) OleCheck(u->Get_IDFNul(&nul));
            if (u && !nul) continue;
        }
        OleCheck(unites.NouvelleUniteUser(u.Put()));
        OleCheck(u->Set_IDF(TFctGuid::StringToGuidSecurise(idf)));
        OleCheck(u->Set_Symbole(symbole));
        if (tousPrefixes)
            for (int32_t p = 0; p < NB_PREFIXES; ++p) OleCheck(u->Set_PrefixeAutorise(p, WB_TRUE));
    }
}

// A user unit with its identifier and symbol, allowing the given prefix indexes.
inline void NouvelleUnite(IUnites& unites, const TGUID& idf, const std::string& symbole,
                          std::initializer_list<int32_t> prefixes) {
    ComPtr<IUnite> u;
    OleCheck(unites.NouvelleUniteUser(u.Put()));
    OleCheck(u->Set_IDF(idf));
    OleCheck(u->Set_Symbole(symbole));
    for (int32_t p : prefixes) OleCheck(u->Set_PrefixeAutorise(p, WB_TRUE));
}
