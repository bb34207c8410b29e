/*
 * Turns formula text into a flat list of arithmetic operations on double cells, then computes a
 * value by running that list. SetExpression converts and normalises the text; a one-shot compiler
 * splits it recursively into forms (number, variable, operator, function), and the resulting
 * operations are sorted so that operands come before their users. Operations hold pointers to
 * cells, so changing a variable's value needs no new compilation, while removing a variable or
 * function must first drop the compiled list. Evaluation reports failure through the
 * floating-point status flags plus a per-thread error flag. The angle mode, the current point and
 * the random generator are shared by the parsers of the process, and function tables are shared
 * between parsers until one of them modifies its own.
 */
#include "processing/formules/parser.h"

#include "core/base/texte/pagecode.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string_view>
#include <thread>
#include <unordered_map>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

using i18n::_;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegVersRad = 0.017453292519943295769;
constexpr double kRadVersDeg = 57.295779513082320877;
constexpr double kPi = 3.141592653589793;
// Levels count operations from the root, which is level 1. A chain of additions nests to the
// right, one level per plus sign, so 21 terms fit and a 22nd is refused by Construit.
constexpr int kNiveauMax = 20;
constexpr int kOperationsParNiveauMax = 50;
// Bounds on the analysis of one text, so that no expression can exhaust the stack or the time.
constexpr int kProfondeurAnalyseMax = 200;
constexpr long kTravailAnalyseMax = 200'000;

// Library-wide state (read through parser_etat outside this unit).
bool gModeRadian = true;
int64_t gPointCourant = 0;
int64_t gNbPointCourant = 0;
// Per thread: a long compiled evaluation shares its rows among threads.
thread_local bool gErreurCalcul = false;

// The markers are searched for in text already put in capitals, so they must hold no lower-case
// letter, and no blank since Compiler refuses those. The 0xA4 byte is not accepted by
// EstCaractereS1, so a name checked by NomVariableValide cannot contain a marker.
const std::string kMarqueurDiv = "_\xA4_DIV_\xA4_";
const std::string kMarqueurMod = "_\xA4_MOD_\xA4_";

std::mt19937_64& Generateur() {
    static std::mt19937_64 g(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return g;
}

// Floating-point failures are detected through the status flags (the traps stay masked).
#if defined(__SSE2__)
constexpr unsigned kDrapeauxErreur = 0x01 /*invalid*/ | 0x04 /*divide by zero*/ | 0x08 /*overflow*/;
// The status bits are sticky: once raised they stay set until cleared, so one test after a whole
// run of operations is enough. They belong to the current thread.
inline bool DrapeauxLeves() {
    return (_mm_getcsr() & kDrapeauxErreur) != 0;
}
inline void EffaceDrapeaux() {
    // Clears the six status bits and leaves the trap masks and rounding mode of the same register
    // as they were.
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
}
#else
inline bool DrapeauxLeves() {
    return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
}
inline void EffaceDrapeaux() {
    std::feclearexcept(FE_ALL_EXCEPT);
}
#endif

// Only a to z change. Bytes above 0x7F stay as they are, so accented letters in names remain
// case-sensitive, whatever the locale.
std::string MajusculesAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Counts tabs, line ends and the other control characters as blanks too. The cast matters where
// char is signed: without it, bytes from 0x80 up would be negative and pass for blanks.
bool EstBlanc(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Variable-name characters (system code page): first character, then the following ones.
bool EstCaractereS1(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
    case '_':
    case '[':
    case ']':
    case '{':
    case '}':
    case 0xA5:
    case 0xA9:
    case 0xAB:
    case 0xAC:
    case 0xAE:
    case 0xB1:
    case 0xB5:
    case 0xB6:
    case 0xBB:
    case 0xBF:
    case 0xCE:
    case 0xCF:
    case 0xDB:
    case 0xDF:
    case 0xE0:
    case 0xEE:
    case 0xFF:
        return true;
    default:
        break;
    }
    return (c >= 0xC0 && c <= 0xC3) || (c >= 0xC7 && c <= 0xCB) || (c >= 0xD2 && c <= 0xD9) ||
           (c >= 0xE2 && c <= 0xE5) || (c >= 0xE7 && c <= 0xEC) || (c >= 0xF0 && c <= 0xF4) ||
           (c >= 0xF8 && c <= 0xFB);
}
bool EstCaractereS2(unsigned char c) {
    return EstCaractereS1(c) || (c >= '0' && c <= '9');
}

// Digits are refused in first position only. Operators, round brackets and the semicolon are
// refused everywhere, as the compiler splits the text on them.
bool NomVariableValide(const std::string& nom) {
    if (nom.empty() || !EstCaractereS1(static_cast<unsigned char>(nom[0]))) return false;
    return std::all_of(nom.begin() + 1, nom.end(),
                       [](char c) { return EstCaractereS2(static_cast<unsigned char>(c)); });
}

bool NomFonctionValide(const std::string& nom) {
    auto lettre = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (nom.empty() || !lettre(nom[0])) return false;
    return std::all_of(nom.begin() + 1, nom.end(),
                       [&](char c) { return lettre(c) || (c >= '0' && c <= '9'); });
}

// Counts without looking at order, so ")(" gives 0. Bracket order is settled later, by the
// matching positions that TCompilateur records.
int Balance(std::string_view s) {
    int b = 0;
    for (char c : s) {
        if (c == '(')
            ++b;
        else if (c == ')')
            --b;
    }
    return b;
}

// "(" inner ")" where the first bracket closes at the end.

// A number of the expression language: "PI", "-PI", or a decimal number with an optional exponent.
bool LitNombre(std::string_view s, bool pointDecimal, double& valeur) {
    // Compared in capitals because Compiler raises the case first. The number form is tried before
    // the variable form, so a variable called PI would not be read.
    if (s == "PI") {
        valeur = kPi;
        return true;
    }
    if (s == "-PI") {
        valeur = -kPi;
        return true;
    }
    if (s.empty() || s[0] == 'E') return false;
    const char sep = pointDecimal ? '.' : PiroxSeparateurDecimal();
    size_t i = 0;
    bool negatif = false;
    if (s[i] == '+' || s[i] == '-') {
        negatif = s[i] == '-';
        ++i;
    }
    // The number is rewritten with '.' and 'e' because from_chars knows no local separator and
    // accepts no leading plus. The sign is kept aside and applied at the end.
    std::string texte;
    size_t chiffres = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        texte += s[i++];
        ++chiffres;
    }
    if (i < s.size() && s[i] == sep) {
        texte += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            texte += s[i++];
            ++chiffres;
        }
    }
    // At least one digit is required on either side of the separator: ".5" and "5." pass, a lone
    // separator or sign does not.
    if (chiffres == 0) return false;
    if (i < s.size() && s[i] == 'E') {
        texte += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) texte += s[i++];
        size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            texte += s[i++];
            ++exp;
        }
        // An exponent without digits is refused. This lets the operator search get past the plus
        // of "1E+5+X": its left part "1E" is no number, so the next plus is tried.
        if (exp == 0) return false;
    }
    if (i != s.size()) return false;
    double v = 0;
    auto r = std::from_chars(texte.data(), texte.data() + texte.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the double range: an infinity or a zero, as the conversion of the run time gives it.
        bool petit = texte.find("e-") != std::string::npos;
        v = petit ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc() || r.ptr != texte.data() + texte.size()) {
        return false;
    }
    valeur = negatif ? -v : v;
    return true;
}

// ---- operation procedures ----
void ProcRien(TOperation*) {}
void ProcMoins(TOperation* o) {
    *o->Dest = -*o->Arg1;
}
void ProcSomme(TOperation* o) {
    *o->Dest = *o->Arg1 + *o->Arg2;
}
void ProcDifference(TOperation* o) {
    *o->Dest = *o->Arg1 - *o->Arg2;
}
void ProcProduit(TOperation* o) {
    *o->Dest = *o->Arg1 * *o->Arg2;
}
void ProcQuotient(TOperation* o) {
    *o->Dest = *o->Arg1 / *o->Arg2;
}

// The comparison is written negated so that NaN fails it as well. The limit lies just below 2^63
// (about 9.223e18), so the cast cannot overflow. The fraction is dropped towards zero.
bool VersEntier64(double x, int64_t& n) {
    if (!(std::fabs(x) < 9.2e18)) return false;
    n = static_cast<int64_t>(x);
    return true;
}
// Both operands lose their fraction before the division: 7.9 by 2.9 is computed as 7 / 2 = 3. A
// divisor strictly between -1 and 1 therefore becomes zero and is an error.
void ProcDiv(TOperation* o) {
    int64_t a, b;
    if (!VersEntier64(*o->Arg1, a) || !VersEntier64(*o->Arg2, b) || b == 0 ||
        (a == std::numeric_limits<int64_t>::min() && b == -1)) {
        // Integer work raises no floating-point flag and neither does storing a quiet NaN, so the
        // failure has to be recorded here for Evaluer to see it.
        gErreurCalcul = true;
        *o->Dest = kNaN;
        return;
    }
    *o->Dest = static_cast<double>(a / b);
}
// Works on truncated operands, as ProcDiv does. The remainder takes the sign of the dividend: -7
// modulo 3 gives -1.
void ProcMod(TOperation* o) {
    int64_t a, b;
    if (!VersEntier64(*o->Arg1, a) || !VersEntier64(*o->Arg2, b) || b == 0) {
        gErreurCalcul = true;
        *o->Dest = kNaN;
        return;
    }
    *o->Dest = b == -1 ? 0.0 : static_cast<double>(a % b);
}
// Multiplies together the successive squares picked by the bits of the exponent: for 3^5 (binary
// 101), 3 * 81 = 243. A negative exponent takes the reciprocal at the end, so 2^-3 is 1 / 8.
void ProcPuissanceEntiere(TOperation* o) {
    double base = *o->Arg1;
    double e = std::trunc(*o->Arg2);
    // Larger exponents go to pow, which keeps the loop below to at most 31 rounds.
    if (std::fabs(e) > 2147483647.0) {
        *o->Dest = std::pow(base, e);
        return;
    }
    long long n = static_cast<long long>(e);
    bool negatif = n < 0;
    unsigned long long k = static_cast<unsigned long long>(negatif ? -n : n);
    double r = 1.0;
    while (k) {
        if (k & 1u) r *= base;
        base *= base;
        k >>= 1;
    }
    *o->Dest = negatif ? 1.0 / r : r;
}
void ProcPuissanceReelle(TOperation* o) {
    *o->Dest = std::pow(*o->Arg1, *o->Arg2);
}
void ProcCarre(TOperation* o) {
    *o->Dest = *o->Arg1 * *o->Arg1;
}
void ProcCube(TOperation* o) {
    *o->Dest = *o->Arg1 * (*o->Arg1 * *o->Arg1);
}
void ProcQuatrieme(TOperation* o) {
    double c = *o->Arg1 * *o->Arg1;
    *o->Dest = c * c;
}

// Returns null for the function tokens, whose procedure comes from the function tables. Construit
// must therefore pick those before calling this.
TMathProcedure ProcedureDuToken(TToken t) {
    switch (t) {
    case TToken::variab:
    case TToken::constant:
        return ProcRien;
    case TToken::minus:
        return ProcMoins;
    case TToken::sum:
        return ProcSomme;
    case TToken::diff:
        return ProcDifference;
    case TToken::prod:
        return ProcProduit;
    case TToken::divis:
        return ProcQuotient;
    case TToken::modulo:
        return ProcMod;
    case TToken::IntDiv:
        return ProcDiv;
    case TToken::integerpower:
        return ProcPuissanceEntiere;
    case TToken::realpower:
        return ProcPuissanceReelle;
    case TToken::square:
        return ProcCarre;
    case TToken::third:
        return ProcCube;
    case TToken::fourth:
        return ProcQuatrieme;
    default:
        return nullptr;
    }
}

// ---- built-in functions ----
#define UN(nom, expr)                                                                                        \
    void nom(TOperation* o) {                                                                                \
        const double x = *o->Arg1;                                                                           \
        *o->Dest = (expr);                                                                                   \
    }
// UN and DEUX generate procedures with the TMathProcedure signature. The operands are copied into
// locals first, so the expression can use each of them several times.
#define DEUX(nom, expr)                                                                                      \
    void nom(TOperation* o) {                                                                                \
        const double a = *o->Arg1;                                                                           \
        const double b = *o->Arg2;                                                                           \
        *o->Dest = (expr);                                                                                   \
    }
// Converts an argument given in the current mode to radians: in degree mode 180 becomes pi. The
// mode is read at each call, so switching it affects expressions already compiled.
inline double AngleEntree(double x) {
    return gModeRadian ? x : x * kDegVersRad;
}
inline double AngleSortie(double x) {
    return gModeRadian ? x : x * kRadVersDeg;
}

// Only the circular functions and their inverses follow the angle mode; the hyperbolic ones take
// plain numbers. Domain errors, such as the square root of -1, are not tested here: they raise the
// invalid flag that Evaluer checks.
UN(FnSin, std::sin(AngleEntree(x)))
UN(FnCos, std::cos(AngleEntree(x)))
UN(FnTan, std::tan(AngleEntree(x)))
UN(FnSinh, std::sinh(x))
UN(FnCosh, std::cosh(x))
UN(FnTanh, std::tanh(x))
UN(FnArcTan, AngleSortie(std::atan(x)))
UN(FnArcCos, AngleSortie(std::acos(x)))
UN(FnArcSin, AngleSortie(std::asin(x)))
UN(FnArcTanh, std::atanh(x))
UN(FnArcCosh, std::acosh(x))
UN(FnArcSinh, std::asinh(x))
UN(FnRad, x* kPi / 180.0)
UN(FnDeg, x * 180.0 / kPi)
UN(FnExp, std::exp(x))
UN(FnLn, std::log(x))
UN(FnLog, std::log10(x))
UN(FnLog2, std::log2(x))
UN(FnExp10, std::pow(10.0, x))
UN(FnSqr, x* x)
UN(FnSqrt, std::sqrt(x))
UN(FnAbs, std::fabs(x))
UN(FnInt, std::trunc(x))
UN(FnFrac, x - std::trunc(x))
UN(FnGain, 20.0 * std::log10(x))
void FnNumPoint(TOperation* o) {
    *o->Dest = static_cast<double>(gPointCourant);
}
// FnSigne gives 0 for zero where FnSgn gives 1. NaN is tested first because an ordered comparison
// with it is false and raises the invalid flag, which would turn a NaN read from a variable into a
// failed evaluation.
UN(FnSigne, std::isnan(x) ? kNaN : (x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0)))
UN(FnSgn, std::isnan(x) ? kNaN : (x >= 0 ? 1.0 : -1.0))
UN(FnNot, std::isnan(x) ? kNaN : (x == 0 ? 1.0 : 0.0))

void FnFact(TOperation* o) {
    const double x = *o->Arg1;
    // The negated range test also catches NaN. Outside 0 to 33 the result is NaN.
    if (!(x >= 0 && x <= 33)) {
        *o->Dest = kNaN;
        return;
    }
    // So 2.5 becomes 2 and gives 2, while 3.5 becomes 4 and gives 24.
    const int n = static_cast<int>(std::nearbyint(x)); // half to even in the default rounding mode
    double r = 1.0;
    for (int k = 2; k <= n; ++k)
        r *= k;
    *o->Dest = r;
}
// Goes up to the next integer, not to the nearest one: 2.1 gives 3, and -2.7 gives -2 because
// truncation already moved it up.
void FnArrondi(TOperation* o) {
    const double x = *o->Arg1;
    const double t = std::trunc(x);
    *o->Dest = (x - t > 0) ? t + 1.0 : t;
}
// Draws from 0 inclusive to 1 exclusive and scales by the argument. The generator is common to all
// parsers, so the values depend on what was drawn before.
void FnRandom(TOperation* o) {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    *o->Dest = d(Generateur()) * *o->Arg1;
}
// Ignores its argument and gives the share of the points already reached: point 25 of 100 gives
// 0.25. With a point count of zero it returns 1 and avoids the division.
void FnRampe(TOperation* o) {
    const int64_t n = gNbPointCourant;
    *o->Dest = n == 0 ? 1.0 : static_cast<double>(gPointCourant) / static_cast<double>(n);
}
// Evaluated for its side effect: it pauses for the given number of milliseconds, then passes the
// argument on unchanged. The pause may be shortened by the limits in Attente, but the value
// returned is not.
void FnTempo(TOperation* o) {
    const double x = *o->Arg1;
    parser_etat::Attente(x);
    *o->Dest = x;
}

// Angle of the point (a, b). For negative a, pi is added to the arctangent, so the result runs
// from pi/2 to 3*pi/2: (-1, -1) gives 5*pi/4, where atan2 would give -3*pi/4. With a at zero, b at
// zero falls in the -pi/2 case.
void FnArg(TOperation* o) {
    const double a = *o->Arg1, b = *o->Arg2;
    double r;
    if (std::isnan(a) || std::isnan(b))
        r = kNaN;
    else if (a > 0)
        r = std::atan(b / a);
    else if (a < 0)
        r = std::atan(b / a) + kPi;
    else
        r = b > 0 ? kPi / 2 : -kPi / 2;
    *o->Dest = AngleSortie(r);
}
// Tested ahead of the comparisons in the functions below, so that a NaN operand is handed on as
// NaN instead of raising the invalid flag.
inline bool UnNaN(double a, double b) {
    return std::isnan(a) || std::isnan(b);
}
DEUX(FnMax, UnNaN(a, b) ? kNaN : (a >= b ? a : b))
DEUX(FnMin, UnNaN(a, b) ? kNaN : (a < b ? a : b))
DEUX(FnPuissance, std::pow(a, b))
DEUX(FnModule, std::sqrt(a* a + b * b))
void FnConstante(TOperation* o) {
    *o->Dest = *o->Arg1;
}
// The base comes first: LOGN(2;8) gives 3. In FnSi just below, b has already been computed when a
// is tested, so an error in b fails the evaluation even if a is 0. FnEgale uses an absolute
// tolerance, whatever the size of the operands.
DEUX(FnLogN, std::log(b) / std::log(a))
DEUX(FnSi, std::isnan(a) ? kNaN : (a != 0 ? b : 0.0))
DEUX(FnEgale, UnNaN(a, b) ? kNaN : (std::fabs(a - b) <= 1e-12 ? 1.0 : 0.0))
DEUX(FnSuperieure, UnNaN(a, b) ? kNaN : (a > b ? 1.0 : 0.0))
DEUX(FnSuperieureEgale, UnNaN(a, b) ? kNaN : (a >= b ? 1.0 : 0.0))
DEUX(FnInferieure, UnNaN(a, b) ? kNaN : (a < b ? 1.0 : 0.0))
DEUX(FnInferieureEgale, UnNaN(a, b) ? kNaN : (a <= b ? 1.0 : 0.0))
#undef UN
#undef DEUX

} // namespace

// ---- library-wide state ----
namespace parser_etat {
bool& ModeRadian() {
    return gModeRadian;
}
int64_t& PointCourant() {
    return gPointCourant;
}
int64_t& NbPointCourant() {
    return gNbPointCourant;
}
// The reference is to the calling thread's own flag, so it must not be handed to another thread.
bool& ErreurCalcul() {
    return gErreurCalcul;
}
void FixeGraineAleatoire(uint64_t graine) {
    Generateur().seed(graine);
}

// True for built-ins whose result depends on their operands and, for the circular ones, on the
// angle mode. Left out are FnNumPoint, FnRampe, FnRandom and FnTempo, which read the current
// point, draw a number or wait. The operator procedures and functions added from elsewhere also
// give false. A new built-in must be listed here to count as pure.
bool FonctionPure(TMathProcedure proc) {
    static const TMathProcedure pures[] = {
        FnSin,  FnCos,     FnTan,  FnSinh,    FnCosh,    FnTanh,    FnArcTan,   FnArcCos,    FnArcSin,
        FnArcTanh, FnArcCosh, FnArcSinh, FnRad, FnDeg, FnExp, FnLn, FnLog, FnLog2, FnExp10, FnFact,
        FnSqr,  FnSqrt,    FnAbs,  FnInt,     FnFrac,    FnArrondi, FnGain,     FnSigne,     FnSgn,
        FnNot,  FnArg,     FnMax,  FnMin,     FnPuissance, FnModule, FnLogN,    FnSi,        FnEgale, FnConstante,
        FnSuperieure, FnSuperieureEgale, FnInferieure, FnInferieureEgale};
    return std::find(std::begin(pures), std::end(pures), proc) != std::end(pures);
}
// Recognises a function by the address of its procedure, so aliases in the function table give the
// same answer. Procedures not in the list give Aucune.
TFonctionConnue FonctionConnue(TMathProcedure proc) {
    static const std::pair<TMathProcedure, TFonctionConnue> connues[] = {
        {FnSin, TFonctionConnue::Sin},       {FnCos, TFonctionConnue::Cos},       {FnTan, TFonctionConnue::Tan},
        {FnSinh, TFonctionConnue::Sinh},     {FnCosh, TFonctionConnue::Cosh},     {FnTanh, TFonctionConnue::Tanh},
        {FnArcTan, TFonctionConnue::ArcTan}, {FnArcSin, TFonctionConnue::ArcSin}, {FnArcCos, TFonctionConnue::ArcCos},
        {FnExp, TFonctionConnue::Exp},       {FnLn, TFonctionConnue::Ln},         {FnLog, TFonctionConnue::Log},
        {FnLog2, TFonctionConnue::Log2},     {FnExp10, TFonctionConnue::Exp10},   {FnSqr, TFonctionConnue::Sqr},
        {FnSqrt, TFonctionConnue::Sqrt},     {FnAbs, TFonctionConnue::Abs},       {FnPuissance, TFonctionConnue::Puissance}};
    for (const auto& [p, f] : connues)
        if (p == proc) return f;
    return TFonctionConnue::Aucune;
}
bool ErreurLevee() {
    return gErreurCalcul || DrapeauxLeves();
}
void EffaceErreurs() {
    EffaceDrapeaux();
    gErreurCalcul = false;
}

// Milliseconds of waiting the current thread may still spend; a negative value, the initial one,
// means no such limit. Returned by reference so that a caller can set it and read what is left.
double& BudgetAttente() {
    thread_local double budget = -1;
    return budget;
}

void Attente(double millisecondes) {
    // Written negated so that NaN returns at once, as do waits under one millisecond.
    if (!(millisecondes >= 1)) return;
    double duree = std::min(millisecondes, kAttenteMax);
    double& budget = BudgetAttente();
    // With a budget of 30, a first wait of 20 runs in full, a second is cut to 10, and later ones
    // return at once. The amount is deducted before waiting, so it counts even if the wait ends
    // early.
    if (budget >= 0) {
        duree = std::min(duree, budget);
        budget -= duree;
        if (!(duree >= 1)) return;
    }
    // On the process's clock (a test may set its own), in microseconds.
    const auto us = static_cast<unsigned long long>(std::nearbyint(duree)) * 1000;
    const unsigned long long fin = PiroxMicroSecondes() + us;
    // Polls the Escape hook so that a long wait can be stopped.
    for (unsigned long long maintenant = PiroxMicroSecondes(); maintenant < fin;
         maintenant = PiroxMicroSecondes()) {
        TestArretUtilisateur();
        PiroxTraiterMessages();
        // The clock is read again because the two calls above take time. Without the test that
        // follows, the unsigned difference fin - apres could wrap round to a huge value.
        const unsigned long long apres = PiroxMicroSecondes();
        if (apres >= fin) break;
        // Sleeps at most 10 ms at a time, so the calls above run regularly during a long wait.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::min<unsigned long long>(fin - apres, 10000)));
    }
}
} // namespace parser_etat

// ---- compilation ----
enum Forme : int {
    // The order is the order in which Classe tries the forms, and the first match wins. Loosely
    // binding operators come before tighter ones, so 2+3*4 is split at the plus. Values must stay
    // below 16, since Essaie packs them into four bits.
    fNombre,
    fVariable,
    fNegation,
    fSomme,
    fDifference,
    fProduit,
    fDiv,
    fMod,
    fQuotient,
    fPuissance,
    fFonction1,
    fFonction2,
    fParenthese,
};
// One bit per form, so that the set of forms allowed for an operand is a single mask.
constexpr unsigned B(Forme f) {
    return 1u << f;
}
constexpr unsigned kAppel = B(fFonction1) | B(fFonction2);
constexpr unsigned kBase = B(fNombre) | B(fVariable) | B(fParenthese);
// These masks carry precedence and associativity. A sum is not allowed on the left of a sum, so
// A+B+C becomes A+(B+C). A negation is allowed on the left only: 2*-3 compiles because -3 is read
// as a number, but 2*-X needs brackets around -X.
constexpr unsigned kGaucheSomme = kBase | B(fNegation) | B(fDifference) | B(fProduit) | B(fDiv) | B(fMod) |
                                  B(fQuotient) | B(fPuissance) | kAppel;
constexpr unsigned kDroiteSomme = kBase | B(fSomme) | B(fDifference) | B(fProduit) | B(fDiv) | B(fMod) |
                                  B(fQuotient) | B(fPuissance) | kAppel;
// Neither a sum nor a difference may stand on the right of a minus without brackets, so 9-4-2 can
// only be split as (9-4)-2 = 3.
constexpr unsigned kDroiteDifference =
    kBase | B(fProduit) | B(fDiv) | B(fMod) | B(fQuotient) | B(fPuissance) | kAppel;
constexpr unsigned kGaucheProduit =
    kBase | B(fNegation) | B(fDiv) | B(fMod) | B(fQuotient) | B(fPuissance) | kAppel;
constexpr unsigned kDroiteProduit =
    kBase | B(fProduit) | B(fDiv) | B(fMod) | B(fQuotient) | B(fPuissance) | kAppel;
// No product, quotient, DIV or MOD on the right of a division: 8/2/2 is (8/2)/2 = 2.
constexpr unsigned kDroiteDiv = kBase | B(fPuissance) | kAppel;
// A power is allowed on neither side of another, so 2^3^2 fits no form and must be written with
// brackets.
constexpr unsigned kPuissance = kBase | kAppel;
// Powers are allowed under a minus, so -2^2 is -(2^2) = -4. Numbers are absent because LitNombre
// already takes their sign.
constexpr unsigned kNegation = B(fParenthese) | B(fVariable) | B(fPuissance) | kAppel;

// Result of cutting a text at one form. Only the fields of that form are filled: nombre for a
// number, variable for a variable, proc for a function, and the operands otherwise.
struct TDecoupe {
    std::string_view gauche, droite;
    // The right operand as written (a bracketed number makes a general power).
    std::string_view droiteBrute;
    TMathProcedure proc = nullptr;
    double nombre = 0;
    double* variable = nullptr;
};

// Analyses a single text. Each view passed to its methods must be a slice of that text, because
// positions are found by subtracting pointers, and the text must stay alive and unchanged as long
// as the object is used.
class TCompilateur {
public:
    TCompilateur(TCustomParser& p, std::string_view base) : P(p), Base(base) {
        // Bracket balances and matching brackets of the whole text, so that every part is checked in
        // constant time.
        Cumul.assign(base.size() + 1, 0);
        // Index of the closing bracket for each opening one; -1 for other characters and for a
        // bracket left open.
        Fermante.assign(base.size(), -1);
        std::vector<size_t> ouvertes;
        for (size_t i = 0; i < base.size(); ++i) {
            Cumul[i + 1] = Cumul[i] + (base[i] == '(' ? 1 : base[i] == ')' ? -1 : 0);
            if (base[i] == '(')
                ouvertes.push_back(i);
            else if (base[i] == ')' && !ouvertes.empty()) {
                Fermante[ouvertes.back()] = static_cast<long>(i);
                ouvertes.pop_back();
            }
        }
    }

    // Difference of two running totals. For "(1+2)*3" the totals are 0,1,1,1,1,0,0,0: the slice
    // "(1+2)" gives 0 and "(1+2" gives 1.
    int Balance(std::string_view s) const {
        const size_t a = static_cast<size_t>(s.data() - Base.data());
        return Cumul[a + s.size()] - Cumul[a];
    }
    // Looking at the two ends is not enough: "(A)+(B)" starts and ends with brackets, but the
    // first one closes at index 2, so the text is not enclosed.
    bool EstEncadre(std::string_view s) const {
        if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
        const size_t a = static_cast<size_t>(s.data() - Base.data());
        return Fermante[a] == static_cast<long>(a + s.size() - 1);
    }

    // The first form of the list that the text takes; -1 when none.
    int Classe(std::string_view s, TDecoupe& d, bool* touche) {
        // Stops before fParenthese because callers pass text already stripped by Depouille, on
        // which no valid outer pair of brackets is left.
        for (int f = fNombre; f <= fFonction2; ++f)
            if (Essaie(static_cast<Forme>(f), s, &d, touche)) return f;
        return -1;
    }

    // Removes outer brackets as long as what they hold is valid, so "((X))" becomes "X". Otherwise
    // the text is returned with its brackets.
    std::string_view Depouille(std::string_view s) {
        while (EstEncadre(s) && Valide(s.substr(1, s.size() - 2)))
            s = s.substr(1, s.size() - 2);
        return s;
    }

    bool Valide(std::string_view s) {
        for (int f = fNombre; f <= fParenthese; ++f)
            if (Essaie(static_cast<Forme>(f), s, nullptr, nullptr)) return true;
        return false;
    }

    bool DeGenre(std::string_view s, unsigned genres) {
        for (int f = fNombre; f <= fParenthese; ++f)
            if ((genres & B(static_cast<Forme>(f))) && Essaie(static_cast<Forme>(f), s, nullptr, nullptr))
                return true;
        return false;
    }

    bool Essaie(Forme f, std::string_view s, TDecoupe* d, bool* touche) {
        if (s.empty()) return false;
        // Only yes/no tests are remembered; a call that wants the cut must run again to fill it.
        // Without the memory, the same slices would be analysed again for each way of cutting the
        // text around them.
        if (d == nullptr) {
            // The key joins the start, the length and the form. The length has 28 bits before it
            // would reach the start, and the form has four.
            const uint64_t cle = (static_cast<uint64_t>(s.data() - Base.data()) << 32) |
                                 (static_cast<uint64_t>(s.size()) << 4) | static_cast<uint64_t>(f);
            auto it = Memo.find(cle);
            if (it != Memo.end()) return it->second;
            bool r = Calcule(f, s, nullptr, nullptr);
            Memo.emplace(cle, r);
            return r;
        }
        return Calcule(f, s, d, touche);
    }

private:
    // Counts nested calls of Calcule and releases the count on each way out, exceptions included.
    // The limit bounds the recursion before the stack runs short, and is distinct from the limit
    // on operation levels.
    struct Garde {
        explicit Garde(TCompilateur& c) : C(c) {
            if (++C.Profondeur > kProfondeurAnalyseMax)
                throw ETooManyNestings(_("Trop d'imbrications dans l'expression"));
        }
        ~Garde() { --C.Profondeur; }
        TCompilateur& C;
    };

    // Charged once per form analysed and once per operator or separator position looked at, so the
    // total follows the real cost of the search.
    void Compte(long n = 1) {
        Travail += n;
        if (Travail > kTravailAnalyseMax) LeveErreurNiveau1(_("Erreur dans la formule"));
    }

    // Tries the operator's positions from left to right and keeps the first where both sides have
    // balanced brackets and fit their masks. With bornes, meeting the operator at either end
    // rejects the form outright; with premierSaute, a match at the start is skipped and the search
    // goes on.
    bool Binaire(std::string_view s, std::string_view op, bool bornes, bool premierSaute, unsigned gauche,
                 unsigned droite, TDecoupe* d, bool* touche) {
        size_t pos = 0;
        while (true) {
            pos = s.find(op, pos);
            if (pos == std::string_view::npos) return false;
            Compte();
            if (bornes && (pos == 0 || pos + op.size() == s.size())) return false;
            if (premierSaute && pos == 0) {
                pos += 1;
                continue;
            }
            std::string_view g = s.substr(0, pos), dr = s.substr(pos + op.size());
            if (Balance(g) == 0 && Balance(dr) == 0) {
                // Set as soon as an operator is found outside brackets, even if its operands then
                // fail. Compiler uses this to tell a broken operation from text with no operator
                // at all.
                if (touche) *touche = true;
                if (!g.empty() && !dr.empty() && DeGenre(g, gauche) && DeGenre(dr, droite)) {
                    if (d) {
                        d->gauche = Depouille(g);
                        d->droite = Depouille(dr);
                        d->droiteBrute = dr;
                    }
                    return true;
                }
            }
            pos += 1;
        }
    }

    bool Calcule(Forme f, std::string_view s, TDecoupe* d, bool* touche) {
        Garde garde(*this);
        Compte();
        switch (f) {
        case fNombre: {
            double v;
            if (!LitNombre(s, P.FormatPointDecimal, v)) return false;
            if (d) d->nombre = v;
            return true;
        }
        case fVariable: {
            // The whole text must be a name already known, so variables have to be set or linked
            // before the expression is compiled.
            auto it = P.FVariables.find(s);
            if (it == P.FVariables.end()) return false;
            if (d) d->variable = it->second;
            return true;
        }
        case fNegation: {
            if (s.size() < 2 || s[0] != '-') return false;
            std::string_view x = s.substr(1);
            // Sums and products are not accepted after the minus, so -A+B fails here and is then
            // cut as (-A)+B.
            if (!DeGenre(x, kNegation)) return false;
            if (d) d->gauche = Depouille(x);
            return true;
        }
        case fSomme:
            return Binaire(s, "+", true, false, kGaucheSomme, kDroiteSomme, d, touche);
        case fDifference: {
            // A leading minus is never a subtraction: the search starts at the second character.
            if (s.size() < 2) return false;
            std::string_view reste = s.substr(1);
            size_t pos = 0;
            while (true) {
                pos = reste.find('-', pos);
                if (pos == std::string_view::npos) return false;
                Compte();
                // pos counts from the second character, so the minus is at pos + 1 in s. For
                // "X-2", pos is 0, the left part is "X" and the right part "2".
                std::string_view g = s.substr(0, pos + 1), dr = s.substr(pos + 2);
                if (Balance(g) == 0 && Balance(dr) == 0) {
                    if (touche) *touche = true;
                    if (!dr.empty() && DeGenre(g, kGaucheSomme) && DeGenre(dr, kDroiteDifference)) {
                        if (d) {
                            d->gauche = Depouille(g);
                            d->droite = Depouille(dr);
                        }
                        return true;
                    }
                }
                pos += 1;
            }
        }
        case fProduit:
            return Binaire(s, "*", true, false, kGaucheProduit, kDroiteProduit, d, touche);
        case fDiv:
            return Binaire(s, kMarqueurDiv, false, true, kGaucheProduit, kDroiteDiv, d, touche);
        case fMod:
            return Binaire(s, kMarqueurMod, false, true, kGaucheProduit, kDroiteDiv, d, touche);
        case fQuotient:
            return Binaire(s, "/", true, false, kGaucheProduit, kDroiteDiv, d, touche);
        case fPuissance:
            return Binaire(s, "^", true, false, kPuissance, kPuissance, d, touche);
        case fFonction1: {
            // What precedes the first bracket must be a known name, and that bracket must close at
            // the very end. SIN(X)+1 is therefore not taken as a call.
            size_t p = s.find('(');
            if (p == std::string_view::npos || p == 0) return false;
            auto it = P.FFunctionOne->find(s.substr(0, p));
            if (it == P.FFunctionOne->end()) return false;
            std::string_view reste = s.substr(p);
            if (!EstEncadre(reste) || !Valide(reste.substr(1, reste.size() - 2))) return false;
            if (d) {
                d->gauche = Depouille(reste.substr(1, reste.size() - 2));
                d->proc = it->second;
            }
            return true;
        }
        case fFonction2: {
            size_t p = s.find('(');
            if (p == std::string_view::npos || p == 0 || s.back() != ')') return false;
            auto it = P.FFunctionTwo->find(s.substr(0, p));
            if (it == P.FFunctionTwo->end()) return false;
            std::string_view args = s.substr(p + 1, s.size() - p - 2);
            size_t q = 0;
            // Each semicolon is tried until both sides are valid, which copes with nested calls:
            // in MAX(MIN(1;2);3) the first one leaves "MIN(1" and is passed over, the second fits.
            while ((q = args.find(';', q)) != std::string_view::npos) {
                Compte();
                std::string_view g = args.substr(0, q), dr = args.substr(q + 1);
                if (Valide(g) && Valide(dr)) {
                    if (d) {
                        d->gauche = Depouille(g);
                        d->droite = Depouille(dr);
                        d->proc = it->second;
                    }
                    return true;
                }
                ++q;
            }
            return false;
        }
        case fParenthese:
            return EstEncadre(s) && Valide(s.substr(1, s.size() - 2));
        }
        return false;
    }

public:
    struct TOpNiveau {
        TOperation op;
        int niveau;
    };
    // Operations in the order the nodes are visited, parents first. Compiler reorders them by
    // level before use.
    std::vector<TOpNiveau> Ops;
    std::vector<int> ParNiveau = std::vector<int>(kNiveauMax + 2, 0);

    double* NouvelleCellule(double v) {
        // The address is kept in operations while more cells are added, so FCellules must be a
        // container whose push_back leaves existing elements in place.
        P.FCellules.push_back(v);
        return &P.FCellules.back();
    }

    // Builds the operations of a node; returns the cell holding its value.
    double* Construit(std::string_view s, int niveau) {
        // A number or variable creates no operation, only a cell for the parent to read. A
        // variable returns its own cell, which is why later changes to it show up without
        // compiling again.
        TDecoupe d;
        int f = Classe(s, d, nullptr);
        switch (f) {
        case fNombre:
            return NouvelleCellule(d.nombre);
        case fVariable:
            return d.variable;
        case -1:
            throw EParserInternalError(_("Erreur lors du calcul"));
        default:
            break;
        }
        const int n = niveau + 1;
        if (n > kNiveauMax) throw ETooManyNestings(_("Trop d'imbrications dans l'expression"));
        if (++ParNiveau[static_cast<size_t>(n)] > kOperationsParNiveauMax)
            throw EExpressionTooComplex(_("Expression trop complexe"));
        // The slot is taken before the operands are built and filled by index afterwards: the
        // recursive calls grow Ops, which would leave a reference into it dangling.
        const size_t index = Ops.size();
        Ops.push_back({TOperation{}, n});
        TOperation op;
        op.Dest = NouvelleCellule(0.0);
        switch (f) {
        case fNegation:
            op.Token = TToken::minus;
            break;
        case fSomme:
            op.Token = TToken::sum;
            break;
        case fDifference:
            op.Token = TToken::diff;
            break;
        case fProduit:
            op.Token = TToken::prod;
            break;
        case fDiv:
            op.Token = TToken::IntDiv;
            break;
        case fMod:
            op.Token = TToken::modulo;
            break;
        case fQuotient:
            op.Token = TToken::divis;
            break;
        case fPuissance: {
            double v;
            // Reads the exponent as written: X^2 becomes a square, X^5 or X^-2 an integer power,
            // X^0.5 a real power. X^(2) is a real power too, because "(2)" with its brackets is
            // not a number. An infinite literal equals its own truncation, hence the finiteness
            // test.
            if (LitNombre(d.droiteBrute, P.FormatPointDecimal, v) && v == std::trunc(v) && std::isfinite(v)) {
                op.Token = v == 2   ? TToken::square
                           : v == 3 ? TToken::third
                           : v == 4 ? TToken::fourth
                                    : TToken::integerpower;
            } else {
                op.Token = TToken::realpower;
            }
            break;
        }
        case fFonction1:
            op.Token = TToken::FuncOneVar;
            break;
        case fFonction2:
            op.Token = TToken::FuncTwoVar;
            break;
        default:
            break;
        }
        op.MathProc = (op.Token == TToken::FuncOneVar || op.Token == TToken::FuncTwoVar)
                          ? d.proc
                          : ProcedureDuToken(op.Token);
        op.Arg1 = Construit(d.gauche, n);
        // Negation and one-argument functions leave Arg2 at its default, and their procedures must
        // not read it.
        if (f != fNegation && f != fFonction1) op.Arg2 = Construit(d.droite, n);
        Ops[index].op = op;
        return op.Dest;
    }

private:
    TCustomParser& P;
    std::string_view Base;
    std::vector<int> Cumul;
    std::vector<long> Fermante;
    std::unordered_map<uint64_t, bool> Memo;
    int Profondeur = 0;
    long Travail = 0;
};

// ---- TCustomParser ----
TCustomParser::TCustomParser() = default;
TCustomParser::~TCustomParser() = default;

// Drops the compiled form but keeps the text, the variables and the functions. FResultat points at
// a cell, so it has to be reset along with the cells.
void TCustomParser::Vider() {
    FOperations.clear();
    FCellules.clear();
    FResultat = nullptr;
    FIncomplet = false;
}

void TCustomParser::SetExpression(const std::string& texte) {
    Vider();
    FParserError = false;
    // Stored before compiling, so the text can still be read back after it was refused.
    FExpression = texte;
    if (texte.empty()) return;
    try {
        Compiler(Utf8VersAnsi(texte));
    } catch (const EMathParserError& e) {
        FParserError = true;
        Vider();
        // A handler takes the place of the exception: the caller then learns of the failure
        // through FParserError only. Exceptions of other types are rethrown even when a handler is
        // set.
        if (OnParserError) {
            OnParserError(*this, e);
            return;
        }
        throw;
    } catch (...) {
        FParserError = true;
        Vider();
        throw;
    }
}

void TCustomParser::Compiler(const std::string& texteAnsi) {
    FParserError = false;
    std::string s = MajusculesAscii(texteAnsi);
    size_t a = 0, b = s.size();
    while (a < b && EstBlanc(s[a]))
        ++a;
    while (b > a && EstBlanc(s[b - 1]))
        --b;
    s = s.substr(a, b - a);
    // Blanks at the ends were trimmed above; one left inside is an error, so "1 + 2" must have its
    // spaces removed beforehand.
    if (std::any_of(s.begin(), s.end(), EstBlanc)) throw EExpressionHasBlanks(_("Erreur d'expression"));
    if (Balance(s) != 0) throw EMissMatchingBracket(_("Il manque une parenthèse dans l'expression"));
    if (s.empty()) return;

    // From here on s must not change: the compiler and its cuts are views into it.
    TCompilateur c(*this, s);
    std::string_view racine = c.Depouille(s);
    TDecoupe d;
    bool touche = false;
    int f = c.Classe(racine, d, &touche);
    if (f < 0) {
        FParserError = true;
        if (!touche) LeveErreurNiveau1(_("Erreur dans la formule"));
        // An operator was found but its operands fit no form: nothing can be evaluated.
        FIncomplet = true;
        return;
    }
    // A lone number or variable still gets one operation. It does nothing, since Dest is already
    // the cell holding the value, but it keeps the list non-empty, as Evaluer returns 0 for an
    // empty one.
    if (f == fNombre || f == fVariable) {
        TOperation op;
        op.Token = f == fNombre ? TToken::constant : TToken::variab;
        op.MathProc = ProcRien;
        op.Dest = f == fNombre ? c.NouvelleCellule(d.nombre) : d.variable;
        FOperations.push_back(op);
        FResultat = op.Dest;
        return;
    }
    c.Construit(racine, 0);
    // Linked level by level, deepest first, so that every operand is computed before it is read.
    std::stable_sort(c.Ops.begin(), c.Ops.end(),
                     [](const auto& x, const auto& y) { return x.niveau > y.niveau; });
    // The list must be complete before it is linked, because NextOperation points at its elements
    // and a later reallocation would break the chain.
    FOperations.reserve(c.Ops.size());
    for (auto& o : c.Ops)
        FOperations.push_back(o.op);
    for (size_t i = 0; i + 1 < FOperations.size(); ++i)
        FOperations[i].NextOperation = &FOperations[i + 1];
    // The root is the only operation of level 1, so the sort puts it last. In X+2*3 the product
    // (level 2) runs first, then the sum.
    FResultat = FOperations.back().Dest;
}

// Compares addresses, not values: tells a variable's cell from one holding a constant or an
// intermediate result.
bool TCustomParser::EstVariable(const double* cellule) const {
    for (const auto& [nom, c] : FVariables)
        if (c == cellule) return true;
    return false;
}

// Returns false for an incomplete expression or a failed calculation. In the second case resultat
// has still been written, and must not be used. An empty expression succeeds with 0.
bool TCustomParser::Evaluer(double& resultat) {
    if (FIncomplet) return false;
    if (FOperations.empty()) {
        resultat = 0.0;
        return true;
    }
    // Flags left by earlier calculations on this thread would otherwise be blamed on this
    // expression.
    if (DrapeauxLeves()) EffaceDrapeaux();
    parser_etat::ErreurCalcul() = false;
    for (TOperation& op : FOperations)
        op.MathProc(&op);
    resultat = *FResultat;
    if (parser_etat::ErreurCalcul() || DrapeauxLeves()) {
        // Cleared again so that this failure does not show up in whatever the thread computes
        // next.
        EffaceDrapeaux();
        parser_etat::ErreurCalcul() = false;
        return false;
    }
    return true;
}

double TCustomParser::Value() {
    double r;
    if (!Evaluer(r)) {
        if (FIncomplet) throw EErreurEvaluation(_("Erreur dans la formule"));
        throw EErreurEvaluation(_("Opération en virgule flottante incorrecte"));
    }
    return r;
}

// The point and the count are process-wide and keep these values after the call, so other parsers
// using NUMPOINT or FCT_RAMPE see them too.
double TCustomParser::ValeurAuPoint(int64_t point, int64_t nbPoint) {
    gPointCourant = point;
    gNbPointCourant = nbPoint;
    return Value();
}

// The caller keeps ownership of the cell, which must outlive its use here. The name is expected in
// the system code page and is not checked. Linking a name again does not redirect an expression
// already compiled, which keeps the old address.
double* TCustomParser::LierVariable(const std::string& nomAnsi, double* cellule) {
    FVariables[MajusculesAscii(nomAnsi)] = cellule;
    return cellule;
}

double* TCustomParser::SetVariable(const std::string& nom, double valeur) {
    const std::string ansi = MajusculesAscii(Utf8VersAnsi(nom));
    // An existing variable, owned or linked, is written in place: its address stays the same and
    // the compiled expression sees the new value.
    auto it = FVariables.find(ansi);
    if (it != FVariables.end()) {
        *it->second = valeur;
        return it->second;
    }
    if (!NomVariableValide(ansi)) throw EBadName(nom);
    // Held on the heap so that its address stays fixed when the maps change, as operations keep
    // it.
    auto cellule = std::make_unique<double>(valeur);
    double* p = cellule.get();
    FCellulesVariables[ansi] = std::move(cellule);
    FVariables[ansi] = p;
    return p;
}

double* TCustomParser::CelluleVariable(const std::string& nom) const {
    auto it = FVariables.find(MajusculesAscii(Utf8VersAnsi(nom)));
    return it == FVariables.end() ? nullptr : it->second;
}

bool TCustomParser::VariableExists(const std::string& nom) const {
    return CelluleVariable(nom) != nullptr;
}

void TCustomParser::ClearVariables() {
    // Done first, because the compiled operations point at cells that are about to be freed.
    SetExpression("");
    for (auto it = FVariables.begin(); it != FVariables.end();) {
        // Only variables whose cell the parser owns are removed. Those set up by LierVariable,
        // such as X in TParser, stay.
        if (FCellulesVariables.count(it->first))
            it = FVariables.erase(it);
        else
            ++it;
    }
    FCellulesVariables.clear();
}

void TCustomParser::ClearVariable(const std::string& nom) {
    SetExpression("");
    const std::string ansi = MajusculesAscii(Utf8VersAnsi(nom));
    // A linked variable is left in place, yet the expression has been cleared all the same.
    if (FCellulesVariables.count(ansi)) {
        FVariables.erase(ansi);
        FCellulesVariables.erase(ansi);
    }
}

// Gives a table that may be modified: if other parsers share it, this one first gets its own copy.
// Changes must go through here, or they would reach the other parsers.
TCustomParser::TFonctions& TCustomParser::Propre(std::shared_ptr<TFonctions>& table) {
    if (table.use_count() > 1) table = std::make_shared<TFonctions>(*table);
    return *table;
}

void TCustomParser::PartageFonctions(const TCustomParser& modele) {
    FFunctionOne = modele.FFunctionOne;
    FFunctionTwo = modele.FFunctionTwo;
}

void TCustomParser::AddFunctionOneParam(const std::string& nom, TMathProcedure proc) {
    if (!NomFonctionValide(nom)) throw EBadName(nom);
    const std::string n = MajusculesAscii(nom);
    // Only the table for the same number of arguments is checked, so a name may exist in both. The
    // arguments in the text then decide which one is called.
    if (FFunctionOne->count(n)) throw EBadName(nom);
    Propre(FFunctionOne)[n] = proc;
}

void TCustomParser::AddFunctionTwoParam(const std::string& nom, TMathProcedure proc) {
    if (!NomFonctionValide(nom)) throw EBadName(nom);
    const std::string n = MajusculesAscii(nom);
    if (FFunctionTwo->count(n)) throw EBadName(nom);
    Propre(FFunctionTwo)[n] = proc;
}

void TCustomParser::ClearFunctions() {
    // New tables are made instead of emptying the current ones, which other parsers may be using.
    FFunctionOne = std::make_shared<TFonctions>();
    FFunctionTwo = std::make_shared<TFonctions>();
    SetExpression("");
}

void TCustomParser::ClearFunction(const std::string& nom) {
    const std::string n = MajusculesAscii(nom);
    bool ote = false;
    // With a name present in both tables, one call removes the one-argument function only.
    if (FFunctionOne->count(n))
        ote = Propre(FFunctionOne).erase(n) > 0;
    else if (FFunctionTwo->count(n))
        ote = Propre(FFunctionTwo).erase(n) > 0;
    // The compiled operations may hold the removed procedure, so the expression is dropped, but
    // only if something was removed.
    if (ote) SetExpression("");
}

// One-argument functions come first. A name registered in both tables appears twice.
std::vector<std::string> TCustomParser::NomsFonctions() const {
    std::vector<std::string> r;
    for (const auto& [nom, proc] : *FFunctionOne) r.push_back(nom);
    for (const auto& [nom, proc] : *FFunctionTwo) r.push_back(nom);
    return r;
}

// ---- TParser ----
namespace {
// The built-in functions, registered once in a parser whose tables every TParser shares.
class TFonctionsInternes : public TCustomParser {
public:
    TFonctionsInternes() {
        // Several names may share a procedure: SIGN and SIGNE are the same function, while SGN
        // differs from them at zero. Adding a name twice to the same table would throw EBadName.
        struct {
            const char* nom;
            TMathProcedure proc;
        } const un[] = {
            {"SIN", FnSin},           {"COS", FnCos},         {"TAN", FnTan},         {"SINH", FnSinh},
            {"COSH", FnCosh},         {"TANH", FnTanh},       {"ARCTAN", FnArcTan},   {"ARCCOS", FnArcCos},
            {"ARCSIN", FnArcSin},     {"ARCTANH", FnArcTanh}, {"ARCCOSH", FnArcCosh}, {"ARCSINH", FnArcSinh},
            {"RAD", FnRad},           {"DEG", FnDeg},         {"EXP", FnExp},         {"LN", FnLn},
            {"LOG", FnLog},           {"LOG2", FnLog2},       {"EXP10", FnExp10},     {"FACT", FnFact},
            {"NUMPOINT", FnNumPoint}, {"SQR", FnSqr},         {"SQRT", FnSqrt},       {"ABS", FnAbs},
            {"INT", FnInt},           {"FRAC", FnFrac},       {"ARRONDI", FnArrondi}, {"GAIN", FnGain},
            {"SIGNE", FnSigne},       {"SIGN", FnSigne},      {"SGN", FnSgn},         {"RANDOM", FnRandom},
            {"ALEATOIRE", FnRandom},  {"FCT_RAMPE", FnRampe}, {"FCT_NOT", FnNot},     {"TEMPO", FnTempo}};
        for (const auto& f : un)
            AddFunctionOneParam(f.nom, f.proc);
        struct {
            const char* nom;
            TMathProcedure proc;
        } const deux[] = {{"ARG", FnArg},
                          {"MAX", FnMax},
                          {"MIN", FnMin},
                          {"PUISSANCE", FnPuissance},
                          {"MODULE", FnModule},
                          {"FCT_CONSTANTE", FnConstante},
                          {"LOGN", FnLogN},
                          {"FCT_SI", FnSi},
                          {"FCT_EGALE", FnEgale},
                          {"FCT_SUPERIEURE", FnSuperieure},
                          {"FCT_SUPERIEURE_EGALE", FnSuperieureEgale},
                          {"FCT_INFERIEURE", FnInferieure},
                          {"FCT_INFERIEURE_EGALE", FnInferieureEgale}};
        for (const auto& f : deux)
            AddFunctionTwoParam(f.nom, f.proc);
    }
};
} // namespace

TParser::TParser() {
    // Built when the first TParser is created and kept until the program ends. As it holds its own
    // reference to the tables, a TParser that adds or removes a function gets a private copy.
    static const TFonctionsInternes internes;
    PartageFonctions(internes);
    // X is linked to a member of this object, so writing the member is enough to change the next
    // evaluation, and ClearVariables leaves it available.
    LierVariable("X", &X);
}

// Removes the space character only. Tabs and other control characters stay, and Compiler refuses
// them inside the text.
std::string TMonParser::RemoveBlanks(const std::string& texte) {
    std::string r;
    for (char c : texte)
        if (c != ' ') r += c;
    return r;
}
