/*
 * Checks a function of one variable with named coefficients, first through TClass_FonctionCalcul
 * and then through its IFonctionCalcul interface. A formula is typed with the user's own abscissa
 * name, held internally in terms of X, and compiled when Convertir needs it. Coefficients live in
 * two places: the stored values, set by name, and the compiled values, reached by index. Several
 * tests therefore depend on the order of assignments and Convertir calls, since a compilation
 * copies the stored values over the indexed ones.
 */
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/formules/fonctioncalcul.h"
#include "processing/formules/parser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FonctionX, CoefficientsNommes) {
    TClass_FonctionCalcul f;
    f.SetNomDesX("t");
    f.SetFormule("a*t+b");
    EXPECT_EQ(f.FormuleEnX(), "a*X+b");
    EXPECT_EQ(f.FormuleEnNomDeX(), "a*t+b");
    // Coefficient names come back as one string separated by carriage returns, without the
    // abscissa.
    EXPECT_EQ(f.FournirVariable(), "a\rb");
    f.AffecteVariable("a", 3);
    f.AffecteVariable("b", 1);
    EXPECT_EQ(f.Convertir(2), 7);
    // Lookup by name ignores case, so "A" finds a; a name that is no coefficient gives NaN instead
    // of an exception.
    EXPECT_EQ(f.ValeurVariable("A"), 3);
    EXPECT_TRUE(std::isnan(f.ValeurVariable("c")));
    EXPECT_EQ(f.FournirFormuleEtVariableMarque(), "#a#*t+#b#");
    EXPECT_EQ(f.FournirFormuleEtVariableMarque(false), "#a#*X+#b#");
}

TEST(FonctionX, ConversionsDuNomDeLAbscisse) {
    struct {
        const char* formule;
        const char* nomX;
        const char* nomY;
        const char* enX;
    } const cas[] = {
        {"a*t+b", "t", "", "a*X+b"},    {"a*t+x", "t", "", "a*t+x"}, // t and x together: nothing converted
        {"2*t.U", "t", "U", "2*X"},                                  // the abscissa of U written t.U
        {"2*U.x+1", "t", "U", "2*X+1"},                              // and written U.x
        {"sin(T)", "t", "", "sin(X)"},                               // tokens compared without regard to case
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TClass_FonctionCalcul::ConversionNomReelenX(c.formule, c.nomX, c.nomY), c.enX) << c.formule;
    }
    EXPECT_EQ(TClass_FonctionCalcul::ConversionXenNomReel("a*X+b*x", "t"), "a*t+b*t");
    // The target name t already stands in the formula, so X is left alone: replacing it would
    // merge two distinct names into one.
    EXPECT_EQ(TClass_FonctionCalcul::ConversionXenNomReel("a*X+t", "t"), "a*X+t");
}

TEST(FonctionX, RecompileSeulementApresUnChangement) {
    TClass_FonctionCalcul f;
    f.SetNomDesX("t");
    f.SetFormule("a*t");
    f.AffecteVariable("a", 3);
    EXPECT_EQ(f.Convertir(1), 3);
    EXPECT_TRUE(f.VariableValider());
    f.AffecteVariable("a", 3); // same value: still valid
    EXPECT_TRUE(f.VariableValider());
    f.AffecteVariable("a", 4);
    // A new value only clears the valid flag; the next Convertir recompiles, giving 4*1 = 4.
    EXPECT_FALSE(f.VariableValider());
    EXPECT_EQ(f.Convertir(1), 4);
    f.SetFormule("a*t");
    EXPECT_TRUE(f.VariableValider()); // same text: nothing happens
    // A NaN value is stored, never taken as equal.
    f.AffecteVariable("a", NAN);
    EXPECT_FALSE(f.VariableValider());
    EXPECT_TRUE(std::isnan(f.Convertir(1)));
}

TEST(FonctionX, AccesRapideAuxCoefficients) {
    TClass_FonctionCalcul f;
    f.SetNomDesX("t");
    f.SetFormule("a*t+b");
    f.AffecteVariable("a", 3);
    f.AffecteVariable("b", 1);
    EXPECT_EQ(f.Convertir(2), 7);
    // Index 0 is a. Only the compiled value changes, so the result is 5*2+1 = 11 while the stored
    // a stays 3.
    f.AffecteVariableRapide(0, 5);
    EXPECT_TRUE(f.VariableValider()); // no recompilation
    EXPECT_EQ(f.Convertir(2), 11);
    EXPECT_EQ(f.ValeurVariableRapide(0), 5);
    EXPECT_EQ(f.ValeurVariable("a"), 3); // the stored value is unchanged
    f.AffecteVariable("c", 10);
    f.AffecteVariableRapide(2, 20); // index 2 reaches the coefficient added last
    EXPECT_EQ(f.ValeurVariableRapide(2), 20);
    EXPECT_EQ(f.Convertir(2), 7); // the compilation wrote the stored value of a back
    f.SetFormule("a*t+b+c");
    // The new text forces a compilation from stored values: 3*2+1+10 = 17. The 20 written by index
    // to c is lost.
    EXPECT_EQ(f.Convertir(2), 17);
    // With a, b and c the valid indices are 0 to 2, and both ends are checked.
    EXPECT_THROW(f.AffecteVariableRapide(3, 1), std::out_of_range);
    EXPECT_THROW(f.ValeurVariableRapide(-1), std::out_of_range);
}

TEST(FonctionX, LettresGrecquesEtErreurs) {
    TClass_FonctionCalcul f;
    f.SetNomDesX("t");
    f.SetFormule("U0*exp(-t/τ)");
    f.AffecteVariable("τ", 2);
    f.AffecteVariable("U0", 5);
    EXPECT_EQ(f.ValeurVariable("τ"), 2);
    EXPECT_NEAR(f.Convertir(2), 5 * std::exp(-1.0), 1e-12);
    // The names do not follow the order of assignment: τ was set first, yet U0 is listed first.
    EXPECT_EQ(f.FournirVariable(), "U0\rτ");
    f.SetFormule("t _¤_DIV_¤_ 0");
    f.SetFormule("t_¤_DIV_¤_0");
    EXPECT_TRUE(std::isnan(f.Convertir(2)));
    f.SetFormule("2t");
    // A formula that does not compile throws and stays invalid, unlike a failed calculation, which
    // gives NaN.
    EXPECT_THROW(f.Convertir(1), std::exception);
    EXPECT_FALSE(f.VariableValider());
}

TEST(FonctionX, InterfaceEtModeRadianPartage) {
    ComPtr<IFonctionCalcul> f = TExceptionCOM::Create<TFonctionCalcul>();
    // The angle mode is held outside f, so it is saved here and put back at the end for the other
    // tests.
    const bool ancien = parser_etat::ModeRadian();
    OleCheck(f->Set_NomDesX("t"));
    OleCheck(f->Set_Formule("a*sin(t)"));
    OleCheck(f->AffecteVariable("a", 2));
    OleCheck(f->Set_ModeRadian(0));
    double y = 0;
    // In degrees sin(90) is 1, hence 2*1 = 2.
    OleCheck(f->Convertir(90, &y));
    EXPECT_NEAR(y, 2, 1e-12);
    int16_t radian = 1;
    OleCheck(f->Get_ModeRadian(&radian));
    EXPECT_EQ(radian, 0);
    OleCheck(f->Set_ModeRadian(-1));
    std::string texte;
    OleCheck(f->Get_Formule(&texte));
    EXPECT_EQ(texte, "a*sin(t)");
    OleCheck(f->FournirFormuleEtVariableMarque(&texte));
    EXPECT_EQ(texte, "#a#*sin(t)");
    OleCheck(f->Get_FormuleEnX(&texte));
    EXPECT_EQ(texte, "a*sin(X)");
    int16_t valide = 0;
    OleCheck(f->Get_Valide(&valide));
    EXPECT_EQ(valide, -1);
    // An index out of range comes back as a negative HRESULT here, where the class itself throws
    // std::out_of_range.
    EXPECT_LT(f->AffecteVariableRapide(7, 1), 0);
    parser_etat::ModeRadian() = ancien;
}

} // namespace
