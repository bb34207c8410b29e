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
