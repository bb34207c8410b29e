/*
 * Checks the formula parser from text to value: a text is compiled into a list of operations,
 * which is then evaluated as often as wanted against variable cells that can change in between.
 * The cases cover arithmetic and functions, the ways a text or an evaluation is refused, and the
 * size limits that stop large formulas. Variables and added functions belong to one parser,
 * whereas the angle mode and the random seed are shared through parser_etat, so tests that switch
 * the mode put it back.
 */
#include "core/base/erreurs/erreurs.h"
#include "processing/formules/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Keeps the shared angle mode at construction and restores it on leaving the scope, including when
// an ASSERT returns early or an exception passes through. It must be declared before the mode is
// changed.
struct ModeAngle {
    bool ancien = parser_etat::ModeRadian();
    ~ModeAngle() { parser_etat::ModeRadian() = ancien; }
};

// Each call uses a new parser, so nothing compiled earlier can affect the result. The variables
// are set before the expression so that their names exist when it is compiled; a refusal by
// SetExpression or Value reaches the caller as an exception.
double Evalue(const std::string& expression,
              std::initializer_list<std::pair<const char*, double>> variables = {}) {
    TMonParser p;
    for (const auto& [nom, valeur] : variables)
        p.SetVariable(nom, valeur);
    p.SetExpression(expression);
    return p.Value();
}

struct CasValeur {
    const char* expression;
    double attendu;
};

TEST(FormuleParser, PrecedenceAssociativiteEtFonctions) {
    // Neighbouring functions differ in their edge cases: ARRONDI goes up to the next integer (2.1
    // gives 3, -2.1 gives -2), INT drops the fraction, and SGN(0) is 1 where SIGN(0) is 0. In "2*7
    // DIV 2" the integer division comes first: 7 DIV 2 is 3, then 2*3 is 6, whereas going left to
    // right would give 7. FCT_EGALE still holds two values equal when they are 1e-13 apart.
    const CasValeur cas[] = {
        {"1+2*3", 7},
        {"2*3+1", 7},
        {"10-4-3", 3},   // (10-4)-3
        {"100/10/5", 2}, // (100/10)/5
        {"2^10", 1024},
        {"2^-1", 0.5},
        {"-2^2", -4}, // -(2^2)
        {"-3*2", -6}, // (-3)*2
        {"(2+3)*4", 20},
        {"((7))", 7},
        {"2*(-3)", -6},
        {"-(2+3)", -5},
        {"7_¤_DIV_¤_2", 3},
        {"-7_¤_DIV_¤_2", -3}, // truncated toward zero
        {"7_¤_MOD_¤_3", 1},
        {"-7_¤_MOD_¤_3", -1},   // sign of the dividend
        {"7.9_¤_DIV_¤_2.9", 3}, // operands truncated first
        {"2*7_¤_DIV_¤_2", 6},   // A*B DIV C is A*(B DIV C)
        {"1.5E3+1", 1501},
        {"2.5e-1*4", 1},
        {"PI", 3.141592653589793},
        {"-PI", -3.141592653589793},
        {"FACT(5)", 120},
        {"FACT(0)", 1},
        {"FACT(2.5)", 2}, // half to even
        {"FACT(3.5)", 24},
        {"INT(-2.7)", -2},
        {"FRAC(2.75)", 0.75},
        {"ARRONDI(2.1)", 3},
        {"ARRONDI(-2.1)", -2},
        {"ARRONDI(2)", 2},
        {"SIGNE(-3)", -1},
        {"SIGN(0)", 0},
        {"SIGNE(4)", 1},
        {"SGN(0)", 1},
        {"SGN(-0.5)", -1},
        {"ABS(-2)", 2},
        {"SQR(3)", 9},
        {"SQRT(16)", 4},
        {"EXP10(2)", 100},
        {"LOG(1000)", 3},
        {"LOG2(8)", 3},
        {"GAIN(10)", 20},
        {"MAX(2;5)", 5},
        {"MIN(2;5)", 2},
        {"MAX(MAX(1;7);3)", 7},
        {"MODULE(3;4)", 5},
        {"PUISSANCE(2;3)", 8},
        {"LOGN(2;8)", 3},
        {"FCT_CONSTANTE(4;9)", 4},
        {"FCT_SI(1;5)", 5},
        {"FCT_SI(0;5)", 0},
        {"FCT_NOT(0)", 1},
        {"FCT_NOT(3)", 0},
        {"FCT_EGALE(1;1.0000000000001)", 1},
        {"FCT_SUPERIEURE(2;1)", 1},
        {"FCT_SUPERIEURE_EGALE(2;2)", 1},
        {"FCT_INFERIEURE(2;2)", 0},
        {"FCT_INFERIEURE_EGALE(2;2)", 1},
        {"RAD(180)", 3.141592653589793},
        {"DEG(PI)", 180},
        {"SIN(PI/2)", 1},
        {"ARG(1;1)", 3.141592653589793 / 4},
        {"ARG(-1;0)", 3.141592653589793},
        {"ARG(0;-2)", -3.141592653589793 / 2},
    };
    ModeAngle garde;
    // SIN and ARG follow the shared mode, and their expected values here are in radians.
    parser_etat::ModeRadian() = true;
    for (const auto& c : cas)
        EXPECT_NEAR(Evalue(c.expression), c.attendu, 1e-12) << c.expression;
}

// The token depends on how the exponent is written, not on its value: a literal integer gets a
// dedicated or integer power, while "2^(1+1)" takes the real power although its exponent is 2.
TEST(FormuleParser, PuissancesEntieresEtReelles) {
    struct {
        const char* expression;
        TToken jeton;
    } const cas[] = {{"X^2", TToken::square},        {"X^3", TToken::third},
                     {"X^4", TToken::fourth},        {"2^10", TToken::integerpower},
                     {"2^-1", TToken::integerpower}, {"2^0.5", TToken::realpower},
                     {"2^X", TToken::realpower},     {"2^(1+1)", TToken::realpower}};
    for (const auto& c : cas) {
        TMonParser p;
        p.SetExpression(c.expression);
        // back() on an empty list is undefined, so the test stops here if nothing was compiled.
        // The power is the outermost operation of each text, hence the last of the list.
        ASSERT_FALSE(p.Operations().empty()) << c.expression;
        EXPECT_EQ(p.Operations().back().Token, c.jeton) << c.expression;
    }
    EXPECT_NEAR(Evalue("2^0.5"), std::sqrt(2.0), 1e-15);
    EXPECT_EQ(Evalue("3^-2"), 1.0 / 9);
}

// The mode acts on the argument of SIN and COS but on the result of ARCTAN and ARG: ARCTAN(1) is
// 45 in degrees and pi/4 in radians.
TEST(FormuleParser, ModesDegreEtRadian) {
    ModeAngle garde;
    parser_etat::ModeRadian() = false;
    EXPECT_NEAR(Evalue("SIN(90)"), 1, 1e-15);
    EXPECT_NEAR(Evalue("COS(180)"), -1, 1e-15);
    EXPECT_NEAR(Evalue("ARCTAN(1)"), 45, 1e-12);
    EXPECT_NEAR(Evalue("ARG(0;1)"), 90, 1e-12);
    EXPECT_NEAR(Evalue("RAD(180)"), 3.141592653589793, 1e-15); // RAD and DEG ignore the mode
    parser_etat::ModeRadian() = true;
    EXPECT_NEAR(Evalue("SIN(90)"), std::sin(90.0), 1e-15);
    EXPECT_NEAR(Evalue("ARCTAN(1)"), 3.141592653589793 / 4, 1e-15);
}

TEST(FormuleParser, VariablesParCellule) {
    TMonParser p;
    // SetVariable returns the address of the cell that compiled operations read. Setting the name
    // again in another case gives back the same cell with the new value, and writing through the
    // pointer needs no new compilation: with A = 3 and X = 6, A*X+1 gives 19.
    double* a = p.SetVariable("a", 1);
    double* A = p.SetVariable("A", 2);
    EXPECT_EQ(a, A); // one cell, name stored upper case
    EXPECT_TRUE(p.VariableExists("A"));
    p.SetExpression("((X))");
    // The surrounding parentheses add no operation of their own.
    ASSERT_EQ(p.Operations().size(), 1u);
    p.X = 5;
    EXPECT_EQ(p.Value(), 5);
    p.X = 6;
    EXPECT_EQ(p.Value(), 6);
    p.SetExpression("A*X+1");
    *a = 3;
    EXPECT_EQ(p.Value(), 19);
    // A name cannot start with a digit, but an underscore, braces and brackets are accepted.
    EXPECT_THROW(p.SetVariable("2A", 0), EBadName);
    EXPECT_NO_THROW(p.SetVariable("_a{1}[2]", 0));
    // Byte FF stands for a blank of a curve name.
    EXPECT_NO_THROW(p.SetVariable("MAÿCOURBE", 4));
    p.SetExpression("MAÿCOURBE*2");
    EXPECT_EQ(p.Value(), 8);
    // Clearing the variables also empties the expression, so Value returns 0 instead of using the
    // former cells. X survives.
    p.ClearVariables();
    EXPECT_FALSE(p.VariableExists("A"));
    EXPECT_TRUE(p.VariableExists("X"));
    EXPECT_EQ(p.Expression(), "");
    EXPECT_EQ(p.Value(), 0); // nothing compiled
}

// FACT accepts values up to 33; outside its domain it yields NaN, which Value returns without
// throwing, unlike an integer division by zero.
TEST(FormuleParser, FactorielleHorsDomaineEtNaN) {
    EXPECT_TRUE(std::isnan(Evalue("FACT(-1)")));
    EXPECT_TRUE(std::isnan(Evalue("FACT(34)")));
    EXPECT_EQ(Evalue("FACT(33)"), 8683317618811886495518194401280000000.0);
    TMonParser p;
    p.SetVariable("N", std::numeric_limits<double>::quiet_NaN());
    // A C++ comparison with NaN is false, so a plain test would turn the missing value into 0 or
    // into the other operand. These functions must pass the NaN on instead.
    for (const char* e : {"MAX(N;1)", "SIGNE(N)", "FCT_SI(N;1)", "FCT_SUPERIEURE(N;1)", "FCT_NOT(N)"}) {
        p.SetExpression(e);
        EXPECT_TRUE(std::isnan(p.Value())) << e;
    }
}

// The same failure shows in two ways: Evaluer returns false, Value throws EErreurEvaluation.
TEST(FormuleParser, DivisionEntiereParZeroEstUneErreur) {
    TMonParser p;
    p.SetExpression("7_¤_DIV_¤_0");
    double r;
    EXPECT_FALSE(p.Evaluer(r));
    EXPECT_THROW(p.Value(), EErreurEvaluation);
    p.SetExpression("7_¤_MOD_¤_0");
    EXPECT_FALSE(p.Evaluer(r));
    // The failure of one evaluation does not stick to the next.
    p.SetExpression("7_¤_MOD_¤_4");
    EXPECT_EQ(p.Value(), 3);
    p.SetExpression("1/0");
    EXPECT_FALSE(p.Evaluer(r)); // division by zero of the arithmetic
    p.SetExpression("LN(-1)");
    EXPECT_FALSE(p.Evaluer(r));
}

struct CasErreur {
    const char* expression;
    const char* message;
};

// Unless an error handler is installed, these refusals are thrown by SetExpression itself, and
// ParserError stays set afterwards. The sum of 22 terms has 21 additions, one more than the
// longest chain accepted at the end of this test.
TEST(FormuleParser, TextesDErreur) {
    const CasErreur cas[] = {
        {"A B", "Erreur d'expression"},
        {"(1+2", "Il manque une parenthèse dans l'expression"},
        {"1+2)", "Il manque une parenthèse dans l'expression"},
        {"FOO(1)", "Erreur dans la formule"},
        {"2X", "Erreur dans la formule"},
        {"1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20+21+22", "Trop d'imbrications dans l'expression"},
        {"SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(SIN(1))))))))))))))"
         ")))))))",
         "Trop d'imbrications dans l'expression"},
    };
    for (const auto& c : cas) {
        TMonParser p;
        try {
            p.SetExpression(c.expression);
            ADD_FAILURE() << c.expression << " compiled";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.expression;
            EXPECT_TRUE(p.ParserError()) << c.expression;
        }
    }
    // "Erreur dans la formule" crosses a boundary as an error (code -3).
    try {
        TMonParser p;
        p.SetExpression("2X");
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ERREUR);
    }
    // 21 terms (20 additions) still compile.
    EXPECT_EQ(Evalue("1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1"), 21);
}

TEST(FormuleParser, TropDOperationsSurUnNiveau) {
    // 64 products side by side on one level.
    std::string e;
    for (int i = 0; i < 64; ++i)
        e += std::string(i ? "+" : "") + "(" + std::to_string(i) + "*2)";
    std::string arbre = "(" + e.substr(0, e.size() / 2) + ")";
    // A balanced tree of sums: ((a+b)+(c+d))+... keeps the depth low and fills a level.
    std::vector<std::string> termes;
    // The 128 products are paired in seven rounds (64, 32, 16, 8, 4, 2, 1). The nesting therefore
    // stays far below the depth limit, and the refusal can only come from the number of
    // operations, with its own message.
    for (int i = 0; i < 128; ++i)
        termes.push_back("(" + std::to_string(i) + "*2)");
    while (termes.size() > 1) {
        std::vector<std::string> suivants;
        // The count is a power of two, so each round pairs every term and none is dropped.
        for (size_t i = 0; i + 1 < termes.size(); i += 2)
            suivants.push_back("(" + termes[i] + "+" + termes[i + 1] + ")");
        termes = suivants;
    }
    TMonParser p;
    try {
        p.SetExpression(termes[0]);
        ADD_FAILURE() << "compiled";
    } catch (const EExpressionTooComplex& ex) {
        EXPECT_STREQ(ex.what(), "Expression trop complexe");
    }
}

// A sign right after an operator and a chained power are refused without an exception from
// SetExpression. The caller has to look at ParserError, or learn of it from Evaluer returning
// false or Value throwing.
TEST(FormuleParser, OperandesRefusesSansException) {
    for (const char* e : {"A*-B", "A^B^C", "A+-B"}) {
        TMonParser p;
        p.SetVariable("A", 2);
        p.SetVariable("B", 3);
        p.SetVariable("C", 4);
        EXPECT_NO_THROW(p.SetExpression(e)) << e;
        EXPECT_TRUE(p.ParserError()) << e;
        double r;
        EXPECT_FALSE(p.Evaluer(r)) << e;
        EXPECT_THROW(p.Value(), EErreurEvaluation) << e;
    }
    TMonParser p;
    p.SetVariable("A", 2);
    p.SetVariable("B", 3);
    // Parentheses make the same operands acceptable: 2*(-3) is -6 and (2^3)^2 is 64.
    p.SetExpression("A*(-B)");
    EXPECT_EQ(p.Value(), -6);
    p.SetExpression("(A^B)^2");
    EXPECT_EQ(p.Value(), 64);
}

// With a handler installed, the error that would otherwise be thrown is given to it once and
// SetExpression returns normally. Value then gives 0, whereas it throws after a refused operand.
TEST(FormuleParser, ErreurSignaleeAuGestionnaire) {
    TMonParser p;
    int appels = 0;
    p.OnParserError = [&](TCustomParser&, const EMathParserError& e) {
        ++appels;
        EXPECT_STREQ(e.what(), "Erreur d'expression");
    };
    EXPECT_NO_THROW(p.SetExpression("A B"));
    EXPECT_EQ(appels, 1);
    EXPECT_TRUE(p.ParserError());
    EXPECT_EQ(p.Value(), 0);
}

TEST(FormuleParser, FonctionsAjouteesEtRetirees) {
    TMonParser p;
    // An added function reads its argument and writes its result through the pointers of the
    // operation. Its name is matched without regard to case, so "double" answers to DOUBLE and a
    // second registration is a clash.
    p.AddFunctionOneParam("double", [](TOperation* o) { *o->Dest = 2 * *o->Arg1; });
    p.SetExpression("DOUBLE(4)");
    EXPECT_EQ(p.Value(), 8);
    EXPECT_THROW(p.AddFunctionOneParam("DOUBLE", nullptr), EBadName);
    EXPECT_THROW(p.AddFunctionOneParam("2X", nullptr), EBadName);
    // Removing a function also empties the current expression, so no compiled call to it remains.
    p.ClearFunction("DOUBLE");
    EXPECT_EQ(p.Expression(), "");
    EXPECT_THROW(p.SetExpression("DOUBLE(4)"), EOleSysError);
}

// Every parser starts with the built-in functions; what one adds or removes stays its own.
TEST(FormuleParser, FonctionsPropresAChaqueParser) {
    TMonParser a, b;
    const auto internes = a.NomsFonctions();
    ASSERT_EQ(internes.size(), 49u);
    a.AddFunctionOneParam("double", [](TOperation* o) { *o->Dest = 2 * *o->Arg1; });
    a.AddFunctionTwoParam("ecart", [](TOperation* o) { *o->Dest = *o->Arg1 - *o->Arg2; });
    a.ClearFunction("SIN");
    a.ClearFunction("MAX");
    b.ClearFunctions();
    b.AddFunctionOneParam("triple", [](TOperation* o) { *o->Dest = 3 * *o->Arg1; });
    // Built after a and b were changed, c shows that their changes did not reach the set a new
    // parser starts from.
    TMonParser c;
    struct Cas {
        TMonParser& p;
        const char* texte;
        double valeur; // NaN: the text is refused
    };
    const double refus = std::numeric_limits<double>::quiet_NaN();
    const Cas cas[] = {
        {a, "DOUBLE(4)+ECART(5;1)", 12}, {a, "COS(0)+MIN(2;3)", 3},   {a, "SIN(0)", refus},
        {a, "MAX(1;2)", refus},          {a, "TRIPLE(1)", refus},     {b, "TRIPLE(2)", 6},
        {b, "COS(0)", refus},            {b, "DOUBLE(1)", refus},     {c, "SIN(0)+MAX(1;2)+COS(0)", 3},
        {c, "DOUBLE(1)", refus},         {c, "TRIPLE(1)", refus},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.texte);
        // NaN differs from itself, so the mark for a refused text has to be recognised with isnan
        // rather than ==.
        if (std::isnan(k.valeur)) {
            EXPECT_THROW(k.p.SetExpression(k.texte), EOleSysError);
        } else {
            k.p.SetExpression(k.texte);
            EXPECT_EQ(k.p.Value(), k.valeur);
        }
    }
    // Two functions added and two removed bring a back to 49, so the size alone proves little; the
    // cases above tell which names are present.
    EXPECT_EQ(a.NomsFonctions().size(), internes.size());
    EXPECT_EQ(b.NomsFonctions(), std::vector<std::string>{"TRIPLE"});
    EXPECT_EQ(c.NomsFonctions(), internes);
}

// Setting the same seed again restarts the sequence, and both names draw from the same generator,
// so the first draw is identical. It lies in [0, 10).
TEST(FormuleParser, AleatoireReproductibleAvecUneGraine) {
    parser_etat::FixeGraineAleatoire(42);
    const double a = Evalue("RANDOM(10)");
    parser_etat::FixeGraineAleatoire(42);
    EXPECT_EQ(Evalue("ALEATOIRE(10)"), a);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 10);
}

TEST(FormuleParser, PointCourantEtRampe) {
    TMonParser p;
    p.SetExpression("FCT_RAMPE(0)*10+NUMPOINT(0)");
    // Point 5 of 10 gives a ramp of 0.5, so 0.5*10 + 5 = 10.
    EXPECT_EQ(p.ValeurAuPoint(5, 10), 10);
    EXPECT_EQ(p.ValeurAuPoint(0, 0), 10); // point count 0: the ramp gives 1
}

TEST(FormuleParser, LongueFormuleLegitime) {
    // A sum of 12 terms with nested calls (19 levels deep) compiles and evaluates.
    std::string e;
    double attendu = 0;
    for (int k = 0; k < 12; ++k) {
        e += std::string(k ? "+" : "") + "MAX(" + std::to_string(k) + "*X^2/(1+ABS(SIN(X)-COS(X)));" +
             std::to_string(k) + "_¤_MOD_¤_7)";
        const double x = 0.5;
        // The expected value is built term by term with the same formula. At x = 0.5 either side
        // of MAX can win: for k = 6 the remainder 6 does, for k = 7 the remainder is 0 and the
        // quotient, about 1.25, does. std::sin works in radians, so the shared mode must be
        // radians too.
        attendu += std::max(k * x * x / (1 + std::fabs(std::sin(x) - std::cos(x))), double(k % 7));
    }
    TMonParser p;
    p.SetExpression(e);
    p.X = 0.5;
    EXPECT_NEAR(p.Value(), attendu, 1e-9);
}

TEST(FormuleParser, TexteAdversaireRefuseVite) {
    // Deep and wide texts must end with an error quickly, whatever their shape.
    std::string profond(2000, '(');
    profond += "1";
    profond += std::string(2000, ')');
    std::string large;
    // These parentheses are never closed, unlike the 2000 balanced ones above; the third text is
    // wide instead, with 900 groups side by side at no great depth.
    for (int i = 0; i < 1200; ++i)
        large += "-(";
    std::string parentheses;
    for (int i = 0; i < 900; ++i)
        parentheses += "(1)*(1)-";
    parentheses += "1";
    for (const std::string& e : {profond, large, parentheses}) {
        const auto t0 = std::chrono::steady_clock::now();
        TMonParser p;
        try {
            p.SetExpression(e);
            double r;
            // A refusal and a successful compilation are both accepted, since only the time
            // counts; if the text compiles, its evaluation is timed as well.
            p.Evaluer(r);
        } catch (const std::exception&) {
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // A hang detector only: the one-second goal is measured by the benchmark.
        EXPECT_LT(s, 60.0) << e.substr(0, 40);
    }
}

} // namespace
