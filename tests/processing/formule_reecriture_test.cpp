/*
 * Checks the path of a formula typed by the user: ReecritFormule turns it into the internal
 * syntax, PrepareFormule gives the text that TMonParser evaluates, and JetonsFormule cuts it into
 * tokens. Expected texts are compared character by character, so the internal spellings are part
 * of what is fixed here. The angle mode and the default point count are settings that outlive a
 * call, and a directive in a formula changes the former. The last tests exercise
 * TExpressionFormule, the pattern search and replacement, on its own, in sequence and from several
 * threads.
 */
#include "processing/formules/expressionreguliere.h"
#include "processing/formules/parser.h"
#include "processing/formules/prepareformule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Cas {
    const char* formule;
    const char* attendu;
};

// ModeRadian and NbPointDefaut return references to settings that outlive a test. The fixture puts
// the angle mode back as it found it and sets the count to 1000 before and after, so tests may
// change both freely.
class FormuleReecriture : public ::testing::Test {
protected:
    void SetUp() override {
        ancienMode = parser_etat::ModeRadian();
        NbPointDefaut() = 1000;
    }
    void TearDown() override {
        parser_etat::ModeRadian() = ancienMode;
        NbPointDefaut() = 1000;
    }
    // EXPECT and not ASSERT: a wrong row names its formula and the following rows still run.
    void Verifie(const Cas* debut, const Cas* fin) {
        for (const Cas* c = debut; c != fin; ++c)
            EXPECT_EQ(ReecritFormule(c->formule), c->attendu) << c->formule;
    }
    bool ancienMode = true;
};

// Arguments left out are filled in by the rewriting. A special call becomes one long name: its
// arguments joined by _hugy4882_, then _X7496X_ and the function. So deriv(U) gets the abscissa
// U_X and a 0, while deriv(U;t) keeps T as abscissa and gets only the 0. The decimal comma of 2,5
// becomes a point on the way.
TEST_F(FormuleReecriture, ArgumentsParDefaut) {
    const Cas cas[] = {
        {"rampe(5)", "(((5)-(0))*Fct_Rampe(1000)+(0))"},
        {"rampe(2;8)", "(((8)-(2))*Fct_Rampe(1000)+(2))"},
        {"constante(3)", "Fct_Constante(3;1000)"},
        {"deriv(U)", "U_hugy4882_U_X_hugy4882_0_X7496X_Fct_deriv"},
        {"deriv(U;3)", "U_hugy4882_U_X_hugy4882_3_X7496X_Fct_deriv"},
        {"deriv(U;t)", "U_hugy4882_T_hugy4882_0_X7496X_Fct_deriv"},
        {"der2(U)", "U_hugy4882_U_X_hugy4882_13_X7496X_Fct_der2"},
        {"der2(U;5)", "U_hugy4882_U_X_hugy4882_5_X7496X_Fct_der2"},
        {"der2(U;t)", "U_hugy4882_T_hugy4882_13_X7496X_Fct_der2"},
        {"integ(U)", "U_hugy4882_U_X_hugy4882_0_hugy4882_0_X7496X_Fct_integ"},
        {"integ(U;t)", "U_hugy4882_T_hugy4882_0_hugy4882_0_X7496X_Fct_integ"},
        {"integ(U;1;2,5)", "U_hugy4882_U_X_hugy4882_1_hugy4882_2.5_X7496X_Fct_integ"},
        {"seuil(U;1;2)", "U_hugy4882_U_X_hugy4882_1_hugy4882_2_X7496X_Fct_seuil"},
        {"lissage(U)", "U_hugy4882_10_X7496X_Fct_lissage"},
        {"cretemaxi(U)", "U_hugy4882_NAN_X7496X_Fct_cretemaxi"},
        {"cretemini(U)", "U_hugy4882_NAN_X7496X_Fct_cretemini"},
        {"trierx(U)", "U_hugy4882_0_hugy4882_x_X7496X_Fct_trier"},
        {"triery(U)", "U_hugy4882_0_hugy4882_y_X7496X_Fct_trier"},
        {"trierx(U;1)", "U_hugy4882_1_hugy4882_x_X7496X_Fct_trier"},
        {"triery(U;1)", "U_hugy4882_1_hugy4882_y_X7496X_Fct_trier"},
        {"table(4)", "Fct_Constante(4;1000)"},
        {"numpoint*2", "numpoint(0)*2"},
        {"in+1", "0_X7496X_Fct_in+1"},
    };
    Verifie(std::begin(cas), std::end(cas));
    // The count is read at each rewriting: the formula that gave 1000 above must now give 50.
    NbPointDefaut() = 50;
    EXPECT_EQ(ReecritFormule("rampe(5)"), "(((5)-(0))*Fct_Rampe(50)+(0))");
}

// Here the user gives the arguments. U.max and max(U) must end as the same index, U[-500]. A
// negative argument has its sign spelled _lrnuf_Moins_, which leaves no operator character inside
// the long name. A condition becomes the sum of two Fct_Si, the second on the negated test, so
// si(c;1;2) gives a term for 1 and a term for 2.
TEST_F(FormuleReecriture, SyntaxeUtilisateur) {
    const Cas cas[] = {
        {"U.x*2", "U_x*2"},
        {"rampe(1;2;50)", "(((2)-(1))*Fct_Rampe(50)+(1))"},
        {"constante(2;50)", "Fct_Constante(2;50)"},
        {"table(2;50)", "Fct_Constante(2;50)"},
        {"U.max+1", "U[-500]+1"},
        {"U.min+1", "U[-501]+1"},
        {"U.moy", "U[-502]"},
        {"U.eff*2", "U[-503]*2"},
        {"U.nb-1", "U[-504]-1"},
        {"U.freq", "U[-505]"},
        {"max(U)", "U[-500]"},
        {"min(U)+1", "U[-501]+1"},
        {"2*moy(U)", "2*U[-502]"},
        {"eff(U)", "U[-503]"},
        {"frequence(U)", "U[-505]"},
        {"frequence(U;V)", "U_hugy4882_V_X7496X_Fct_frequence2"},
        {"lissage(U;5)", "U_hugy4882_5_X7496X_Fct_lissage"},
        {"pbas(U;-1)", "U_hugy4882__lrnuf_Moins_1_X7496X_Fct_pBas"},
        {"phaut(U;100)", "U_hugy4882_100_X7496X_Fct_pHaut"},
        {"pbande(U;10;20)", "U_hugy4882_10_hugy4882_20_X7496X_Fct_pBande"},
        {"cretemaxi(U;2)", "U_hugy4882_2_X7496X_Fct_cretemaxi"},
        {"cretemini(U;2)", "U_hugy4882_2_X7496X_Fct_cretemini"},
        {"integ(U;t;1;2)", "U_hugy4882_T_hugy4882_1_hugy4882_2_X7496X_Fct_integ"},
        {"deriv(U;t;2)", "U_hugy4882_T_hugy4882_2_X7496X_Fct_deriv"},
        {"der2(U;t;2)", "U_hugy4882_T_hugy4882_2_X7496X_Fct_der2"},
        {"seuil(U;t;1;-2)", "U_hugy4882_T_hugy4882_1_hugy4882__lrnuf_Moins_2_X7496X_Fct_seuil"},
        {"trier(U;1;y)", "U_hugy4882_1_hugy4882_Y_X7496X_Fct_trier"},
        {"in(2)", "2_X7496X_Fct_in"},
        {"out(3)", "3_hugy4882__X7496X_Fct_out"},
        {".tempo 100", "tempo(100)"},
        {"dephasage(U;V)", "U_hugy4882_V_X7496X_Fct_dephas"},
        {"peigne(1;2;3)", "1_hugy4882_2_hugy4882_3_X7496X_Fct_peigne"},
        {"creneau(1;2;3)", "1_hugy4882_2_hugy4882_3_X7496X_Fct_creneau"},
        {"triangle(-1;1;50)", "_lrnuf_Moins_1_hugy4882_1_hugy4882_50_X7496X_Fct_triangle"},
        {"si(a>=b;1;2)", "Fct_Si(Fct_superieure_egale(A;B);1)+Fct_Si(Fct_Not(Fct_superieure_egale(A;B));2)"},
        {"si(a<=b;1;2)", "Fct_Si(Fct_inferieure_egale(A;B);1)+Fct_Si(Fct_Not(Fct_inferieure_egale(A;B));2)"},
        {"si(a=b;1;2)", "Fct_Si(Fct_egale(A;B);1)+Fct_Si(Fct_Not(Fct_egale(A;B));2)"},
        {"si(a>b;1;2)", "Fct_Si(Fct_superieure(A;B);1)+Fct_Si(Fct_Not(Fct_superieure(A;B));2)"},
        {"si(a<b;1;2)", "Fct_Si(Fct_inferieure(A;B);1)+Fct_Si(Fct_Not(Fct_inferieure(A;B));2)"},
        {"si(c;1;2)", "Fct_Si(C;1)+Fct_Si(Fct_Not(C);2)"},
    };
    Verifie(std::begin(cas), std::end(cas));
}

// Forms close to a rule that must not be taken for it: max with two arguments stays the ordinary
// MAX and does not become U[-500], and 7div2 without blanks is not split. In the last row the
// comparison is found outside the parentheses of sin(a), which stay whole.
TEST_F(FormuleReecriture, CasParticuliers) {
    const Cas cas[] = {
        {"2,5*U", "2.5*U"},
        {"max(a;b)", "MAX(A;B)"},
        {"2-deriv(U)", "2-U_hugy4882_U_X_hugy4882_0_X7496X_Fct_deriv"},
        {"7div2", "7DIV2"},
        {"si(sin(a)>b;1;2)",
         "Fct_Si(Fct_superieure(SIN(A);B);1)+Fct_Si(Fct_Not(Fct_superieure(SIN(A);B));2)"},
    };
    Verifie(std::begin(cas), std::end(cas));
}

TEST_F(FormuleReecriture, DirectivesDAngle) {
    parser_etat::ModeRadian() = true;
    // The mode starts as radian, so the false read next can only come from the directive. The
    // directive leaves the text but its line break stays.
    EXPECT_EQ(ReecritFormule(".degré\r\nsin(90)"), "\r\nSIN(90)");
    EXPECT_FALSE(parser_etat::ModeRadian());
    EXPECT_EQ(ReecritFormule(".radian"), "");
    EXPECT_TRUE(parser_etat::ModeRadian());
    // Both present: radians win.
    ReecritFormule(".degre\n.radian");
    EXPECT_TRUE(parser_etat::ModeRadian());
}

TEST_F(FormuleReecriture, JetonsDivModEtBlancs) {
    EXPECT_EQ(JetonsFormule("7 div 2"), (std::vector<std::string>{"7", "_¤_DIV_¤_", "2"}));
    EXPECT_EQ(JetonsFormule("a mod b"), (std::vector<std::string>{"A", "_¤_MOD_¤_", "B"}));
    // A blank inside a name is kept as ÿ, so that the name remains one word, while blanks around
    // an operator disappear.
    EXPECT_EQ(PrepareFormule("ma courbe * 2"), "MAÿCOURBE*2");
    TMonParser p;
    p.SetExpression(PrepareFormule("7 div 2 + 7 mod 4"));
    // 7 div 2 is 3 and 7 mod 4 is 3, hence 6.
    EXPECT_EQ(p.Value(), 6);
    // Without blanks div is not seen as an operator, and the formula is refused instead of being
    // read as 3.
    EXPECT_THROW(p.SetExpression(PrepareFormule("7div2")), std::exception);
    // A formula made of the directive alone leaves an empty expression.
    EXPECT_EQ(PrepareFormule(".radian"), "");
}

// Rules are passed over when the text lacks their letters: text added in lower case by a rule still
// counts, and a letter the matcher takes for another ("ſ" for "s") keeps every rule in play.
TEST_F(FormuleReecriture, ReglesSautees) {
    const Cas cas[] = {
        {"C0*2+1", "C0*2+1"},
        {"ſi(c;1;2)", "Fct_Si(C;1)+Fct_Si(Fct_Not(C);2)"},
        {"2*ſi(c;1;2)", "2*Fct_Si(C;1)+Fct_Si(Fct_Not(C);2)"},
        {"table(2)*constante(3)", "Fct_Constante(2;1000)*Fct_Constante(3;1000)"},
        {"u.x+rampe(2;8)", "U_x+(((8)-(2))*Fct_Rampe(1000)+(2))"},
        {"é.max", "é[-500]"},
    };
    Verifie(std::begin(cas), std::end(cas));
    // A text that is not UTF-8 is refused whatever rules it could match.
    for (const char* f : {"U\xFF", "\xC3"})
        EXPECT_THROW(ReecritFormule(f), std::exception) << f;
}

// The tokens of a text cut again follow the default point count and the angle directives of the moment.
TEST_F(FormuleReecriture, JetonsReprisSelonLesReglages) {
    using J = std::vector<std::string>;
    // The second round asks again for texts already cut in the first, with the settings changed in
    // between.
    for (int tour = 0; tour < 2; ++tour) {
        SCOPED_TRACE(tour);
        NbPointDefaut() = 1000;
        EXPECT_EQ(JetonsFormule("constante(3)*u"), (J{"Fct_Constante", "(", "3", ";", "1000", ")", "*", "U"}));
        NbPointDefaut() = 50;
        // Same text, other count: tokens kept from an earlier cut under the text alone would still
        // hold 1000.
        EXPECT_EQ(JetonsFormule("constante(3)*u"), (J{"Fct_Constante", "(", "3", ";", "50", ")", "*", "U"}));
        parser_etat::ModeRadian() = true;
        EXPECT_EQ(JetonsFormule(".degré\r\nsin(90)"), (J{"SIN", "(", "90", ")"}));
        // A directive has to act on the mode even when its text has been cut before; returning the
        // right tokens is not enough.
        EXPECT_FALSE(parser_etat::ModeRadian());
        EXPECT_EQ(JetonsFormule(".radian\r\nsin(90)"), (J{"SIN", "(", "90", ")"}));
        EXPECT_TRUE(parser_etat::ModeRadian());
        // Without a directive the mode is left as the previous formula set it.
        EXPECT_EQ(JetonsFormule("sin(90)"), (J{"SIN", "(", "90", ")"}));
        EXPECT_TRUE(parser_etat::ModeRadian());
    }
    // Several threads cutting the same texts get the same tokens.
    NbPointDefaut() = 1000;
    std::atomic<int> fautes{0};
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([&, f] {
            for (int i = 0; i < 200; ++i) {
                // Seven texts, taken by each thread with its own shift: at i = 0 the threads use
                // 0, 1, 2 and 3. The same text is thus cut by several threads over the run.
                const std::string k = std::to_string((i + f) % 7);
                if (JetonsFormule("lissage(u" + k + ")*" + k) !=
                    J{"U" + k + "_hugy4882_10_X7496X_Fct_lissage", "*", k})
                    ++fautes;
            }
        });
    // All threads are joined before the count is read, and before the locals they capture by
    // reference go away.
    for (auto& t : fils)
        t.join();
    EXPECT_EQ(fautes.load(), 0);
}

TEST_F(FormuleReecriture, TexteTropLongOuAdversaire) {
    // Times preparation and parsing together. Exceptions are swallowed because a refusal is as
    // good an outcome as a value here; only the time spent counts.
    const auto chrono = [](const std::string& f) {
        const auto t0 = std::chrono::steady_clock::now();
        try {
            TMonParser p;
            p.SetExpression(PrepareFormule(f));
        } catch (const std::exception&) {
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // 10 kB of nested conditions: refused by its length.
    std::string dix;
    // Twelve characters a turn, so the text stops at 10248.
    while (dix.size() < 10240)
        dix += "si((a>(b;(c;";
    // Hang detectors only: the one-second goal is measured by the benchmark.
    EXPECT_LT(chrono(dix), 60.0);
    // Just under the bound, shaped to make the conditional rules backtrack.
    std::string presque = "si(";
    // 3 characters, 400 turns of 10 and the final 4 make 4007. The groups are left unbalanced on
    // purpose: a rule can begin to match at many places and fail late. Changing the pieces changes
    // how hard this case is.
    while (presque.size() < 4000)
        presque += "(a)>(b(c)>";
    presque += ";1;2";
    EXPECT_LT(chrono(presque), 60.0);
    // Nothing but opening parentheses, 4003 characters in all, with no comparison or closing to
    // stop on.
    std::string parentheses = "si(";
    while (parentheses.size() < 4000)
        parentheses += "((((";
    EXPECT_LT(chrono(parentheses), 60.0);
    // The refusal must carry this exact message, and a normal return counts as a failure.
    try {
        ReecritFormule(dix);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Erreur dans la formule");
    }
}

// Searches one after the other share the thread's match block: a pattern with fewer groups than the
// one before must not see its groups, nor a short text the long one's result.
TEST(ExpressionFormule, GroupesEtTextesSuccessifs) {
    // Four, one, no and two groups, the last one optional, so that consecutive searches differ in
    // group count both ways.
    const TExpressionFormule quatre("(a)(b)(c)(d)"), un("(x)"), aucun("y"), option("(p)(q)?");
    const std::string longTexte(300, 'a');
    // The patterns are held by reference and must outlive the table.
    struct Cas {
        const TExpressionFormule& e;
        std::string texte, modele, attendu;
    };
    // The order of the rows matters. The second runs just after a four-group match: its $2 and $4
    // must come out empty, not as b and d. In "pp" the optional group takes no part, so each p
    // gives "p." and nothing for $2. The last row follows one where $2 was q and must not show it.
    const Cas cas[] = {
        {quatre, "abcd", "$4$3$2$1", "dcba"},
        {un, "-x-", "[$1|$2|$4]", "-[x||]-"},
        {aucun, "yy", "<$0$1>", "<y><y>"},
        {quatre, longTexte + "abcd", "$4", longTexte + "d"},
        {option, "pp", "$1$2.", "p.p."},
        {quatre, "abcd", "$2", "b"},
        {option, "pq", "[$2]", "[q]"},
        {option, "p", "[$2]", "[]"},
    };
    // A second round makes the first row follow the last one, a sequence that a single round would
    // not test.
    for (int tour = 0; tour < 2; ++tour)
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.texte.substr(0, 10) + " " + c.modele);
            EXPECT_EQ(c.e.Remplace(c.texte, c.modele), c.attendu);
        }
    EXPECT_TRUE(un.Trouve("axa"));
    EXPECT_FALSE(un.Trouve("abcd"));
    EXPECT_TRUE(quatre.Trouve(longTexte + "abcd"));
    // Without the final abcd there is no match, although the search just before on nearly the same
    // text succeeded.
    EXPECT_FALSE(quatre.Trouve(longTexte));
}

// Threads searching at once, each with patterns of different group counts, each get their own results.
TEST(ExpressionFormule, PlusieursFils) {
    const TExpressionFormule deux("(\\d)(\\w)"), trois("(\\w)(\\d)(\\d)");
    std::atomic<int> fautes{0};
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([&, f] {
            // Each thread has its own digit, so a result taken from another thread would be seen.
            const std::string chiffre = std::to_string(f);
            for (int i = 0; i < 500; ++i) {
                // The pattern has two groups, so $3 must be empty: for thread 2, "2z" gives "z2".
                // From the second turn on it follows the three-group search below, whose third
                // group held the digit.
                if (deux.Remplace(chiffre + "z", "$2$1$3") != "z" + chiffre) ++fautes;
                if (trois.Remplace("k" + chiffre + chiffre, "$3$1") != chiffre + "k") ++fautes;
            }
        });
    for (auto& t : fils)
        t.join();
    EXPECT_EQ(fautes.load(), 0);
}

} // namespace
