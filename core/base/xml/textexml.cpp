/*
 * Converts values to and from entity-escaped text and gives the ASCII case and trimming helpers
 * that go with it. Escaping and unescaping each make one pass, copying whole runs of ordinary
 * characters between the special ones. Nothing is kept between calls.
 */
#include "core/base/xml/textexml.h"

#include <cstring>

namespace textexml {

void AjouteEchappe(std::string& sortie, std::string_view valeur) {
    // A plain loop the compiler keeps tight: values such as curve data run to megabytes.
    size_t debut = 0;
    const size_t n = valeur.size();
    for (size_t p = 0; p < n; ++p) {
        char c = valeur[p];
        if (c != '&' && c != '<' && c != '>') continue;
        // Flushes the plain run before the special character; "a<b" appends "a", then "&lt;", and
        // leaves "b" to the final append.
        sortie.append(valeur.data() + debut, p - debut);
        sortie += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
        debut = p + 1;
    }
    sortie.append(valeur.data() + debut, n - debut);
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
        // Decoded output is not scanned again, so "&amp;lt;" gives the text "&lt;" and not "<".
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
            // Step over the "&" alone, so the characters after it are copied as written.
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

// Bytes outside a to z must match exactly, so accented letters differing in case compare as
// different.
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
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // would be trimmed as blanks.
    while (d < f && static_cast<unsigned char>(texte[d]) <= ' ')
        ++d;
    while (f > d && static_cast<unsigned char>(texte[f - 1]) <= ' ')
        --f;
    // The result points into the caller's text and must not outlive it.
    return texte.substr(d, f - d);
}

} // namespace textexml
