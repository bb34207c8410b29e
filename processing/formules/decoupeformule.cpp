#include "processing/formules/decoupeformule.h"

#include <algorithm>

const char* const kCaracteresNom =
    ".,éèàâêôùïîûëïçabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ÈÉÀÙÔÊÂÛÎÏËÇ_ {}"
    "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω";

std::u32string VersCodePoints(const std::string& t) {
    std::u32string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            r += U'\uFFFD';
            ++i;
            continue;
        }
        bool ok = i + n <= t.size();
        for (size_t k = 1; ok && k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(t[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            r += U'\uFFFD';
            ++i;
            continue;
        }
        r += cp;
        i += n;
    }
    return r;
}

std::string VersUtf8(const std::u32string& t) {
    std::string r;
    r.reserve(t.size());
    for (char32_t cp : t) {
        if (cp < 0x80) {
            r += static_cast<char>(cp);
        } else if (cp < 0x800) {
            r += static_cast<char>(0xC0 | (cp >> 6));
            r += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            r += static_cast<char>(0xE0 | (cp >> 12));
            r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            r += static_cast<char>(0xF0 | (cp >> 18));
            r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return r;
}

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
            continue_ = true;
            if (c == U']') etat = Etat::Nom;
            break;
        case Etat::Cite:
            continue_ = true;
            if (c == U'\'') etat = Etat::Ferme;
            break;
        case Etat::Ferme:
            if (c == U'\'') {
                continue_ = true;
                etat = Etat::Cite;
            }
            break;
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
