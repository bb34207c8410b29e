/*
 * Works on strings and lists held in memory: it checks counts against a ceiling, splits and
 * transposes tables, sorts interface lists and renames operands in formulas. Table text goes
 * through the line splitter, is cut at the tabs into views, and is written back column by column.
 * Renaming tries the matcher at each position and then looks at the characters on both sides
 * before it accepts a match.
 */
#include "document/base/routinesdocument.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"

#include <algorithm>

void PlusDeMemoire() {
    LeveErreurNiveau1(MsgPlusDeMemoire());
}

void VerifieNombrePoints(int64_t n) {
    if (n > NbDataMaximum) PlusDeMemoire();
}

int64_t NbValeursACopier(int64_t nbSource, int64_t nbCible) {
    // With 3 source values, a target of 6 gives 6 and a target of 7 gives 3. The zero tests come
    // first because a remainder by zero is undefined.
    if (nbSource > 0 && nbCible > 0 && nbCible % nbSource == 0) return nbCible;
    return nbSource;
}

std::vector<std::string> DecoupeLignes(std::string_view texte) {
    std::vector<std::string> lignes;
    size_t debut = 0;
    size_t i = 0;
    while (i < texte.size()) {
        char c = texte[i];
        if (c == '\r' || c == '\n') {
            lignes.emplace_back(texte.substr(debut, i - debut));
            // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
            if (c == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ++i;
            debut = ++i;
        } else {
            ++i;
        }
    }
    if (debut < texte.size()) lignes.emplace_back(texte.substr(debut));
    return lignes;
}

std::string TransposerTableau(const std::vector<std::string>& lignes) {
    const size_t r = lignes.size();
    if (r == 0) return {};
    // The cells of all lines in order, as views into the lines.
    std::vector<std::string_view> cellules;
    size_t taille = 0, nombre = 0;
    for (const auto& l : lignes) {
        taille += l.size() + 1;
        nombre += 1 + static_cast<size_t>(std::count(l.begin(), l.end(), '\t'));
    }
    cellules.reserve(nombre);
    for (const auto& l : lignes) {
        const std::string_view v(l);
        size_t debut = 0;
        for (;;) {
            const size_t t = v.find('\t', debut);
            if (t == std::string_view::npos) {
                // A line without a tab still gives one cell, so an empty line counts as one empty
                // cell.
                cellules.push_back(v.substr(debut));
                break;
            }
            cellules.push_back(v.substr(debut, t - debut));
            debut = t + 1;
        }
    }
    // Two lines of two cells give 4 / 2 = 2 columns. The index i * c + j below is line i, column j
    // provided that the lines have equal numbers of cells; it stays inside the vector in any case,
    // since r * c does not exceed its size.
    const size_t c = cellules.size() / r;
    std::string sortie;
    sortie.reserve(taille + c * 2);
    for (size_t j = 0; j < c; ++j) {
        for (size_t i = 0; i < r; ++i) {
            if (i > 0) sortie.push_back('\t');
            sortie += cellules[i * c + j];
        }
        sortie += "\r\n";
    }
    return sortie;
}

std::string TransposerTableau(std::string_view texte) { return TransposerTableau(DecoupeLignes(texte)); }

void TrierListeInterfaces(std::vector<ComPtr<IUnknown>>& liste,
                          const std::function<int(IUnknown*, IUnknown*)>& comparaison) {
    std::sort(liste.begin(), liste.end(), [&](const ComPtr<IUnknown>& a, const ComPtr<IUnknown>& b) {
        // The arguments are swapped on purpose: a goes before b when b, passed first, must come
        // after a. Items that compare equal may change their relative order, because std::sort is
        // not stable.
        return comparaison(b.Get(), a.Get()) == 1;
    });
}

std::string EchapperNomPourExpression(std::string_view nom) {
    std::string r;
    bool blanc = false;
    for (char c : nom) {
        if (c == ' ' || c == '\t') {
            if (!blanc) r += "\\s+";
            blanc = true;
            continue;
        }
        blanc = false;
        if (c == '{')
            r += "\\{";
        else if (c == '}')
            r += "\\}";
        else
            r.push_back(c);
    }
    return r;
}

namespace {
bool Blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
char Maj(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters that may stand before and after a whole operand.
bool AvantAdmis(char c) {
    return std::string_view("-=+/*()[];^<>,").find(c) != std::string_view::npos;
}
// The dot is listed here but not in AvantAdmis, so U is matched in "U.x" but not in "x.U".
bool ApresAdmis(char c) {
    return std::string_view("-.=+*/()[];^<>,]").find(c) != std::string_view::npos;
}

// Length of the name matched at position p of the formula, 0 when it does not match there.
size_t Correspond(std::string_view f, size_t p, std::string_view nom) {
    size_t i = p, k = 0;
    while (k < nom.size()) {
        if (Blanc(nom[k])) {
            while (k < nom.size() && Blanc(nom[k])) ++k;
            // A run of blanks in the name needs at least one blank in the formula and then takes
            // the whole run: "a b" matches "A   b" with length 5.
            if (i >= f.size() || !Blanc(f[i])) return 0;
            while (i < f.size() && Blanc(f[i])) ++i;
            continue;
        }
        if (i >= f.size() || Maj(f[i]) != Maj(nom[k])) return 0;
        ++i;
        ++k;
    }
    return i - p;
}
} // namespace

// Compared to a regular expression consuming its neighbours, this scan keeps each delimiter available
// to the next occurrence ("U+U", "2*U*U") and treats every character of the name literally.
std::string RenommerVariableDansFormule(std::string_view formule, std::string_view ancien, std::string_view nouveau) {
    auto trim = [](std::string_view s) {
        size_t a = 0, b = s.size();
        while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
        while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
        return s.substr(a, b - a);
    };
    // The result is built from the trimmed formula, even when no name is replaced.
    std::string_view f = trim(formule);
    if (f.empty()) return {};
    if (ancien.empty()) return std::string(f);
    std::string r;
    r.reserve(f.size());
    size_t p = 0;
    while (p < f.size()) {
        size_t n = Correspond(f, p, ancien);
        if (n > 0) {
            // Before: start of text or an admitted character, blanks allowed between.
            size_t a = p;
            while (a > 0 && Blanc(f[a - 1])) --a;
            bool avantOk = a == 0 || AvantAdmis(f[a - 1]);
            size_t b = p + n;
            while (b < f.size() && Blanc(f[b])) ++b;
            bool apresOk = b == f.size() || ApresAdmis(f[b]);
            // Renaming U to V in "2*U+Umax" gives "2*V+Umax": the second U is followed by m, which
            // is not admitted, so it is copied as it stands. The neighbours are read from f and
            // not from r, so text already replaced has no influence on the next test.
            if (avantOk && apresOk) {
                r.append(nouveau);
                p += n;
                continue;
            }
        }
        r.push_back(f[p]);
        ++p;
    }
    return r;
}

double BorneValeur(double valeur, double mini, double maxi) { return BorneReel(valeur, mini, maxi); }
