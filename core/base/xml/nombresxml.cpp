/*
 * Converts real numbers to and from the text used in the XML, independently of the locale. Writing
 * keeps at most 15 significant digits, and reading accepts either a comma or a point as separator.
 * The words NAN, INF and -INF are handled apart in both directions.
 */
#include "core/base/xml/nombresxml.h"

#include "core/base/xml/textexml.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace nombresxml {

double NaNManquant() {
    // The exact bits are fixed, a quiet NaN with its sign bit set, so that each NAN read has the
    // same representation.
    return std::bit_cast<double>(uint64_t{0xFFF8000000000000u});
}

std::string ReelEnTexte(double valeur, char separateur) {
    if (std::isnan(valeur)) return "NAN";
    if (std::isinf(valeur)) return valeur > 0 ? "INF" : "-INF";
    if (valeur == 0) return "0";
    char buf[64];
    // One digit plus 14 decimals, rounded before the exponent is read, so a carry is already
    // counted: 9.999999999999999 becomes digit 1 with exponent 1.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valeur), std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf)); // d.dddddddddddddde[+-]xx
    size_t e = sci.find('e');
    std::string chiffres;
    chiffres += sci[0];
    chiffres.append(sci.substr(2, e - 2));
    while (chiffres.size() > 1 && chiffres.back() == '0')
        chiffres.pop_back();
    int exposant = std::atoi(std::string(sci.substr(e + 1)).c_str());

    std::string s;
    if (valeur < 0) s += '-';
    // With a point as separator, 1234.5 has digits 12345 and exponent 3, so four digits go before
    // the point. 0.00012 has exponent -4 and gets three zeros after it, while 1e15 is written
    // 1E15.
    if (exposant >= -5 && exposant < 15) {
        if (exposant >= 0) {
            size_t entiers = static_cast<size_t>(exposant) + 1;
            if (chiffres.size() <= entiers) {
                s += chiffres;
                s.append(entiers - chiffres.size(), '0');
            } else {
                s.append(chiffres, 0, entiers);
                s += separateur;
                s.append(chiffres, entiers, std::string::npos);
            }
        } else {
            s += '0';
            s += separateur;
            s.append(static_cast<size_t>(-exposant - 1), '0');
            s += chiffres;
        }
    } else {
        s += chiffres[0];
        if (chiffres.size() > 1) {
            s += separateur;
            s.append(chiffres, 1, std::string::npos);
        }
        s += 'E';
        s += std::to_string(exposant);
    }
    return s;
}

bool TexteEnReel(std::string_view texte, double& valeur) {
    std::string t = textexml::MajusculesAscii(textexml::Trim(texte));
    if (t.empty()) return false;
    if (t == "NAN") {
        valeur = NaNManquant();
        return true;
    }
    if (t == "INF" || t == "+INF") {
        valeur = INFINITY;
        return true;
    }
    if (t == "-INF") {
        valeur = -INFINITY;
        return true;
    }
    for (char& c : t) {
        if (c == ',')
            c = '.';
        else if (!((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == '+' || c == '-'))
            return false;
    }
    const char* debut = t.data();
    const char* fin = t.data() + t.size();
    // from_chars does not accept a leading plus sign.
    if (*debut == '+') ++debut;
    double v = 0;
    auto r = std::from_chars(debut, fin, v, std::chars_format::general);
    // A number out of range or followed by leftover characters, such as 1.2.3, is refused, and
    // valeur keeps its former content.
    if (r.ec != std::errc() || r.ptr != fin) return false;
    valeur = v;
    return true;
}

} // namespace nombresxml
