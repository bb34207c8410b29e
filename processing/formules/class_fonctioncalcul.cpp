/*
 * Evaluates a formula in X with named coefficients, at one abscissa or over an array, with
 * derivatives if asked. The text goes from the formula as entered to its X form, then to the
 * upper-case form given to FParser; a setter that changes something redoes these forms and clears
 * FValide. The next conversion or fast access then compiles, which registers the coefficients and
 * keeps the addresses of their cells. Array conversions use FCompilee, a second stage built on
 * demand from FParser. A fast index is a position in FListeVariables.
 */
#include "processing/formules/class_fonctioncalcul.h"

#include "core/base/langue/i18n.h"
#include "processing/formules/decoupeformule.h"
#include "processing/formules/diagnosticformule.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/texte/general.h"
#include "processing/formules/prepareformule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Changes a to z alone, so the bytes of accented and Greek letters stay as they are and the length
// is kept, which RemplaceSansCasse relies on.
std::string MajusculesAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool EgalSansCasse(const std::string& a, const std::string& b) {
    return MajusculesAscii(a) == MajusculesAscii(b);
}

std::string RemplaceSansCasse(const std::string& s, const std::string& de, const std::string& vers) {
    if (de.empty()) return s;
    const std::string ms = MajusculesAscii(s), md = MajusculesAscii(de);
    std::string r;
    size_t p = 0;
    // Positions found in the upper-case copy are used on the original text. The search resumes
    // after the match in the source, so inserted text is not replaced again.
    for (size_t q; (q = ms.find(md, p)) != std::string::npos; p = q + de.size()) {
        r.append(s, p, q - p);
        r += vers;
    }
    r.append(s, p, std::string::npos);
    return r;
}

bool Contient(const std::vector<std::string>& jetons, const std::string& j) {
    return std::find(jetons.begin(), jetons.end(), j) != jetons.end();
}

// Whole-token replacement, ignoring case.
void RemplaceJeton(std::vector<std::string>& jetons, const std::string& de, const std::string& vers) {
    for (auto& j : jetons)
        if (EgalSansCasse(j, de)) j = vers;
}

std::string Joint(const std::vector<std::string>& jetons) {
    std::string r;
    for (const auto& j : jetons)
        r += j;
    return r;
}

// A comma counts as a decimal point: "1,5" is a number. The character test keeps out "inf" and
// "nan", which from_chars would read, and the whole token must be consumed, so "1e" is not a
// number.
bool EstNombre(const std::string& j) {
    if (j.empty() || j.find_first_not_of("0123456789eE-.,") != std::string::npos) return false;
    std::string t = j;
    std::replace(t.begin(), t.end(), ',', '.');
    double v;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// X and PI are in the list, so neither is taken for a coefficient.
bool EstReserve(const std::string& j) {
    static const char* const reserves[] = {
        ";",      "PI",     "LOGN",    "PUISSANCE", "MIN",     "MAX",  "RANDOM", "SGN",  "SIGNE", "INT",
        "FRAC",   "ABS",    "SQRT",    "SQR",       "LOG2",    "LOG",  "LN",     "EXP",  "ARG",   "ARCCOS",
        "ARCSIN", "ARCTAN", "ARCCOSH", "ARCSINH",   "ARCTANH", "COSH", "SINH",   "TANH", "COS",   "SIN",
        "TAN",    "MOD",    "FACT",    "DIV",       "RAD",     "DEG",  "MODULE", "GAIN", "^",     "_",
        "+",      "-",      "*",       "/",         "}",       "{",    ")",      "(",    "X"};
    const std::string m = MajusculesAscii(j);
    return std::any_of(std::begin(reserves), std::end(reserves), [&](const char* r) { return m == r; });
}

// Must give a name the spelling it has in the text Compile hands to the parser: upper case, Greek
// letters coded, "_" for a space.
std::string NomCoefficient(const std::string& nom) {
    std::string n = CodeLettresGrecques(MajusculesAscii(nom));
    std::replace(n.begin(), n.end(), ' ', '_');
    return n;
}

} // namespace

TVariable::TVariable(const std::string& aNom, double aValeur) : Nom(aNom), Valeur(aValeur) {
    std::replace(Nom.begin(), Nom.end(), ' ', '_');
    Nom = MajusculesAscii(Nom);
}

bool TClass_FonctionCalcul::ModeRadian() {
    return parser_etat::ModeRadian();
}
void TClass_FonctionCalcul::SetModeRadian(bool radian) {
    parser_etat::ModeRadian() = radian;
}

// With abscissa "t", "2*t+1" gives "2*X+1". The dotted forms, abscissa.ordinate and ordinate.x,
// are joined with "_" before the split into tokens, so that the last step can replace them as one
// token.
std::string TClass_FonctionCalcul::ConversionNomReelenX(const std::string& formule,
                                                        const std::string& nomDesX,
                                                        const std::string& nomDesY) {
    std::string f = formule;
    if (!nomDesX.empty() && !nomDesY.empty())
        f = RemplaceSansCasse(f, nomDesX + "." + nomDesY, nomDesY + "_x");
    if (!nomDesY.empty()) f = RemplaceSansCasse(f, nomDesY + ".x", nomDesY + "_x");
    std::vector<std::string> jetons = DecoupeFormuleListe(f);
    if (!nomDesX.empty()) {
        // A formula using both the abscissa's name and x keeps them apart, since replacing the
        // name would merge two different quantities. The name then counts as a coefficient.
        const bool lesDeux = Contient(jetons, nomDesX) && (Contient(jetons, "x") || Contient(jetons, "X"));
        if (!lesDeux) RemplaceJeton(jetons, nomDesX, "X");
    }
    if (!nomDesY.empty()) RemplaceJeton(jetons, nomDesY + "_x", "X");
    return Joint(jetons);
}

std::string TClass_FonctionCalcul::ConversionXenNomReel(const std::string& formule,
                                                        const std::string& nomDesX) {
    std::vector<std::string> jetons = DecoupeFormuleListe(formule);
    if (!nomDesX.empty()) {
        // The same guard in the other direction: an X standing beside the abscissa's own name must
        // not turn into that name.
        const bool lesDeux = Contient(jetons, nomDesX) && (Contient(jetons, "x") || Contient(jetons, "X"));
        if (!lesDeux) RemplaceJeton(jetons, "X", nomDesX);
    }
    return Joint(jetons);
}

// The form in the abscissa's name is derived from the X form, not from the entered text, so it
// must be computed second. Clearing FValide makes the next evaluation compile again.
void TClass_FonctionCalcul::MiseAJour() {
    FFormuleEnX = ConversionNomReelenX(FFormuleOrigine, FNomDesX, FNomDesY);
    FFormuleEnNomDeX = ConversionXenNomReel(FFormuleEnX, FNomDesX);
    std::string p = MajusculesAscii(FFormuleEnX);
    p.erase(std::remove(p.begin(), p.end(), '\r'), p.end());
    std::replace(p.begin(), p.end(), ' ', '_');
    FFormuleParser = p;
    FValide = false;
}

void TClass_FonctionCalcul::SetFormule(const std::string& formule) {
    if (formule == FFormuleOrigine) return;
    FFormuleOrigine = formule;
    MiseAJour();
}
void TClass_FonctionCalcul::SetNomDesX(const std::string& nom) {
    if (nom == FNomDesX) return;
    FNomDesX = nom;
    MiseAJour();
}
void TClass_FonctionCalcul::SetNomDesY(const std::string& nom) {
    if (nom == FNomDesY) return;
    FNomDesY = nom;
    MiseAJour();
}

// Cell addresses are stored in the order of FListeVariables, which makes a fast index equal to a
// list position. FValide is set last: after an exception it stays false and the next conversion
// tries again.
void TClass_FonctionCalcul::Compile() {
    FListeVariableRapide.clear();
    for (const auto& v : FListeVariables)
        FListeVariableRapide.push_back(FParser.SetVariable(v.Nom, v.Valeur));
    VerifieLongueurFormule(FFormuleParser);
    // FCompilee still reflects the previous expression; the next array conversion rebuilds it.
    FCompileeAJour = false;
    try {
        FParser.SetExpression(CodeLettresGrecques(FFormuleParser));
    } catch (const EArretUtilisateur&) {
        throw;
    } catch (...) {
        // The diagnosis reads the entered formula, where the abscissa still has its own name,
        // hence the test on FNomDesX beside X and PI.
        RelanceAvecDiagnostic(DiagnostiqueFormule(FFormuleOrigine, [this](const std::string& nom) {
            const std::string m = MajusculesAscii(nom);
            return m == "X" || m == "PI" || EgalSansCasse(nom, FNomDesX) || Cherche(NomCoefficient(nom)) >= 0;
        }));
    }
    FValide = true;
}

// Works on a local parser, so the object's compiled state and coefficients are left alone.
void TClass_FonctionCalcul::VerifieFormule() const {
    // Every name of the formula stands for a coefficient here: only its form is checked.
    TMonParser p;
    for (const auto& j : DecoupeFormuleListe(FFormuleEnX)) {
        if (EstReserve(j) || EstNombre(j)) continue;
        try {
            p.SetVariable(NomCoefficient(j), 0.0);
        } catch (const EBadName&) {
            // Left unknown: the expression fails on it below.
        }
    }
    try {
        VerifieLongueurFormule(FFormuleParser);
        p.SetExpression(CodeLettresGrecques(FFormuleParser));
        // Raised inside the try so that an error the parser merely flags gets the same diagnosis
        // as one it throws.
        if (p.ParserError()) LeveErreurNiveau1(i18n::_("Erreur dans la formule"));
    } catch (const EArretUtilisateur&) {
        throw;
    } catch (...) {
        RelanceAvecDiagnostic(DiagnostiqueFormule(FFormuleOrigine, nullptr));
    }
}

double TClass_FonctionCalcul::Convertir(double x) {
    if (!FValide) Compile();
    FParser.X = x;
    double r;
    return FParser.Evaluer(r) ? r : std::numeric_limits<double>::quiet_NaN();
}

void TClass_FonctionCalcul::ConvertirTableau(const double* x, double* y, size_t n) {
    if (!FValide) Compile();
    if (!FCompileeAJour) {
        FCompilee = TFormuleCompilee(FParser, {&FParser.X});
        FCompileeAJour = true;
    }
    FCompilee.Evaluer(x, y, n);
}

bool TClass_FonctionCalcul::ConvertirTableauDerivees(const double* x, double* y, size_t n,
                                                     const std::vector<int>& index, double* const* dy) {
    if (!FValide) Compile();
    if (!FCompileeAJour) {
        FCompilee = TFormuleCompilee(FParser, {&FParser.X});
        FCompileeAJour = true;
    }
    // Both refusals come before the evaluation, so y and dy are not written when false is
    // returned. With index {2, 0}, dy[0] receives the derivative for the third coefficient and
    // dy[1] the one for the first.
    if (!FCompilee.Derivable()) return false;
    std::vector<const double*> cellules;
    for (int i : index) {
        if (i < 0 || static_cast<size_t>(i) >= FListeVariableRapide.size()) return false;
        cellules.push_back(FListeVariableRapide[static_cast<size_t>(i)]);
    }
    const double* entrees[] = {x};
    FCompilee.EvaluerDerivees(entrees, y, n, cellules, dy);
    return true;
}

// Expects a name already passed through NomCoefficient; returns -1 when it is absent.
int TClass_FonctionCalcul::Cherche(const std::string& nomCode) const {
    for (size_t i = 0; i < FListeVariables.size(); ++i)
        if (EgalSansCasse(FListeVariables[i].Nom, nomCode)) return static_cast<int>(i);
    return -1;
}

// Reads the list, not the parser's cell, so a value set by AffecteVariableRapide does not show
// here. An unknown name gives NaN.
double TClass_FonctionCalcul::ValeurVariable(const std::string& nom) const {
    const int i = Cherche(NomCoefficient(nom));
    return i < 0 ? std::numeric_limits<double>::quiet_NaN() : FListeVariables[static_cast<size_t>(i)].Valeur;
}

void TClass_FonctionCalcul::AffecteVariable(const std::string& nom, double valeur) {
    const std::string n = NomCoefficient(nom);
    const int i = Cherche(n);
    if (i < 0) {
        // Appending keeps the fast indexes already handed out valid; the new coefficient gets its
        // cell at the next Compile.
        FListeVariables.emplace_back(n, valeur);
        FValide = false;
        return;
    }
    TVariable& v = FListeVariables[static_cast<size_t>(i)];
    // A NaN on either side is never "equal": the new value is stored.
    if (v.Valeur == valeur) return;
    v.Valeur = valeur;
    FValide = false;
}

double TClass_FonctionCalcul::ValeurVariableRapide(int index) {
    if (!FValide) Compile();
    if (index < 0 || static_cast<size_t>(index) >= FListeVariableRapide.size())
        throw std::out_of_range(i18n::_("Indice de liste hors limites"));
    return *FListeVariableRapide[static_cast<size_t>(index)];
}

// Writes straight into the parser's cell, so nothing is recompiled. The list is not updated: the
// next Compile registers the list's value again.
void TClass_FonctionCalcul::AffecteVariableRapide(int index, double valeur) {
    if (!FValide) Compile();
    if (index < 0 || static_cast<size_t>(index) >= FListeVariableRapide.size())
        throw std::out_of_range(i18n::_("Indice de liste hors limites"));
    *FListeVariableRapide[static_cast<size_t>(index)] = valeur;
}

// Names are separated by a carriage return, in order of appearance and with repeats: "a*X+b*a"
// gives a, b, a.
std::string TClass_FonctionCalcul::FournirVariable() const {
    std::string r;
    for (const auto& j : DecoupeFormuleListe(FFormuleEnX)) {
        if (EstReserve(j) || EstNombre(j)) continue;
        if (!r.empty()) r += '\r';
        r += j;
    }
    return r;
}

// Names are collected from the X form, where the abscissa is already X and so left unmarked, then
// marked in the form asked for. With abscissa "t", "a*t" gives "#a#*t".
std::string TClass_FonctionCalcul::FournirFormuleEtVariableMarque(bool enNomDeX) const {
    std::vector<std::string> variables;
    for (const auto& j : DecoupeFormuleListe(FFormuleEnX))
        if (!EstReserve(j) && !EstNombre(j)) variables.push_back(j);
    std::string r;
    for (const auto& j : DecoupeFormuleListe(enNomDeX ? FFormuleEnNomDeX : FFormuleEnX))
        r += Contient(variables, j) ? "#" + j + "#" : j;
    return r;
}
