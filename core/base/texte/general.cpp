/*
 * Collects helpers for numbers, texts, versions, system paths and waiting. Number readers try the
 * special words first and then pass the text to TexteVersFlottant; they differ in whether a bad
 * text gives NaN or raises EConvertError. Durations are brought to units and written through the
 * general float form. Versions are found by scanning a file for an embedded mark, completed to
 * four parts, and split into integers for display or comparison. Waiting alternates message
 * handling, an optional Escape test and short sleeps.
 */
#include "core/base/texte/general.h"

#include "core/base/fichiers/fichierentree.h"

#include "core/base/texte/utf8.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"
#include "shared/safearray.h"

#include <array>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using i18n::_;

#ifndef PIROX_VERSION_TEXTE
// Fallback when the build defines no version; the same text feeds the embedded mark and the answer
// given for an empty file name.
#define PIROX_VERSION_TEXTE "0.0.0"
#endif

namespace {
// Version mark of every file built with these routines, found again by LireVersionFichier.
[[gnu::used]] const char kMarqueVersion[] = "PIROX-VERSION:" PIROX_VERSION_TEXTE;
// Must stay equal to the start of kMarqueVersion, or the scan no longer finds the mark.
constexpr std::string_view kEnteteMarque = "PIROX-VERSION:";

constexpr double kInf = std::numeric_limits<double>::infinity();

// Changes ASCII letters alone, whatever the locale, so bytes of multi-byte UTF-8 characters
// compare exactly.
char Majuscule(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EgalSansCasse(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Majuscule(a[i]) != Majuscule(b[i])) return false;
    return true;
}

// Every occurrence of `de` (ASCII letter case ignored), left to right, without rescanning.
std::string RemplaceToutSansCasse(const std::string& s, std::string_view de, std::string_view par) {
    // An empty pattern would match at each position without advancing, and the loop would not end.
    if (de.empty()) return s;
    std::string r;
    size_t i = 0;
    while (i < s.size()) {
        if (s.size() - i >= de.size() && EgalSansCasse(std::string_view(s).substr(i, de.size()), de)) {
            r += par;
            i += de.size();
        } else {
            r += s[i++];
        }
    }
    return r;
}

// Removes blanks, including the no-break spaces a French keyboard or locale puts between thousands.
std::string SansBlancs(std::string_view t) {
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c <= ' ') continue;
        // U+00A0 is the byte pair C2 A0 in UTF-8; both bytes go together so that no stray byte is
        // left to spoil the number.
        if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        // U+202F, the narrow no-break space, is the three bytes E2 80 AF.
        if (c == 0xE2 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
            static_cast<unsigned char>(t[i + 2]) == 0xAF) {
            i += 2;
            continue;
        }
        r += t[i];
    }
    return r;
}

// Reads the four special texts; false when the text is none of them.
bool Speciale(std::string_view t, double& v) {
    if (t.empty() || EgalSansCasse(t, "NAN")) {
        v = NaNPirox;
    } else if (EgalSansCasse(t, "INF") || EgalSansCasse(t, "+INF")) {
        v = kInf;
    } else if (EgalSansCasse(t, "-INF")) {
        v = -kInf;
    } else {
        return false;
    }
    return true;
}

// A rounded count as an integer text (the general form beyond the 64-bit range).
std::string TexteEntier(long double v) {
    v = std::nearbyint(v);
    // The bound lies under 2^63 (about 9.22e18), so the cast stays in range. NaN and the
    // infinities fail the test and get their word from FloatToStr.
    if (std::fabs(v) < 9e18L) return std::to_string(static_cast<long long>(v));
    return FloatToStr(v);
}

std::string Utf8(uint32_t cp) {
    std::string r;
    AjouteUtf8(r, cp);
    return r;
}

// Parts of a dotted version: at most four integers, empty or missing parts 0.
std::array<long long, 4> PartiesVersion(const std::string& version) {
    // Starts at zeros, so "1..3" gives 1, 0, 3, 0; a fifth part is not looked at.
    std::array<long long, 4> r{0, 0, 0, 0};
    size_t debut = 0;
    for (size_t n = 0; n < 4 && debut <= version.size(); ++n) {
        size_t fin = version.find('.', debut);
        std::string partie = version.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
        std::string p = SansBlancs(partie);
        if (!p.empty()) {
            char* finLue = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an older value
            // has to be wiped first.
            errno = 0;
            long long v = std::strtoll(p.c_str(), &finLue, 10);
            // Refuses trailing characters, as in "12a", as well as numbers outside 64 bits.
            if (finLue != p.c_str() + p.size() || errno != 0) {
                std::string m = _("« %s » n'est pas une valeur entière correcte");
                // A translation of this message has to keep its "%s", which is located and
                // replaced here.
                m.replace(m.find("%s"), 2, partie);
                throw EConvertError(m);
            }
            r[n] = v;
        }
        if (fin == std::string::npos) break;
        debut = fin + 1;
    }
    return r;
}

std::string VersionComplete(std::string v) {
    int points = 0;
    for (char c : v) points += c == '.';
    for (; points < 3; ++points) v += ".0";
    return v;
}

// The version mark in a file; empty when there is none.
std::string VersionDansFichier(const std::string& nom) {
    fichierentree::TFichierEntree f(nom);
    if (!f.Ouvert()) return {};
    constexpr size_t kBloc = 1 << 16;
    // Reading stops after about 1 GiB; a mark further on counts as absent.
    constexpr size_t kMaxLu = size_t{1} << 30;
    std::string tampon;
    size_t lu = 0;
    std::vector<char> bloc(kBloc);
    while (lu < kMaxLu) {
        const ssize_t r = ::read(f.fd(), bloc.data(), bloc.size());
        // A read interrupted by a signal is tried again; other errors end the search like the end
        // of the file.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        const size_t n = static_cast<size_t>(r);
        lu += n;
        tampon.append(bloc.data(), n);
        size_t pos = 0;
        while ((pos = tampon.find(kEnteteMarque, pos)) != std::string::npos) {
            size_t i = pos + kEnteteMarque.size();
            size_t j = i;
            while (j < tampon.size() && ((tampon[j] >= '0' && tampon[j] <= '9') || tampon[j] == '.')) ++j;
            // Accepts digits and dots closed by the zero byte that ends a C string. A bare header
            // with no digit after it, such as the search constant itself inside a binary, is
            // passed over.
            if (j < tampon.size() && tampon[j] == '\0' && j > i && tampon[i] != '.')
                return tampon.substr(i, j - i);
            if (j >= tampon.size()) break; // the mark may continue in the next block
            pos = i;
        }
        // Keep only what may start a mark cut by the block boundary.
        size_t garde = kEnteteMarque.size() + 64;
        // The tail holds the header plus 64 characters, so a version of up to 64 characters cut by
        // the block end is found whole on the next pass.
        if (tampon.size() > garde) tampon.erase(0, tampon.size() - garde);
    }
    return {};
}
} // namespace

// ---- Numbers

double StrToFloatSecurise(std::string_view texte) {
    // Blanks inside the number go too, so "1 234,5" reads as 1234.5.
    std::string t = SansBlancs(texte);
    double v = 0;
    if (Speciale(t, v)) return v;
    if (TexteVersFlottant(t, v)) return v;
    return NaNPirox;
}

double StrToFloatPointOuVirgule(std::string_view texte) {
    // Trims the ends but keeps inner blanks, so "1 234,5" raises here although StrToFloatSecurise
    // reads it.
    std::string_view t = texte;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    double v = 0;
    // Speciale would take an empty text as NaN; the guard sends it on to the error instead.
    if (!t.empty() && Speciale(t, v)) return v;
    if (TexteVersFlottant(t, v)) return v;
    std::string m = _("« %s » n'est pas une valeur numérique correcte");
    m.replace(m.find("%s"), 2, std::string(texte));
    throw EConvertError(m);
}

bool EstNanOuInfini(double v) { return !std::isfinite(v); }
bool EstMoinsInfini(double v) { return std::isinf(v) && v < 0; }
bool EstPlusInfini(double v) { return std::isinf(v) && v > 0; }

double MinSansNaN(double a, double b) {
    // Plus infinity counts as a missing value, like NaN. If a is plus infinity and b is NaN, both
    // are passed over and a comes back.
    const bool ignoreA = std::isnan(a) || EstPlusInfini(a);
    const bool ignoreB = std::isnan(b) || EstPlusInfini(b);
    if (ignoreA && ignoreB) return a;
    if (ignoreA) return b;
    if (ignoreB) return a;
    return b < a ? b : a;
}

double MaxSansNaN(double a, double b) {
    const bool ignoreA = std::isnan(a) || EstMoinsInfini(a);
    const bool ignoreB = std::isnan(b) || EstMoinsInfini(b);
    if (ignoreA && ignoreB) return a;
    if (ignoreA) return b;
    if (ignoreB) return a;
    return b > a ? b : a;
}

int32_t BorneEntier(int32_t v, int32_t min, int32_t max) {
    if (max < min) return min;
    return v < min ? min : (v > max ? max : v);
}

int64_t BorneInt64(int64_t v, int64_t min, int64_t max) {
    if (max < min) return min;
    return v < min ? min : (v > max ? max : v);
}

double BorneReel(double v, double min, double max) {
    // A NaN value fails the comparisons below and is returned unchanged.
    if (max < min) return min;
    return v < min ? min : (v > max ? max : v);
}

void DroiteParDeuxPoints(double x1, double x2, double y1, double y2, double& pente, double& ordonnee) {
    // The parameters come grouped by axis, both x then both y. Points (1, 2) and (3, 6) give slope
    // 4 / 2 = 2 and intercept 2 - 1 x 2 = 0.
    pente = (x1 == x2) ? 1000000.0 : (y2 - y1) / (x2 - x1);
    ordonnee = y1 - x1 * pente;
}

// ---- Texts

std::string DureeEnTexteDetaille(double secondes) {
    // Rounding to whole nanoseconds first lets the split below run on exact integers.
    const long double ns = std::nearbyint(static_cast<long double>(secondes) * 1e9L);
    // The negated test also returns an empty text for NaN.
    if (!(ns > 0)) return {};
    // Caps huge and infinite durations, which would not fit the cast.
    int64_t n = ns >= 9.2e18L ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(ns);
    struct TUnite {
        int64_t taille;
        const char* texte;
    };
    // Must stay in descending order, since each unit takes its share of what the larger ones left:
    // 61.5 s gives 1 min, 1 s and 500 ms.
    static const TUnite unites[] = {
        {60'000'000'000, "min"}, {1'000'000'000, "s"}, {1'000'000, "ms"}, {1'000, "µs"}, {1, "ns"}};
    std::string r;
    for (const TUnite& u : unites) {
        int64_t q = n / u.taille;
        if (q > 0) {
            r += std::to_string(q) + " " + _(u.texte) + " ";
            n %= u.taille;
        }
    }
    return r;
}

std::string DureeEnTexteUniteAdaptee(bool arrondi, double secondes, bool sansMinutes) {
    // Compare the value as it reads back from its usual text.
    double x = secondes;
    // Fifteen digits remove binary noise: 0.1 + 0.2 becomes 0.3 before being tested for a whole
    // count.
    if (std::isfinite(x)) TexteVersFlottant(FloatToStr(x, '.'), x);
    const std::string min = _("min"), s = _("s"), ms = _("ms"), us = _("µs"), ns = _("ns");
    if (arrondi) {
        bool minutes = x > 300;
        // The small tolerance lets 119.9995 s show as 2 minutes, while 90 s stays in seconds.
        for (double m : {60.0, 120.0, 180.0, 240.0, 300.0}) minutes = minutes || std::fabs(x - m) <= 0.001;
        if (minutes && !sansMinutes) return TexteEntier(x / 60.0L) + " " + min;
        if (x >= 1) return FloatToStrGeneral(x, 3) + " " + s;
        if (x * 1e3 >= 1) return FloatToStrGeneral(x * 1e3L, 3) + " " + ms;
        if (x * 1e6 >= 1) return FloatToStrGeneral(x * 1e6L, 3) + " " + us;
        if (x * 1e9 >= 1) return FloatToStrGeneral(x * 1e9L, 3) + " " + ns;
        // Zero, negative and NaN values, and those under one nanosecond, end here: 0 is written as
        // 0 µs.
        return FloatToStrGeneral(x * 1e6L, 3) + " " + us;
    }
    if (x > 1000 && !sansMinutes) return FloatToStrGeneral(x / 60.0L, 3) + " " + min;
    struct TUnite {
        long double facteur;
        const std::string* texte;
    };
    // Tried from the largest unit down, and the first whole count wins: 90 s is 1.5 minutes, so it
    // is written in seconds, and 0.25 s becomes 250 ms.
    const TUnite unites[] = {{1.0L / 60.0L, &min}, {1.0L, &s}, {1e3L, &ms}, {1e6L, &us}, {1e9L, &ns}};
    for (const TUnite& u : unites) {
        if (sansMinutes && u.texte == &min) continue;
        // Dividing by 60 avoids the error of multiplying by a rounded 1/60.
        const long double v = u.texte == &min ? x / 60.0L : x * u.facteur;
        if (std::fabs(v - std::nearbyint(v)) <= 1e-12L) return TexteEntier(v) + " " + *u.texte;
    }
    // When no unit gives a whole count, the value is rounded to microseconds: 1.2345678901 s gives
    // 1234568 µs.
    return TexteEntier(x * 1e6L) + " " + us;
}

std::string AjouteFamilleUnites(const std::string& libelle) {
    // The parentheses belong to the patterns, so "(mol/L)" is untouched by this step and "(mL -
    // L)" is not matched again by the later ones.
    std::string r = RemplaceToutSansCasse(libelle, "(L)", "(mL - L)");
    r = RemplaceToutSansCasse(r, "(Pa)", "(Pa - hPa)");
    r = RemplaceToutSansCasse(r, "(g)", "(g - kg)");
    r = RemplaceToutSansCasse(r, "(m)", "(mm - cm - m)");
    return RemplaceToutSansCasse(r, "(mol/L)", "(µmol/L - mmol/L - mol/L)");
}

std::string CodeLettresGrecques(const std::string& nom) {
    std::string r;
    for (size_t i = 0; i < nom.size();) {
        unsigned char c = static_cast<unsigned char>(nom[i]);
        // Greek letters 913..969 are two-byte sequences CE 91 .. CF 89.
        if ((c == 0xCE || c == 0xCF) && i + 1 < nom.size()) {
            unsigned char d = static_cast<unsigned char>(nom[i + 1]);
            if ((d & 0xC0) == 0x80) {
                // Joins the low five bits of the first byte and the low six of the second: CE B1
                // gives 14 x 64 + 49 = 945, written z945z.
                uint32_t cp = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
                // CE and CF also lead characters outside this range; their bytes are copied as
                // they are.
                if (cp >= 913 && cp <= 969) {
                    r += 'z';
                    r += std::to_string(cp);
                    r += 'z';
                    i += 2;
                    continue;
                }
            }
        }
        r += nom[i++];
    }
    return r;
}

std::string RemplaceLettresGrecquesCodees(const std::string& nom) {
    // The two aliases become ordinary codes before the loop decodes them: "deltazzzH" turns into
    // "z916zH" and then "ΔH".
    std::string r = RemplaceToutSansCasse(nom, "deltazzz", "z916z");
    r = RemplaceToutSansCasse(r, "tauzzz", "z964z");
    for (uint32_t cp = 913; cp <= 969; ++cp) {
        // Without a z no code can be left, which spares the remaining passes.
        if (r.find_first_of("zZ") == std::string::npos) break;
        std::string code = "z";
        code += std::to_string(cp);
        code += 'z';
        r = RemplaceToutSansCasse(r, code, Utf8(cp));
    }
    return r;
}

std::string TexteVersExpressionReguliere(const std::string& texte) {
    std::string r;
    for (size_t i = 0; i < texte.size();) {
        char c = texte[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            while (i < texte.size() && (texte[i] == ' ' || texte[i] == '\t' || texte[i] == '\r' ||
                                        texte[i] == '\n' || texte[i] == '\f' || texte[i] == '\v'))
                ++i;
            // A whole run of blanks, line ends included, becomes one \s+, so the amount of spacing
            // does not matter but some is required.
            r += "\\s+";
            continue;
        }
        // Braces alone get a backslash; other characters, such as a point or a parenthesis, keep
        // their meaning in the expression.
        if (c == '{' || c == '}') r += '\\';
        r += c;
        ++i;
    }
    return r;
}

// ---- Files, versions and the system

std::string LireVersionFichier(const std::string& nomFichier) {
    if (nomFichier.empty()) return VersionComplete(PIROX_VERSION_TEXTE);
    // A file that cannot be opened is treated like one without a mark.
    std::string v = VersionDansFichier(nomFichier);
    return v.empty() ? "0.0.0.0" : VersionComplete(v);
}

std::string TexteVersionFichier(bool formeCourte, const std::string& prefixe, const std::string& nomFichier) {
    std::array<long long, 4> p{0, 0, 0, 0};
    try {
        // p is assigned only if the parts all convert, so a failure leaves the zeros.
        p = PartiesVersion(LireVersionFichier(nomFichier));
    } catch (const EConvertError&) {
    }
    std::string r = prefixe;
    for (int i = 0; i < (formeCourte ? 2 : 4); ++i) {
        if (i > 0) r += '.';
        r += std::to_string(p[static_cast<size_t>(i)]);
    }
    return r;
}

void VerifieVersionMinimale(const std::string& version, const std::string& minimum,
                            const std::string& formatMessage) {
    const auto v = PartiesVersion(version);
    const auto m = PartiesVersion(minimum);
    // Arrays compare part by part from the left, as numbers: 1.10 is above 1.9. A malformed
    // version on either side has already raised EConvertError.
    if (v < m) {
        std::string texte = formatMessage;
        size_t pos = texte.find("%s");
        if (pos != std::string::npos) texte.replace(pos, 2, minimum);
        LeveErreurNiveau1(texte);
    }
}

// Read as a later NT-family system: every feature that asks for one stays available.
int32_t VersionWindows() { return 7; }
bool EstWindowsNT() { return true; }
bool EstWindows9x() { return !EstWindowsNT(); }
bool EstModeRestreint() { return false; }

std::string CheminExe() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink cuts silently and adds no final zero, so a full buffer is treated as a failure and
    // n gives the length.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return "/";
    std::string chemin(buf.data(), static_cast<size_t>(n));
    size_t pos = chemin.rfind('/');
    return pos == std::string::npos ? "/" : chemin.substr(0, pos + 1);
}

std::string DossierTemporaire() {
    std::string d;
    if (const char* t = std::getenv("TMPDIR")) d = t;
    struct stat st {};
    // TMPDIR counts only if it names an existing folder. The fallback also ensures d is not empty
    // when d.back() is read.
    if (d.empty() || stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) d = "/tmp";
    if (d.back() != '/') d += '/';
    return d;
}

// ---- Keyboard and waiting

bool EchapEnfonce() { return PiroxEscapeEnfonce(); }

void AttendRelachementEchap() { PiroxDebutTravail(); }

bool TestArretEchap() {
    if (PiroxEscapeEnfonce()) LeveArret();
    return false;
}

void Attendre(uint32_t millisecondes, bool avecEchap) {
    // A zero delay returns before any message is handled.
    if (millisecondes == 0) return;
    // The steady clock keeps the delay right when the system time is changed.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecondes);
    while (std::chrono::steady_clock::now() < fin) {
        PiroxTraiterMessages();
        // With Escape down, the stop raised here leaves the wait before its time is up.
        if (avecEchap) TestArretEchap();
        // The short sleep keeps the loop from occupying a processor while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
