// Sets the decimal separator for the life of a test and restores it after.
#pragma once

#include "shared/runtime.h"

class TSeparateurPourTest {
public:
    explicit TSeparateurPourTest(char sep) : ancien_(PiroxSeparateurDecimal()) { PiroxSetSeparateurDecimal(sep); }
    ~TSeparateurPourTest() { PiroxSetSeparateurDecimal(ancien_); }
    TSeparateurPourTest(const TSeparateurPourTest&) = delete;
    TSeparateurPourTest& operator=(const TSeparateurPourTest&) = delete;

private:
    char ancien_;
};

// The same text with "," turned into the given separator (examples are written the French way).
inline std::string AvecSeparateur(std::string texte, char sep) {
    for (char& c : texte)
        if (c == ',') c = sep;
    return texte;
}
