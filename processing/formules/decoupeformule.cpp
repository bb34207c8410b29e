/*
 * Splits a formula into trimmed tokens with a small state machine that reads it one code point at
 * a time. The current state decides whether a character extends the pending token; if it does not,
 * that token is stored and the character opens the next one. The string form only joins the result
 * of the list form.
 */
#include "processing/formules/decoupeformule.h"

#include "core/base/texte/utf8.h"

#include <algorithm>

const char* const kCaracteresNom =
    ".,éèàâêôùïîûëïçabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ÈÉÀÙÔÊÂÛÎÏËÇ_ {}"
    "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω";

namespace {
enum class Etat { Nom, Operateur, Crochet, Cite, Ferme, Autre };

bool EstNom(char32_t c) {
    static const std::u32string noms = VersCodePoints(kCaracteresNom);
    return noms.find(c) != std::u32string::npos;
}
bool EstOperateur(char32_t c) {
    return c == U'*' || c == U'-' || c == U'/' || c == U'+' || c == U';';
}

std::u32string Rogne(const std::u32string& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] <= U' ')
        ++a;
    while (b > a && s[b - 1] <= U' ')
        --b;
    return s.substr(a, b - a);
}
} // namespace

std::vector<std::string> DecoupeFormuleListe(const std::string& formule) {
    std::vector<std::string> jetons;
    std::u32string courant;
    Etat etat = Etat::Autre;
    auto coupe = [&] {
        // Blanks are name characters, so "U1 + 2" yields "U1 " and " 2" before trimming; a piece
        // holding only blanks is dropped.
        std::u32string t = Rogne(courant);
        if (!t.empty()) jetons.push_back(VersUtf8(t));
    };
    for (char32_t c : VersCodePoints(formule)) {
        bool continue_ = false;
        switch (etat) {
        case Etat::Nom:
            continue_ = EstNom(c);
            break;
        case Etat::Operateur:
            continue_ = EstOperateur(c);
            break;
        case Etat::Crochet:
            // Everything up to "]" is kept, operators included: "U[i-1]+2" gives "U[i-1]", "+" and
            // "2". An unclosed bracket takes the rest of the formula.
            continue_ = true;
            if (c == U']') etat = Etat::Nom;
            break;
        case Etat::Cite:
            continue_ = true;
            if (c == U'\'') etat = Etat::Ferme;
            break;
        case Etat::Ferme:
            // A quote right after a closing one reopens the text, so 'a''b' stays one token.
            if (c == U'\'') {
                continue_ = true;
                etat = Etat::Cite;
            }
            break;
        // Only a bracket can extend such a character, so "((" gives two tokens.
        case Etat::Autre:
            break;
        }
        if (continue_) {
            courant += c;
            continue;
        }
        Etat nouvel = Etat::Autre;
        if (EstOperateur(c)) nouvel = Etat::Operateur;
        if (EstNom(c)) nouvel = Etat::Nom;
        if (c == U'\'') nouvel = Etat::Cite;
        if (c == U'[') {
            // An index bracket sticks to what precedes it.
            etat = Etat::Crochet;
            courant += c;
            continue;
        }
        etat = nouvel;
        coupe();
        courant.assign(1, c);
    }
    coupe();
    return jetons;
}

std::string DecoupeFormule(const std::string& formule) {
    std::string r;
    auto jetons = DecoupeFormuleListe(formule);
    for (size_t i = 0; i < jetons.size(); ++i) {
        if (i) r += '\r';
        r += jetons[i];
    }
    return r;
}
