#include "core/base/xml/textexml.h"

#include <cstring>

namespace textexml {

void AjouteEchappe(std::string& sortie, std::string_view valeur) {
    size_t debut = 0;
    for (;;) {
        size_t p = valeur.find_first_of("&<>", debut);
        if (p == std::string_view::npos) {
            sortie.append(valeur.data() + debut, valeur.size() - debut);
            return;
        }
        sortie.append(valeur.data() + debut, p - debut);
        switch (valeur[p]) {
        case '&':
            sortie += "&amp;";
            break;
        case '<':
            sortie += "&lt;";
            break;
        default:
            sortie += "&gt;";
            break;
        }
        debut = p + 1;
    }
}

std::string Echappe(std::string_view valeur) {
    std::string s;
    s.reserve(valeur.size());
    AjouteEchappe(s, valeur);
    return s;
}

std::string Desechappe(std::string_view valeur) {
    size_t p = valeur.find('&');
    if (p == std::string_view::npos) return std::string(valeur);
    std::string s;
    s.reserve(valeur.size());
    size_t debut = 0;
    while (p != std::string_view::npos) {
        s.append(valeur.data() + debut, p - debut);
        std::string_view reste = valeur.substr(p);
        if (reste.substr(0, 5) == "&amp;") {
            s += '&';
            debut = p + 5;
        } else if (reste.substr(0, 4) == "&lt;") {
            s += '<';
            debut = p + 4;
        } else if (reste.substr(0, 4) == "&gt;") {
            s += '>';
            debut = p + 4;
        } else {
            s += '&';
            debut = p + 1;
        }
        p = valeur.find('&', debut);
    }
    s.append(valeur.data() + debut, valeur.size() - debut);
    return s;
}

std::string MajusculesAscii(std::string_view texte) {
    std::string s(texte);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool EgalSansCasseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string_view Trim(std::string_view texte) {
    size_t d = 0, f = texte.size();
    while (d < f && static_cast<unsigned char>(texte[d]) <= ' ')
        ++d;
    while (f > d && static_cast<unsigned char>(texte[f - 1]) <= ' ')
        --f;
    return texte.substr(d, f - d);
}

} // namespace textexml
