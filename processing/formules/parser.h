// Expression parser: compiles an arithmetic expression of upper-case names into a flat list of
// operations on double cells, evaluated without dispatch or allocation.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Parser errors (all derive from EMathParserError).
class EMathParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EExpressionHasBlanks : public EMathParserError {
public:
    using EMathParserError::EMathParserError;
};
class EExpressionTooComplex : public EMathParserError {
public:
    using EMathParserError::EMathParserError;
};
class ETooManyNestings : public EMathParserError {
public:
    using EMathParserError::EMathParserError;
};
class EMissMatchingBracket : public EMathParserError {
public:
    using EMathParserError::EMathParserError;
};
class EBadName : public EMathParserError {
public:
    using EMathParserError::EMathParserError;
};
class EParserInternalError : public EMathParserError {
public:
    using EMathParserError::EMathParserError;
};
// Failure of the arithmetic while evaluating (zero divisor of DIV or MOD, an incomplete list).
class EErreurEvaluation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TToken : uint8_t {
    variab,
    constant,
    minus,
    sum,
    diff,
    prod,
    divis,
    modulo,
    IntDiv,
    integerpower,
    realpower,
    square,
    third,
    fourth,
    FuncOneVar,
    FuncTwoVar
};

struct TOperation;
using TMathProcedure = void (*)(TOperation* op);

struct TOperation {
    double* Arg1 = nullptr;
    double* Arg2 = nullptr;
    double* Dest = nullptr;
    TOperation* NextOperation = nullptr;
    TMathProcedure MathProc = nullptr;
    TToken Token = TToken::variab;
};

// Library-wide state read by the built-in functions.
namespace parser_etat {
// Angle mode of the trigonometric functions (radians at load).
bool& ModeRadian();
// Current point index and point count (set by ValeurAuPoint).
int64_t& PointCourant();
int64_t& NbPointCourant();
// An arithmetic failure of the operation being evaluated (a zero divisor of DIV or MOD).
bool& ErreurCalcul();
// Seeds the generator behind RANDOM and ALEATOIRE (tests fix it; the library seeds from the clock).
void FixeGraineAleatoire(uint64_t graine);
// Longest single wait of TEMPO, in milliseconds (ten minutes).
inline constexpr double kAttenteMax = 600000;
// Waits that many milliseconds (rounded, at most kAttenteMax; nothing below 1), pumping events and
// stopping on Escape.
void Attente(double millisecondes);
// Milliseconds that the waits may still take in all (negative: no limit). Each wait is cut to what
// is left and takes it away; a model fit sets it before each evaluation of the model.
double& BudgetAttente();
// A built-in function whose value depends on its arguments alone (no point index, chance or wait).
bool FonctionPure(TMathProcedure proc);
// The built-in functions that the compiled formulas compute inline and differentiate.
enum class TFonctionConnue : uint8_t {
    Aucune, Sin, Cos, Tan, Sinh, Cosh, Tanh, ArcTan, ArcSin, ArcCos, Exp, Ln, Log, Log2, Exp10, Sqr, Sqrt, Abs,
    Puissance
};
TFonctionConnue FonctionConnue(TMathProcedure proc);
// An arithmetic failure since the last EffaceErreurs (a floating-point fault or ErreurCalcul).
bool ErreurLevee();
void EffaceErreurs();
} // namespace parser_etat

class TCustomParser {
public:
    TCustomParser();
    virtual ~TCustomParser();
    TCustomParser(const TCustomParser&) = delete;
    TCustomParser& operator=(const TCustomParser&) = delete;

    // Texts are UTF-8 outside; inside, the parser works on the system code page (Windows-1252).
    void SetExpression(const std::string& texte);
    const std::string& Expression() const { return FExpression; }
    // The value of the compiled list; 0 when nothing is compiled. Raises on an arithmetic failure.
    double Value();
    // Same, reporting a failure by its result instead of raising (the hot path of the engines).
    bool Evaluer(double& resultat);
    double ValeurAuPoint(int64_t point, int64_t nbPoint);

    double* SetVariable(const std::string& nom, double valeur);
    void ClearVariables();
    void ClearVariable(const std::string& nom);
    bool VariableExists(const std::string& nom) const;
    // The cell of an existing variable, nullptr when there is none.
    double* CelluleVariable(const std::string& nom) const;

    void AddFunctionOneParam(const std::string& nom, TMathProcedure proc);
    void AddFunctionTwoParam(const std::string& nom, TMathProcedure proc);
    void ClearFunctions();
    void ClearFunction(const std::string& nom);
    // Names of the registered functions of one and of two arguments (upper case).
    std::vector<std::string> NomsFonctions() const;

    bool FormatPointDecimal = true;
    bool ParserError() const { return FParserError; }
    std::function<void(TCustomParser&, const EMathParserError&)> OnParserError;

    // The compiled operations in evaluation order, the cell of the result (nullptr when nothing is
    // compiled) and whether the formula could not be completed (every evaluation fails).
    const std::vector<TOperation>& Operations() const { return FOperations; }
    const double* CelluleResultat() const { return FResultat; }
    // Whether the cell is that of a variable (else a number of the text or a result).
    bool EstVariable(const double* cellule) const;
    bool Incomplet() const { return FIncomplet; }

protected:
    double* LierVariable(const std::string& nomAnsi, double* cellule);
    // Takes the model's functions: both parsers share the tables until one of them changes its own.
    void PartageFonctions(const TCustomParser& modele);

private:
    friend class TCompilateur;
    void Vider();
    void Compiler(const std::string& texteAnsi);

    std::string FExpression;
    bool FParserError = false;
    // Variables by upper-case name (system code page); cells not owned when bound to a field.
    std::map<std::string, double*, std::less<>> FVariables;
    std::map<std::string, std::unique_ptr<double>> FCellulesVariables;
    using TFonctions = std::map<std::string, TMathProcedure, std::less<>>;
    // A table shared with another parser is copied before it is changed.
    static TFonctions& Propre(std::shared_ptr<TFonctions>& table);
    std::shared_ptr<TFonctions> FFunctionOne = std::make_shared<TFonctions>();
    std::shared_ptr<TFonctions> FFunctionTwo = std::make_shared<TFonctions>();
    // The flattened block: operations in list order, and the cells they created.
    std::vector<TOperation> FOperations;
    std::deque<double> FCellules;
    double* FResultat = nullptr;
    bool FIncomplet = false;
};

class TParser : public TCustomParser {
public:
    TParser();
    double X = 0.0;
};

class TMonParser : public TParser {
public:
    static std::string RemoveBlanks(const std::string& texte);
};
