/*
 * Turns a formula typed by a user into text for the expression parser, by running ordered tables
 * of regular-expression rules over it. Reecrit normalises the text, takes out the angle
 * directives, fills in default arguments, then rewrites the user syntax, each stage relying on the
 * form left by the one before. Jetons cuts the result into tokens, JetonsFormule remembers recent
 * cuts, and PrepareFormule lets a binder change the tokens before joining them. The library-wide
 * point count is written into the text, and the library-wide angle mode is set as a side effect,
 * even when the tokens come from memory.
 */
#include "processing/formules/prepareformule.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/formules/decoupeformule.h"
#include "processing/formules/expressionreguliere.h"
#include "processing/formules/parser.h"

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Word characters of the user-syntax rules (blank and braces included, Greek letters).
const std::string kMot = "éèàâêôùïîûëïça-zA-Z0-9ÈÉÀÙÔÊÂÛÎÏËÇ_ {}"
                         "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω";
// Put before a function name, this stops a match in the middle of a longer name: the name must
// follow a blank, one of the listed signs or the start of the text. It takes up group 1, so a rule
// using it numbers its own groups from $2 and must write $1 back, or the sign before the call
// would be lost. The caret is not first in the class and so stands for itself.
const std::string P = R"((?i)([\s^\(+*/\-]|\A))";

struct TRegle {
    std::string motif;
    // $n copies a captured group; %d holds the place of the default point count, which is put in
    // at each use.
    std::string modele;
    // The rule builds a special call: the character before the call stays outside the token.
    bool appel = false;
};

// The word characters are the inside of a class, so \w may only be written between square brackets
// in a rule. The position moves past each insertion, so inserted text is not searched again.
std::string AvecMots(std::string motif) {
    for (size_t p = 0; (p = motif.find("\\w", p)) != std::string::npos;) {
        motif.replace(p, 2, kMot);
        p += kMot.size();
    }
    return motif;
}

// Brings short calls to the full argument count that ListeSyntaxe expects. The patterns count
// arguments exactly, since an argument cannot hold ";", so a completed call is not completed
// twice: RAMPE(5) becomes rampe(0;5;1000) with 1000 points, which the two-argument rule no longer
// matches. Where the second argument may be a number or a name, its first character decides:
// DERIV(U;3) gives deriv(U;U_X;3), but DERIV(U;T) gives deriv(U;T;0).
const std::vector<TRegle>& ListeDefauts() {
    static const std::vector<TRegle> l = {
        {P + R"(rampe\(([^;\)]+?)\))", "$1rampe(0;$2;%d)"},
        {P + R"(rampe\(([^;\)]+?);([^;\)]+?)\))", "$1rampe($2;$3;%d)"},
        {P + R"(constante\(([^;\)]+?)\))", "$1constante($2;%d)"},
        {P + R"(deriv\(([^;\)]+?)\))", "$1deriv($2;$2_X;0)"},
        {P + R"(deriv\(([^;\)]+?);((\d)+?)\))", "$1deriv($2;$2_X;$3)"},
        {P + R"(deriv\(([^;\)]+?);([^\d][^;\)]*?)\))", "$1deriv($2;$3;0)"},
        {P + R"(der2\(([^;\)]+?)\))", "$1der2($2;$2_X;13)"},
        {P + R"(der2\(([^;\)]+?);((\d)+?)\))", "$1der2($2;$2_X;$3)"},
        {P + R"(der2\(([^;\)]+?);([^\d][^;\)]*?)\))", "$1der2($2;$3;13)"},
        {P + R"(integ\(([^;\)]+?)\))", "$1integ($2;$2_X;0;0)"},
        {P + R"(integ\(([^;\)]+?);([^\d][^;\)]*?)\))", "$1integ($2;$3;0;0)"},
        {P + R"(integ\(([^;\)]+?);([\d\.,\-e]+?);([\d\.,\-e]+?)\))", "$1integ($2;$2_X;$3;$4)"},
        {P + R"(seuil\(([^;\)]+?);([^;\)]+?);([^;\)]+?)\))", "$1seuil($2;$2_X;$3;$4)"},
        {P + R"(lissage\(([^;\)]+?)\))", "$1lissage($2;10)"},
        {P + R"(cretemaxi\(([^;\)]+?)\))", "$1cretemaxi($2;NAN)"},
        {P + R"(cretemini\(([^;\)]+?)\))", "$1cretemini($2;NAN)"},
        {P + R"(trierx\(([^;\)]+?)\))", "$1trier($2;0;x)"},
        {P + R"(triery\(([^;\)]+?)\))", "$1trier($2;0;y)"},
        {P + R"(trierx\(([^;\)]+?);([^;\)]+?)\))", "$1trier($2;$3;x)"},
        {P + R"(triery\(([^;\)]+?);([^;\)]+?)\))", "$1trier($2;$3;y)"},
        {P + R"(table\(([^;\)]+?)\))", "$1table($2;%d)"},
        {R"((?i)([\s^\(+*/\-<>=]|\A)numpoint([\s$\)+*/\-<>=]|\Z))", "$1numpoint(0)$2"},
        {P + R"(in([\s$\)+*/\-]|\Z))", "$1in(0)$2"},
    };
    return l;
}

// Builds the pattern of a conditional whose test is a comparison. Each operand takes two groups,
// an outer one and a nested one, and the whole test is group 2; hence the templates use $3 and $5
// for the two sides, then $7 and $9 for the two values. Adding a group here shifts them all.
std::string Si(const std::string& comparaison, char exclu) {
    // Operands and values may hold bracketed sub-expressions but no ";".
    const std::string operande = R"(([^;()]*?(.*?\(.+?\)[^;()]*?)*?))";
    std::string gauche = operande;
    // For an ordering sign the left operand may not contain that sign, so that it cannot run past
    // the comparison.
    if (exclu) {
        gauche = std::string(R"(([^;())") + exclu + R"(]*?(.*?\([^)" + exclu + R"(]+?\)[^;())" + exclu +
                 R"(]*?)*?))";
    }
    return P + R"(si\(()" + gauche + comparaison + operande + ");" + operande + ";" + operande + R"(\))";
}

// The rules run from top to bottom on the text left by the previous ones, so their order matters.
// The conditionals with >= and <= come before the one with =, which would otherwise take "A>" as
// the left side of A>=B. All five keep an outer Si( call, which the last rule then splits into two
// Fct_Si terms, one on the condition and one on its negation. Rules that do not begin with P count
// their groups from $1: rampe(0;5;1000) becomes (((5)-(0))*Fct_Rampe(1000)+(0)).
const std::vector<TRegle>& ListeSyntaxe() {
    static const std::vector<TRegle> l = {
        {R"((?i)([\w]+?)\.x([\s$\)+*/\-;\.]|\Z))", "$1_x$2"},
        {R"((?i)rampe\((.+?);(.+?);(.+?)\))", "((($2)-($1))*Fct_Rampe($3)+($1))"},
        {R"((?i)constante\((.+?);(.+?)\))", "Fct_Constante($1;$2)"},
        {R"((?i)table\((.+?);(.+?)\))", "Fct_Constante($1;$2)"},
        {R"((?i)([\w]+?)\.max([\s$\)+*/\-;]|\Z))", "$1[-500]$2"},
        {R"((?i)([\w]+?)\.min([\s$\)+*/\-;]|\Z))", "$1[-501]$2"},
        {R"((?i)([\w]+?)\.moy([\s$\)+*/\-;]|\Z))", "$1[-502]$2"},
        {R"((?i)([\w]+?)\.eff([\s$\)+*/\-;]|\Z))", "$1[-503]$2"},
        {R"((?i)([\w]+?)\.nb([\s$\)+*/\-;]|\Z))", "$1[-504]$2"},
        {R"((?i)([\w]+?)\.freq([\s$\)+*/\-;]|\Z))", "$1[-505]$2"},
        {P + R"(max\(([\w]+?)\))", "$1$2[-500]"},
        {P + R"(min\(([\w]+?)\))", "$1$2[-501]"},
        {P + R"(moy\(([\w]+?)\))", "$1$2[-502]"},
        {P + R"(eff\(([\w]+?)\))", "$1$2[-503]"},
        {P + R"(frequence\(([\w]+?)\))", "$1$2[-505]"},
        {P + R"(frequence\(([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_X7496X_Fct_frequence2", true},
        {P + R"(lissage\(([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_X7496X_Fct_lissage", true},
        {P + R"(pbas\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_pBas", true},
        {P + R"(phaut\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_pHaut", true},
        {P + R"(pbande\(([\w]+?);([\w\.,\-]+?);([\w\.,]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_pBande", true},
        {P + R"(cretemaxi\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_cretemaxi", true},
        {P + R"(cretemini\(([\w]+?);([\w\.,\-]+?)\))", "$2_hugy4882_$3_X7496X_Fct_cretemini", true},
        {P + R"(integ\(([^;\)]+?);([^;\)]+?);([\w\.,\-]+?);([\w\.,\-]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_hugy4882_$5_X7496X_Fct_integ", true},
        {P + R"(deriv\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_deriv", true},
        {P + R"(der2\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_der2", true},
        {P + R"(seuil\(([^;\)]+?);([^;\)]+?);([\w\.,\-]+?);([\w\.,\-]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_hugy4882_$5_X7496X_Fct_seuil", true},
        {P + R"(trier\(([\w]+?);([\w\.,\-]+?);([xy])\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_trier",
         true},
        {P + R"(in\(([\w\.,]+?)\))", "$2_X7496X_Fct_in", true},
        {P + R"(out\(([\w\.,]+?)\))", "$2_hugy4882_$3_X7496X_Fct_out", true},
        {R"((?i)(?m)^\.tempo\s+?(.+?)$)", "tempo($1)"},
        {P + R"(dephasage\(([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_X7496X_Fct_dephas", true},
        {P + R"(peigne\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_peigne", true},
        {P + R"(creneau\(([\w]+?);([\w]+?);([\w]+?)\))", "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_creneau",
         true},
        {P + R"(triangle\((\-?[\w]+?);(\-?[\w]+?);([\w]+?)\))",
         "$2_hugy4882_$3_hugy4882_$4_X7496X_Fct_triangle", true},
        {Si(">=", '>'), "$1Si(Fct_superieure_egale($3;$5);$7;$9)"},
        {Si("<=", '<'), "$1Si(Fct_inferieure_egale($3;$5);$7;$9)"},
        {Si("=", 0), "$1Si(Fct_egale($3;$5);$7;$9)"},
        {Si(">", '>'), "$1Si(Fct_superieure($3;$5);$7;$9)"},
        {Si("<", '<'), "$1Si(Fct_inferieure($3;$5);$7;$9)"},
        {P + R"(si\(([^;()]*?(.*?\(.+?\)[^;()]*?)*?);([^;()]*?(.*?\(.+?\)[^;()]*?)*?);([^;()]*?(.*?\(.+?\)[^;()]*?)*?)\))",
         "$1Fct_Si($2;$4)+Fct_Si(Fct_Not($2);$6)"},
    };
    return l;
}

// The longest run of plain characters that every match of the pattern holds, in capitals: the
// characters standing at the pattern's top level, outside groups and classes, not made optional or
// repeatable by a quantifier. Empty when there is none or when the top level has alternatives.
std::string Indice(const std::string& motif) {
    std::string meilleur, courant;
    // Ends the current run and keeps it if it is strictly longer than the best so far; of two
    // equal runs the first stays.
    auto coupe = [&] {
        if (courant.size() > meilleur.size()) meilleur = courant;
        courant.clear();
    };
    auto quantifieur = [](char c) { return c == '?' || c == '*' || c == '+' || c == '{'; };
    auto alphanumerique = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    int profondeur = 0;
    for (size_t i = 0; i < motif.size(); ++i) {
        const char c = motif[i];
        if (c == '[') {
            // A class: up to its closing bracket (a "]" first in it is one of its characters).
            size_t j = i + 1;
            if (j < motif.size() && motif[j] == '^') ++j;
            if (j < motif.size() && motif[j] == ']') ++j;
            // An escaped character is stepped over in one go, so an escaped "]" does not end the
            // class. Skipping the whole class also keeps its brackets, as in [^;()], out of the
            // depth count.
            while (j < motif.size() && motif[j] != ']')
                j += motif[j] == '\\' ? 2 : 1;
            i = j;
            coupe();
            continue;
        }
        if (c == '\\' && i + 1 < motif.size()) {
            const char e = motif[++i];
            // An escaped sign stands for itself and can extend the run, as the bracket does in
            // "LISSAGE(". An escaped letter such as \s or \A is a class or an anchor and breaks
            // it.
            const bool signe = static_cast<unsigned char>(e) < 0x80 && !alphanumerique(e);
            const bool quantifie = i + 1 < motif.size() && quantifieur(motif[i + 1]);
            if (profondeur == 0 && signe && !quantifie) {
                courant += e;
            } else {
                coupe();
            }
            continue;
        }
        if (c == '(') {
            ++profondeur;
            coupe();
            continue;
        }
        if (c == ')') {
            --profondeur;
            coupe();
            continue;
        }
        // With alternatives at the top level no run is sure to be in every match. The empty clue
        // makes Contient answer true, so the rule is always tried.
        if (c == '|' && profondeur == 0) return {};
        const bool simple = alphanumerique(c) || c == ';' || c == '_' || c == ',';
        if (profondeur == 0 && simple && !(i + 1 < motif.size() && quantifieur(motif[i + 1]))) {
            // Stored in capitals because Contient folds only the text, not the clue.
            courant += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        } else {
            coupe();
        }
    }
    coupe();
    return meilleur;
}

// A rule whose pattern is compiled the first time a text may match it.
class TRegleCompilee {
public:
    // Members are initialised in the order of their declaration, not of this list. Indice must
    // stay declared before FMotif, because it reads the pattern that FMotif then moves away. The
    // "::" is needed since the member hides the function of the same name.
    TRegleCompilee(std::string motif, std::string modele, bool avecDefaut)
        : Modele(std::move(modele)), AvecDefaut(avecDefaut), Indice(::Indice(motif)), FMotif(std::move(motif)) {}
    const TExpressionFormule& Expression() const {
        // The rule tables are static and may be used by several threads: the first one compiles
        // the pattern while the others wait. If compiling throws, the flag stays unset and the
        // next use tries again.
        std::call_once(FCompilee, [&] { FExpression = std::make_unique<TExpressionFormule>(FMotif); });
        return *FExpression;
    }
    const std::string Modele;
    const bool AvecDefaut;
    // What every match holds (see Indice).
    const std::string Indice;

private:
    const std::string FMotif;
    mutable std::once_flag FCompilee;
    mutable std::unique_ptr<TExpressionFormule> FExpression;
};

// A deque is used because a once_flag can be neither copied nor moved: emplace_back builds each
// rule in place and never relocates it. For a special call the template is put between two "¤"
// marks, with $1 outside them, so that Reecrit can find the call again: LISSAGE(U;10) gives
// ¤U_hugy4882_10_X7496X_Fct_lissage¤.
std::deque<TRegleCompilee> Compile(const std::vector<TRegle>& regles, bool mots) {
    std::deque<TRegleCompilee> r;
    for (const auto& g : regles)
        r.emplace_back(mots ? AvecMots(g.motif) : g.motif, g.appel ? "$1\xC2\xA4" + g.modele + "\xC2\xA4" : g.modele,
                       g.modele.find("%d") != std::string::npos);
    return r;
}

// Whether the text holds the capitals of the clue, letter case ignored for the letters a to z.
bool Contient(const std::string& texte, const std::string& indice) {
    const size_t n = indice.size();
    if (n == 0) return true;
    if (texte.size() < n) return false;
    const char premier = indice[0];
    auto maj = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (size_t i = 0; i + n <= texte.size(); ++i) {
        if (maj(texte[i]) != premier) continue;
        size_t k = 1;
        while (k < n && maj(texte[i + k]) == indice[k])
            ++k;
        if (k == n) return true;
    }
    return false;
}

// Whether a pattern matching the text letter case ignored can only match letters a to z with letters
// a to z: the matcher also takes the long s (U+017F) for "s" and the Kelvin sign (U+212A) for "k".
bool LettresSimples(const std::string& texte) {
    return texte.find("\xC5\xBF") == std::string::npos && texte.find("\xE2\x84\xAA") == std::string::npos;
}

std::string RemplaceTout(std::string s, const std::string& de, const std::string& vers) {
    // An empty search text would be found at every position and the loop would never end.
    if (de.empty()) return s;
    for (size_t p = 0; (p = s.find(de, p)) != std::string::npos; p += vers.size())
        s.replace(p, de.size(), vers);
    return s;
}

// The text searched for must not be empty, or the search would not advance. What lies outside the
// matches keeps its original case.
std::string RemplaceToutSansCasse(const std::string& s, const std::string& de, const std::string& vers) {
    auto maj = [](std::string t) {
        for (char& c : t)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return t;
    };
    // Folding changes single bytes and never the length, so a position found in the folded copy is
    // valid in the original.
    const std::string ms = maj(s), md = maj(de);
    std::string r;
    size_t p = 0;
    for (size_t q; (q = ms.find(md, p)) != std::string::npos; p = q + de.size()) {
        r.append(s, p, q - p);
        r += vers;
    }
    r.append(s, p, std::string::npos);
    return r;
}

const std::string kSymbole = "\xC2\xA4"; // "¤"

} // namespace

// Returns a reference, so callers change the setting by assigning to it. Tokens remembered for
// another count are then no longer used.
int& NbPointDefaut() {
    static int n = 1000;
    return n;
}

void VerifieLongueurFormule(const std::string& formule) {
    size_t n = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes (binary 10xxxxxx) are skipped, so "é"
    // counts once. Exactly 4096 characters are still accepted.
    for (char c : formule)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    if (n > kLongueurFormuleMax) LeveErreurNiveau1(i18n::_("Erreur dans la formule"));
}

namespace {

// The angle directives a formula holds.
struct TDirectives {
    bool degres = false;
    bool radians = false;
    // Sets the library-wide angle mode as the directives do.
    void Applique() const {
        // With both directives present, radians win because they are applied last. With neither,
        // the mode stays as it was.
        if (degres) parser_etat::ModeRadian() = false;
        if (radians) parser_etat::ModeRadian() = true;
    }
};

// ReecritFormule with the default point count given; the directives found are also returned.
std::string Reecrit(const std::string& formule, int nbPoints, TDirectives& directives) {
    // Checked before anything else, so that the patterns only run on text of bounded length.
    VerifieLongueurFormule(formule);
    std::string f = formule;
    // Only the letters a to z are raised; accented letters keep their bytes. A comma becomes a
    // decimal point (2,5 gives 2.5), which is why arguments are separated by ";".
    for (char& c : f) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (c == ',')
            c = '.';
    }

    // The rules only copy parts of the text and add plain characters: what holds of the text here
    // holds at every rule. A rule whose clue the text lacks cannot match: it is passed over.
    const bool indices = LettresSimples(f);
    // Looks at the text as it stands when called, not as it was at the start. This matters because
    // one rule can create what a later one needs: TRIERX(U) holds no "TRIER(" until the default
    // rule has made it trier(U;0;x).
    auto peut = [&](const std::string& indice) { return !indices || Contient(f, indice); };

    static const TExpressionFormule degre(R"((?i)(?m)^\.degr[eé]$)");
    static const TExpressionFormule radian(R"((?i)(?m)^\.radian$)");
    // This search always runs: it refuses a text that is not UTF-8.
    directives.degres = degre.Trouve(f);
    directives.radians = peut(".RADIAN") && radian.Trouve(f);
    directives.Applique();
    if (directives.degres) f = degre.Remplace(f, "");
    if (directives.radians) f = radian.Remplace(f, "");

    static const std::deque<TRegleCompilee> defauts = Compile(ListeDefauts(), false);
    const std::string nb = std::to_string(nbPoints);
    // The count is put into the template here and not when the table is built, because the table
    // is static and outlives a change of the setting.
    for (const auto& r : defauts)
        if (peut(r.Indice))
            f = r.Expression().Remplace(f, r.AvecDefaut ? RemplaceTout(r.Modele, "%d", nb) : r.Modele);

    // Must follow the default arguments: LISSAGE(U) matches nothing here until it has become
    // lissage(U;10).
    static const std::deque<TRegleCompilee> syntaxe = Compile(ListeSyntaxe(), true);
    for (const auto& r : syntaxe)
        if (peut(r.Indice)) f = r.Expression().Remplace(f, r.Modele);

    // Special calls become single name tokens; signs inside them are spelt out.
    while (true) {
        size_t a = f.find(kSymbole);
        if (a == std::string::npos) break;
        size_t b = f.find(kSymbole, a + kSymbole.size());
        if (b == std::string::npos) break;
        // Includes both marks. All identical calls are replaced in one pass, and each pass removes
        // at least one pair of marks, so the loop ends. For PBAS(U;-3) the token becomes
        // U_hugy4882__lrnuf_Moins_3_X7496X_Fct_pBas.
        const std::string pris = f.substr(a, b + kSymbole.size() - a);
        std::string jeton = pris.substr(kSymbole.size(), pris.size() - 2 * kSymbole.size());
        jeton = RemplaceTout(jeton, "-", "_lrnuf_Moins_");
        jeton = RemplaceTout(jeton, "+", "_lrnuf_Plus_");
        f = RemplaceTout(f, pris, jeton);
    }
    return f;
}

std::vector<std::string> Jetons(const std::string& formule, int nbPoints, TDirectives& directives) {
    std::string t = DecoupeFormule(Reecrit(formule, nbPoints, directives));
    // The carriage return separates tokens, so A DIV B yields the three tokens A, _¤_DIV_¤_ and B.
    // The blanks on both sides are required and are consumed. These markers also use "¤", so they
    // may only be added once Reecrit has dealt with the marks of the special calls.
    t = RemplaceToutSansCasse(t, " DIV ", "\r_\xC2\xA4_DIV_\xC2\xA4_\r");
    t = RemplaceToutSansCasse(t, " MOD ", "\r_\xC2\xA4_MOD_\xC2\xA4_\r");
    std::vector<std::string> jetons;
    size_t p = 0;
    for (size_t q; (q = t.find('\r', p)) != std::string::npos; p = q + 1)
        jetons.push_back(t.substr(p, q - p));
    jetons.push_back(t.substr(p));
    // An empty text gives no token at all, rather than a single empty one.
    if (jetons.size() == 1 && jetons[0].empty()) jetons.clear();
    return jetons;
}

// The tokens of the texts cut lately, for the default point count they were cut with: the tokens
// depend on nothing else, and the directives found are applied again at each use.
class TJetonsConnus {
public:
    // Text cut for another point count is a miss, and the outputs are then left untouched. On a
    // hit the tokens are copied under the lock, so the caller may alter its list without touching
    // the stored one.
    bool Cherche(const std::string& formule, int nbPoints, std::vector<std::string>& jetons,
                 TDirectives& directives) {
        std::lock_guard<std::mutex> verrou(FVerrou);
        const auto it = FEntrees.find(formule);
        if (it == FEntrees.end() || it->second.nbPoints != nbPoints) return false;
        jetons = it->second.jetons;
        directives = it->second.directives;
        return true;
    }
    void Note(const std::string& formule, int nbPoints, const std::vector<std::string>& jetons,
              const TDirectives& directives) {
        std::lock_guard<std::mutex> verrou(FVerrou);
        // Bounded: past the bound the texts noted so far are forgotten at once.
        if (FEntrees.size() >= kEntreesMax) FEntrees.clear();
        // Overwrites an entry held for the same text with another point count; there is at most
        // one entry for each text.
        FEntrees.insert_or_assign(formule, TEntree{nbPoints, directives, jetons});
    }

private:
    static constexpr size_t kEntreesMax = 256;
    struct TEntree {
        int nbPoints;
        TDirectives directives;
        std::vector<std::string> jetons;
    };
    std::mutex FVerrou;
    std::unordered_map<std::string, TEntree> FEntrees;
};

} // namespace

// Does not use the remembered tokens: each call runs the rules again and sets the angle mode if
// the formula holds a directive.
std::string ReecritFormule(const std::string& formule) {
    TDirectives directives;
    return Reecrit(formule, NbPointDefaut(), directives);
}

std::vector<std::string> JetonsFormule(const std::string& formule) {
    static TJetonsConnus connus;
    // Read once, so that the lookup, the rewriting and the stored entry agree on the same count.
    const int nbPoints = NbPointDefaut();
    std::vector<std::string> jetons;
    TDirectives directives;
    if (connus.Cherche(formule, nbPoints, jetons, directives)) {
        // Reecrit, which sets the angle mode, does not run on this path. Without this call a
        // remembered formula would be evaluated in whatever mode another formula had left.
        directives.Applique();
        return jetons;
    }
    // Done outside the lock. If it throws, nothing is stored, and the same formula goes through
    // the full rewriting again next time.
    jetons = Jetons(formule, nbPoints, directives);
    connus.Note(formule, nbPoints, jetons, directives);
    return jetons;
}

std::string PrepareFormule(const std::string& formule, const TLieurJetons& lieur) {
    std::vector<std::string> jetons = JetonsFormule(formule);
    // The binder works on this call's own copy and may change, add or remove tokens; an empty
    // binder is skipped.
    if (lieur) lieur(jetons);
    std::string r;
    for (const auto& j : jetons)
        r += j;
    // Done after the join, so that blanks brought in by the binder are converted too.
    return RemplaceTout(r, " ", "\xC3\xBF"); // "ÿ"
}
