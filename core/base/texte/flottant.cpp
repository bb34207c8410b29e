/*
 * Writes long double values as decimal text and reads such text back. On the way out, a value
 * becomes a string of 18 digits with a decimal exponent, is rounded on that string, and is then
 * laid out in the general or the fixed form; the fixed form hands over to the general one when the
 * integer part needs more digits than the precision. On the way in, Normalise checks the grammar
 * and rewrites the separator as a point, and std::from_chars converts the result.
 */
#include "core/base/texte/flottant.h"

#include "shared/runtime.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Decimal digits of a finite non-zero value: value = 0.d1d2...dn x 10^exposant.
struct TChiffres {
    std::string chiffres; // without leading zeros; empty for zero
    // Place of the decimal point counted from the first digit: 123.45 has digits 12345 and
    // exponent 3, 0.0012 has digits 12 and exponent -2.
    int exposant = 0;
    bool negatif = false;
};

// Takes the value to 18 significant digits (correctly rounded), as the run time does before any text.
TChiffres Chiffres18(long double v) {
    TChiffres r;
    r.negatif = std::signbit(v);
    // Zero keeps an empty digit string, which the writers test for; negatif may still be set for
    // -0, so they must drop the sign themselves.
    if (v == 0) return r;
    char buf[64];
    // One digit before the point and 17 after it make the 18 digits.
    auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v, std::chars_format::scientific, 17);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') r.chiffres.push_back(s[i]);
    int exp10 = 0;
    // std::from_chars does not accept a leading "+", so it is stepped over.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp10);
    // The point moves from after the first digit to before it, hence one more: 1.2345e2 is 0.12345
    // x 10^3.
    r.exposant = exp10 + 1;
    return r;
}

// Keeps `n` digits (n >= 0), half away from zero on the digit string; a carry may add a digit in front.
void Arrondit(TChiffres& c, int n) {
    if (n >= static_cast<int>(c.chiffres.size())) return;
    // A negative count means the value is below a tenth of the last kept place, so it rounds to
    // zero.
    if (n < 0) {
        c.chiffres.clear();
        return;
    }
    bool plus = c.chiffres[static_cast<size_t>(n)] >= '5';
    c.chiffres.resize(static_cast<size_t>(n));
    if (plus) {
        // Nines turn to 0 while the carry moves left. Rounding 9.996 to 3 digits turns 999 into
        // 000, puts 1 in front and raises the exponent from 1 to 2, which reads as 10.
        int i = n - 1;
        while (i >= 0 && c.chiffres[static_cast<size_t>(i)] == '9') c.chiffres[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++c.chiffres[static_cast<size_t>(i)];
        } else {
            c.chiffres.insert(c.chiffres.begin(), '1');
            ++c.exposant;
        }
    }
    while (!c.chiffres.empty() && c.chiffres.back() == '0') c.chiffres.pop_back();
}

// Expects a NaN or an infinity: a finite value would also come out as one of the infinity texts.
std::string NonFini(long double v) {
    if (std::isnan(v)) return "NAN";
    return v > 0 ? "INF" : "-INF";
}

int Borne(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }

} // namespace

std::string FloatToStrGeneral(long double valeur, int precision, char sep) {
    if (!std::isfinite(valeur)) return NonFini(valeur);
    precision = Borne(precision, 1, 18);
    TChiffres c = Chiffres18(valeur);
    Arrondit(c, precision);
    if (c.chiffres.empty()) return "0";
    std::string r = c.negatif ? "-" : "";
    const int n = static_cast<int>(c.chiffres.size());
    // The exponent form starts where the integer part outgrows the precision or more than three
    // zeros would follow the separator. With precision 15, 1e15 has exponent 16 and becomes 1E15.
    if (c.exposant > precision || c.exposant < -3) {
        r += c.chiffres[0];
        if (n > 1) {
            r += sep;
            r.append(c.chiffres, 1);
        }
        r += 'E';
        r += std::to_string(c.exposant - 1);
    } else if (c.exposant <= 0) {
        r += '0';
        r += sep;
        r.append(static_cast<size_t>(-c.exposant), '0');
        r += c.chiffres;
    } else {
        // Places past the last digit are filled with zeros: digits 12 with exponent 4 give 1200.
        for (int i = 0; i < c.exposant; ++i) r += i < n ? c.chiffres[static_cast<size_t>(i)] : '0';
        if (n > c.exposant) {
            r += sep;
            r.append(c.chiffres, static_cast<size_t>(c.exposant));
        }
    }
    return r;
}

std::string FloatToStrGeneral(long double valeur, int precision) {
    return FloatToStrGeneral(valeur, precision, PiroxSeparateurDecimal());
}

std::string FloatToStr(long double valeur, char sep) { return FloatToStrGeneral(valeur, 15, sep); }
std::string FloatToStr(long double valeur) { return FloatToStrGeneral(valeur, 15, PiroxSeparateurDecimal()); }

std::string FloatToStrFixed(long double valeur, int precision, int decimales, char sep) {
    if (!std::isfinite(valeur)) return NonFini(valeur);
    precision = Borne(precision, 1, 18);
    decimales = Borne(decimales, 0, 18);
    TChiffres c = Chiffres18(valeur);
    if (!c.chiffres.empty()) {
        // Digits to keep are the integer digits plus the decimals, capped by the precision:
        // 123.456 with 2 decimals keeps 3 + 2 = 5 digits and gives 123.46.
        int garde = std::min(precision, c.exposant + decimales);
        // No digit is kept, yet the first one rounds up into the last decimal: 0.006 with 2
        // decimals has exponent -2 and becomes digit 1 with exponent -1, that is 0.01.
        if (garde == 0 && c.chiffres[0] >= '5') {
            c.chiffres = "1";
            ++c.exposant;
        } else {
            Arrondit(c, garde);
        }
    }
    // Tested after rounding because a carry can lengthen the integer part: 999.6 with precision 3
    // and no decimals reaches exponent 4 and is written 1E3.
    if (!c.chiffres.empty() && c.exposant > precision) return FloatToStrGeneral(valeur, precision, sep);
    // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals gives 0.00.
    std::string r = (c.negatif && !c.chiffres.empty()) ? "-" : "";
    const int n = static_cast<int>(c.chiffres.size());
    // Indexes outside the string read as 0, which supplies both the zeros after the separator of a
    // small value and the padding at the end.
    auto chiffre = [&](int i) { return (i >= 0 && i < n) ? c.chiffres[static_cast<size_t>(i)] : '0'; };
    if (c.chiffres.empty() || c.exposant <= 0) {
        r += '0';
    } else {
        for (int i = 0; i < c.exposant; ++i) r += chiffre(i);
    }
    if (decimales > 0) {
        r += sep;
        const int debut = c.chiffres.empty() ? n : c.exposant;
        for (int j = 0; j < decimales; ++j) r += c.chiffres.empty() ? '0' : chiffre(debut + j);
    }
    return r;
}

std::string FloatToStrFixed(long double valeur, int precision, int decimales) {
    return FloatToStrFixed(valeur, precision, decimales, PiroxSeparateurDecimal());
}

namespace {
// The unsigned cast keeps UTF-8 bytes above 127 from being negative and passing as blanks.
bool EstBlanc(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Checks the grammar and gives the same text with "." as separator.
bool Normalise(std::string_view t, std::string& out) {
    while (!t.empty() && EstBlanc(t.front())) t.remove_prefix(1);
    while (!t.empty() && EstBlanc(t.back())) t.remove_suffix(1);
    size_t i = 0;
    out.clear();
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        // A leading "+" is dropped because std::from_chars refuses it; the sign of an exponent is
        // accepted there and is copied.
        if (t[i] == '-') out += '-';
        ++i;
    }
    // Digits on both sides of the separator count together, so "5." and ".5" pass while "." alone
    // fails.
    int chiffres = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        out += t[i++];
        ++chiffres;
    }
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        out += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            out += t[i++];
            ++chiffres;
        }
    }
    if (chiffres == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
        int exp = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            out += t[i++];
            ++exp;
        }
        if (exp == 0) return false;
    }
    // Leftover text, such as a second separator or an inner blank, makes the reading fail.
    return i == t.size();
}
} // namespace

bool TexteVersFlottant(std::string_view texte, long double& resultat) {
    std::string s;
    if (!Normalise(texte, s)) return false;
    long double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the extended range: too large fails, too small is zero.
        bool grand = false;
        size_t e = s.find('e');
        if (e != std::string::npos) grand = s[e + 1] != '-';
        if (grand) return false;
        v = s[0] == '-' ? -0.0L : 0.0L;
    } else if (r.ec != std::errc()) {
        return false;
    }
    resultat = v;
    return true;
}

bool TexteVersFlottant(std::string_view texte, double& resultat) {
    std::string s;
    if (!Normalise(texte, s)) return false;
    double v = 0;
    // Converted straight to double so that the text is rounded once, not first to long double and
    // then again.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // The wider type settles which side was exceeded: 1e-400 narrows to 0 and is accepted,
        // 1e400 is above DBL_MAX and fails.
        long double l = 0;
        if (!TexteVersFlottant(texte, l) || std::fabs(l) > DBL_MAX) return false;
        v = static_cast<double>(l);
    } else if (r.ec != std::errc()) {
        return false;
    }
    resultat = v;
    return true;
}
