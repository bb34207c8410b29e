// Curve names the program makes from its own texts.
#pragma once

#include "app/graph/servicesgraphe.h"
#include "core/base/langue/i18n.h"

#include <string>

// The translation of a curve name's French text, or the French text itself where the translation
// cannot be a curve name (a name holds Latin and Greek letters only: an Arabic translation gives way).
inline std::string NomCourbeTraduit(const char* francais) {
    std::string t = i18n::_(francais);
    if (t == francais) return t;
    ComPtr<ICourbes2D> m = ManagerCourbes();
    WordBool ok = WB_FALSE;
    if (m && m->ValideNom(t, WB_FALSE, &ok) != S_OK) return francais;
    return t;
}

// The text the screen shows for a curve name: where the name the program made kept its French text
// (its translation cannot be a name), the translation of that text, without the name's closing "_".
inline std::string NomCourbeAffiche(const std::string& nom) {
    std::string francais = nom;
    while (!francais.empty() && francais.back() == '_') francais.pop_back();
    if (francais.empty()) return nom;
    const std::string t = i18n::_(francais);
    if (t == francais || NomCourbeTraduit(francais.c_str()) != francais) return nom;
    return t;
}
