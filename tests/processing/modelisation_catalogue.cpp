// Model catalogue, formula templates and the parameters' XML form.
#include "core/base/xml/erreurxml.h"
#include "processing/modelisation/listemodeles.h"
#include "core/base/numerique/parametre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// For each type number this pins the displayed name and the formula in its two forms: marked, with
// every parameter between # signs, and plain. InitListeModeles runs before any name or formula is
// read.
TEST(ModelisationCatalogue, NomsEtModeles) {
    InitListeModeles();
    const std::string D = NomDelta(), T = NomTau();
    // D and T are spliced into the expected strings of types 8 and 9 below, so only these two
    // lines fix their exact spelling.
    EXPECT_EQ(D, "z916z");
    EXPECT_EQ(T, "z964z");
    struct {
        int type;
        const char* nom;
        std::string marque;
        std::string simple;
    } const cas[] = {
        {0, "Choisir un modèle", "", ""},
        {1, "Linéaire", "#a#*X", "a*X"},
        {2, "Affine", "#a#*X+#b#", "a*X+b"},
        {4, "Parabole", "#a2#*X^2+#a1#*X+#a0#", "a2*X^2+a1*X+a0"},
        {5, "Puissance", "#a#*X^#b#", "a*X^b"},
        {6, "Exponentiel en X", "#a#*Exp(#b#*X)", "a*Exp(b*X)"},
        {7, "Exponentiel en 1/X", "#a#*Exp(#b#/X)", "a*Exp(b/X)"},
        {10, "Log Népérien", "#a#+#b#*Ln(X)", "a+b*Ln(X)"},
        {11, "Log décimal", "#a#+#b#*Log(X)", "a+b*Log(X)"},
        {12, "Sinus", "#V0#+#Vm#*sin(2*pi*#F#*X+#Phi#)", "V0+Vm*sin(2*pi*F*X+Phi)"},
        {13, "Cosinus", "#V0#+#Vm#*cos(2*pi*#F#*X+#Phi#)", "V0+Vm*cos(2*pi*F*X+Phi)"},
        {14, "Sinus amorti", "#Yo#+#Ym#*Exp(-#m#*2*pi*#Fo#*X)*sin(2*pi*#Fo#*X+#Phi#)",
         "Yo+Ym*Exp(-m*2*pi*Fo*X)*sin(2*pi*Fo*X+Phi)"},
        {15, "Cosinus amorti", "#Yo#+#Ym#*exp(-#m#*2*pi*#Fo#*X)*cos(2*pi*#Fo#*X+#Phi#)",
         "Yo+Ym*exp(-m*2*pi*Fo*X)*cos(2*pi*Fo*X+Phi)"},
        {19, "Constante", "#a#", "a"},
    };
    // The last argument keeps or drops the # marks: type 2 gives "#a#*X+#b#" with true and "a*X+b"
    // with false. The streamed type tells which row failed, since EXPECT lets the loop go on.
    for (const auto& c : cas) {
        EXPECT_EQ(NomModele(c.type), c.nom) << c.type;
        EXPECT_EQ(FormuleModele(c.type, 0, "", true), c.marque) << c.type;
        EXPECT_EQ(FormuleModele(c.type, 0, "", false), c.simple) << c.type;
    }
    EXPECT_EQ(NomModele(3), "Polynôme");
    EXPECT_EQ(NomModele(16), "Série Sinus");
    EXPECT_EQ(NomModele(17), "Série Cosinus");
    EXPECT_EQ(NomModele(18), "Modèle Utilisateur");
    // The names of the rise and decay are their formulas, with the Greek names of the system.
    EXPECT_EQ(NomModele(8), "A*(1-exp(-(X-" + D + ")/" + T + "))+V0");
    // Name and formula are not interchangeable: the name writes exp in lower case, the formula
    // Exp.
    EXPECT_EQ(FormuleModele(8, 0, "", true), "#A#*(1-Exp(-(X-#" + D + "#)/#" + T + "#))+#V0#");
    EXPECT_EQ(NomModele(9), "A*exp(-(X-" + D + ")/" + T + ")+V0");
    EXPECT_EQ(FormuleModele(9, 0, "", false), "A*Exp(-(X-" + D + ")/" + T + ")+V0");
    // Numbers outside the catalogue, above or below, give an empty string and not an exception.
    EXPECT_EQ(NomModele(20), "");
    EXPECT_EQ(NomModele(-1), "");
    EXPECT_EQ(FormuleModele(25, 0, "", true), "");
}

// Here the second argument sets the size of the generated formula, and values out of range are
// clamped, not refused.
TEST(ModelisationCatalogue, FormulesEngendrees) {
    EXPECT_EQ(FormuleModele(3, 0, "", false), "a0");
    EXPECT_EQ(FormuleModele(3, -3, "", false), "a0");
    // Generated terms go up from a0 and keep the exponent in X^1, whereas the fixed parabola of
    // type 4 starts at a2 and writes a plain X.
    EXPECT_EQ(FormuleModele(3, 2, "", true), "#a0#+#a1#*X^1+#a2#*X^2");
    // Degree 12 is cut to 8: the last 9 characters are exactly the term "+#a8#*X^8", so nothing
    // follows it.
    const std::string degre12 = FormuleModele(3, 12, "", true);
    EXPECT_EQ(degre12.substr(degre12.size() - 9), "+#a8#*X^8") << degre12;
    // A series has at least one harmonic, so 0 gives the same single term as 1.
    EXPECT_EQ(FormuleModele(16, 0, "", false), "V0+V1*sin(2*pi*F1*X+Phi1)");
    EXPECT_EQ(FormuleModele(17, 1, "", true), "#V0#+#V1#*cos(2*pi*#F1#*X+#Phi1#)");
    // Seven harmonics are cut to four: V4 is present and V5 is not.
    const std::string quatre = FormuleModele(16, 7, "", false);
    EXPECT_NE(quatre.find("V4*sin(2*pi*F4*X+Phi4)"), std::string::npos);
    EXPECT_EQ(quatre.find("V5"), std::string::npos);
    // Type 18 has no template of its own: the text passed in comes back, with or without its
    // marks.
    EXPECT_EQ(FormuleModele(18, 0, "#k#*X^2", true), "#k#*X^2");
    EXPECT_EQ(FormuleModele(18, 0, "#k#*X^2", false), "k*X^2");
}

// The second parameter leaves Actif unset, which lets the round trip check that the default false
// is read back.
TCollectionParametre DeuxParametres() {
    TCollectionParametre c;
    TParametre* a = c.AjouteParametre();
    a->Nom = "Vm";
    a->ValeurInitial = 1;
    a->ValeurFinal = 2.5;
    a->Actif = true;
    a->Precision = 0.01;
    TParametre* b = c.AjouteParametre();
    b->Nom = "Phi";
    b->ValeurFinal = -0.125;
    return c;
}

TEST(ModelisationParametres, AllerRetourXML) {
    TCollectionParametre c = DeuxParametres();
    const std::string xml = TConversionCollectionParametre::CollectionToString(c);
    // With a start position of 0, rfind can only match at the very beginning, so this means
    // "starts with".
    EXPECT_EQ(xml.rfind("<DATA", 0), 0u) << xml;
    EXPECT_NE(xml.find("TParametre"), std::string::npos);
    TCollectionParametre lue;
    TConversionCollectionParametre::StringToCollection(xml, lue);
    ASSERT_EQ(lue.Count(), 2);
    EXPECT_EQ(lue.Parametre(0)->Nom, "Vm");
    EXPECT_EQ(lue.Parametre(0)->ValeurInitial, 1);
    EXPECT_EQ(lue.Parametre(0)->ValeurFinal, 2.5);
    EXPECT_TRUE(lue.Parametre(0)->Actif);
    // 0.01 has no exact binary form, so strict equality requires the text to carry enough digits
    // to restore the same double.
    EXPECT_EQ(lue.Parametre(0)->Precision, 0.01);
    EXPECT_EQ(lue.Parametre(1)->Nom, "Phi");
    EXPECT_FALSE(lue.Parametre(1)->Actif);

    // The lookup ignores case and returns the final value, 2.5, not the initial 1. An unknown name
    // gives 0, which a caller cannot tell from a parameter whose value is 0.
    EXPECT_EQ(ValeurParametreParNom(xml, "vm"), 2.5);
    EXPECT_EQ(ValeurParametreParNom(xml, "PHI"), -0.125);
    EXPECT_EQ(ValeurParametreParNom(xml, "F"), 0);

    TParametre copie;
    copie.Assign(*c.Parametre(0));
    EXPECT_EQ(copie.Nom, "Vm");
    EXPECT_EQ(copie.Precision, 0.01);
}

TEST(ModelisationParametres, DernierDuMemeNomEtTextesRefuses) {
    TCollectionParametre c = DeuxParametres();
    // "VM" and "Vm" are the same name to the lookup, so 7 instead of 2.5 shows that the last match
    // wins.
    c.AjouteParametre()->Nom = "VM";
    c.Parametre(2)->ValeurFinal = 7;
    EXPECT_EQ(ValeurParametreParNom(TConversionCollectionParametre::CollectionToString(c), "Vm"), 7);

    // Only parameter items: another registered class named in the text is refused.
    std::string xml = TConversionCollectionParametre::CollectionToString(c);
    // The search includes the quotes, hence the 12 characters replaced below. Only the first item
    // is changed: one foreign class is enough to refuse the whole text.
    const size_t pos = xml.find("\"TParametre\"");
    ASSERT_NE(pos, std::string::npos);
    std::string autre = xml;
    autre.replace(pos, 12, "\"TStringList\"");
    TCollectionParametre lue;
    EXPECT_ANY_THROW(TConversionCollectionParametre::StringToCollection(autre, lue));
    // No parameter is called "a", yet the call throws instead of returning 0: a refused text is
    // kept distinct from a missing name.
    EXPECT_ANY_THROW(ValeurParametreParNom(autre, "a"));
}

} // namespace
