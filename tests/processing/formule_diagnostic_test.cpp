// Formulas and models that do not compile: the message of the failure followed by the reason and
// the position found on the text as the user wrote it, through the engine (spreadsheet and
// calculation sheet) and the function of X (models).
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/formules/diagnosticformule.h"
#include "processing/racine/traitement.h"
#include "shared/moteurcalcul.h"
#include "shared/runtime.h"
#include "shared/courbes.h"
#include "shared/modelisateur.h"
#include "tests/processing/bibliotheques_reelles.h"
#include "tests/processing/formule_document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using doc_test::TDocument;

class FormuleDiagnostic : public ::testing::Test {
protected:
    void SetUp() override {
        racine = TExceptionCOM::Create<TTraitement>();
        OleCheck(racine->Init(doc.Get()));
        doc->Ajoute("EA1", {1, 2, 3, 4});
        doc->Ajoute("αβ", {1, 2, 3, 4});
        doc->constantes->Fixe("k", 2);
        OleCheck(racine->CoMoteurCalcul(moteur.Put()));
    }
    void TearDown() override {
        moteur = nullptr;
        OleCheck(racine->CleanBeforeNil());
    }
    // The error text of a formula given to the engine; empty when it compiles.
    std::string Erreur(const std::string& formule) {
        if (moteur->Set_Formule(formule) == S_OK) return {};
        TErrorInfo info;
        return PiroxGetErrorInfo(&info) ? info.Description : "?";
    }

    ComPtr<TDocument> doc = TExceptionCOM::Create<TDocument>();
    ComPtr<ITraitement> racine;
    ComPtr<IMoteurCalcul> moteur;
};

const std::string kParenthese = "Il manque une parenthèse dans l'expression";
const std::string kFormule = "Erreur dans la formule";

TEST_F(FormuleDiagnostic, MessagesRaisonsEtPositions) {
    struct TCas {
        const char* formule;
        std::string attendu;
    } cas[] = {
        // Unclosed parenthesis: expected at the end of the text.
        {"EA1*(2+1", kParenthese + " : parenthèse fermante attendue, position 9"},
        {"sin(EA1", kParenthese + " : parenthèse fermante attendue, position 8"},
        {"EA1)*2", kParenthese + " : parenthèse fermante sans parenthèse ouvrante, position 4"},
        // Unknown function, at its name.
        {"sinn(EA1)", kFormule + " : fonction inconnue « sinn », position 1"},
        {"2*foo(EA1)", kFormule + " : fonction inconnue « foo », position 3"},
        // Empty operand.
        {"EA1*2+", kFormule + " : opérande attendu, position 7"},
        {"EA1*(+)", kFormule + " : opérande attendu, position 7"},
        {"max(EA1;)", kFormule + " : opérande attendu, position 9"},
        // Unknown variable.
        {"EA1+ZZ*2", kFormule + " : variable inconnue « ZZ », position 5"},
        {"αβ*γ", kFormule + " : variable inconnue « γ », position 4"},
        // Other faults the parser refuses.
        {"2X", kFormule + " : nombre incorrect « 2X », position 1"},
        {"EA1*-EA1", kFormule + " : signe après un opérateur : le mettre entre parenthèses, position 5"},
        {"2^EA1^2", kFormule + " : puissance de puissance : écrire (a^b)^c, position 6"},
        {"EA1*2!", kFormule + " : caractère inattendu « ! », position 6"},
        // A function without its argument, at the closing parenthesis.
        {"sin()", kFormule + " : argument attendu, position 5"},
        {"2*max()+1", kFormule + " : argument attendu, position 7"},
        // Operands side by side: the operator they lack, at the second one.
        {"EA1 EA1", kFormule + " : opérateur attendu, position 5"},
        {"2  EA1*3", kFormule + " : opérateur attendu, position 4"},
        {"EA1*(k EA1)", kFormule + " : opérateur attendu, position 8"},
        // A name with blanks none of whose beginnings is known stays an unknown variable.
        {"ZZ EA1", kFormule + " : variable inconnue « ZZ EA1 », position 1"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Erreur(c.formule), c.attendu) << c.formule;
    // Formulas that compile are left alone, whatever the diagnosis would say of them.
    for (const char* bon : {"EA1*2", "-EA1*k", "EA1*-2", "αβ+1", "EA1[2]+EA1[i-1]", "EA1.max/2", "7 div 2",
                            "si(EA1>2;1;0)", "max(EA1;2)", "2,5*EA1", "1e-3*EA1", "(EA1^2)^2"})
        EXPECT_EQ(Erreur(bon), "") << bon;
}

// A curve's abscissa named as the grid heads it, or without its final "_", says how to write it; the
// curve named beside it first, then the first curve of that abscissa; two curves of one name by their
// index. What compiles is computed as before.
TEST_F(FormuleDiagnostic, AbscisseDUneCourbeNommee) {
    doc->Ajoute("U", {1, 2}, "Temps_");
    doc->Ajoute("V", {1, 2}, "Temps_");
    doc->Ajoute("W", {1, 2}, "Volume");
    doc->Ajoute("W", {1, 2}, "Volume").y->index = 2;
    const std::string u = " : « Temps_ » est l'abscisse d'une courbe : écrivez U.x";
    struct TCas {
        const char* formule;
        std::string attendu;
    } cas[] = {
        {"Temps_*2", kFormule + u + ", position 1"},
        {"5*(1-exp(-Temps_/0.3))", kFormule + u + ", position 11"},
        {"exp(-Temps/0.3)", kFormule + " : « Temps » est l'abscisse d'une courbe : écrivez U.x, position 6"},
        {"TEMPS_ + 1", kFormule + " : « TEMPS_ » est l'abscisse d'une courbe : écrivez U.x, position 1"},
        {"Temps_ (EA1)*2", kFormule + u + ", position 1"},
        {"2*Temps_(V)", kFormule + " : « Temps_ » est l'abscisse d'une courbe : écrivez V.x, position 3"},
        {"t*2", kFormule + " : « t » est l'abscisse d'une courbe : écrivez EA1.x, position 1"},
        {"volume/2", kFormule + " : « volume » est l'abscisse d'une courbe : écrivez W{1}.x, position 1"},
        // Another unknown name stays unknown.
        {"Temps2*2", kFormule + " : variable inconnue « Temps2 », position 1"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Erreur(c.formule), c.attendu) << c.formule;
    for (const char* bon : {"U.x*2", "exp(-V.x/0.3)", "EA1.x+U"})
        EXPECT_EQ(Erreur(bon), "") << bon;
    std::string r;
    EXPECT_NE(moteur->CalculAvecAffectation("y", " Temps_*2", &r), S_OK);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, kFormule + u + ", position 1");
}

// The calculation sheet's assignments give the same text.
TEST_F(FormuleDiagnostic, AffectationDeLaFeuille) {
    std::string r;
    EXPECT_NE(moteur->CalculAvecAffectation("y", "EA1*(2", &r), S_OK);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, kParenthese + " : parenthèse fermante attendue, position 7");
    // As the sheet cuts a line "y = sinn(EA1)": positions from the formula's first character.
    EXPECT_NE(moteur->CalculAvecAffectation("y", " sinn(EA1)", &r), S_OK);
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, kFormule + " : fonction inconnue « sinn », position 1");
    // Nothing after "=": an error, never 0.
    for (const char* vide : {"", " ", "  \t"}) {
        EXPECT_NE(moteur->CalculAvecAffectation("r", vide, &r), S_OK) << "[" << vide << "]";
        ASSERT_TRUE(PiroxGetErrorInfo(&info));
        EXPECT_EQ(info.Description, kFormule + " : opérande attendu, position 1") << "[" << vide << "]";
    }
}

// A model: every name is a coefficient, so the form alone is checked; the positions are those of the
// formula as typed (the abscissa's own name, not X).
TEST(FonctionXDiagnostic, ModelesQuiNeCompilentPas) {
    struct TCas {
        const char* formule;
        std::string attendu;
    } cas[] = {
        {"a*sin(", kParenthese + " : parenthèse fermante attendue, position 7"},
        {"a*sinn(temps)", kFormule + " : fonction inconnue « sinn », position 3"},
        {"a*temps+", kFormule + " : opérande attendu, position 9"},
        {"a*(temps+)", kFormule + " : opérande attendu, position 10"},
    };
    for (const auto& c : cas) {
        TClass_FonctionCalcul f;
        f.SetNomDesX("temps");
        f.SetNomDesY("v");
        f.SetFormule(c.formule);
        try {
            f.VerifieFormule();
            ADD_FAILURE() << c.formule << ": no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.attendu) << c.formule;
        }
    }
    TClass_FonctionCalcul f;
    f.SetNomDesX("temps");
    f.SetFormule("a*sin(ω*temps+φ)+b");
    EXPECT_NO_THROW(f.VerifieFormule());
    // The coefficients being known, the compilation says the same.
    f.SetFormule("a*sin(");
    f.AffecteVariable("a", 1);
    try {
        f.Convertir(1);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), kParenthese + " : parenthèse fermante attendue, position 7");
    }
}

// The modelling service: a user model that does not compile is an error that says why, never a fit
// that did not converge.
TEST(ModelisationDiagnostic, ModeleUtilisateurQuiNeCompilePas) {
    TBibliothequesReelles b;
    b.Charge(nullptr);
    if (::testing::Test::HasFatalFailure()) return;
    {
        ComPtr<ICourbes2D> courbes;
        OleCheck(b.edition->Courbes(courbes.Put()));
        ComPtr<ICourbe2D> source, cible;
        OleCheck(courbes->CreationCourbe2DEx("v", "temps", "", "", 20, WB_FALSE, WB_TRUE, source.Put()));
        OleCheck(courbes->CreationCourbe2DEx("M", "tm", "", "", 0, WB_FALSE, WB_TRUE, cible.Put()));
        ComPtr<ICourbe1D> x, y;
        OleCheck(source->Get_X(x.Put()));
        OleCheck(source->Get_Y(y.Put()));
        for (int i = 0; i < 20; ++i) {
            OleCheck(x->Set_Valeur(i * 0.1, i));
            OleCheck(y->Set_Valeur(std::sin(i * 0.1), i));
        }
        ComPtr<IModelisateur> m;
        OleCheck(b.traitement->CoModelisateur(m.Put()));
        OleCheck(m->Set_CourbeSource(source.Get()));
        OleCheck(m->Set_CourbeCible(cible.Get()));
        OleCheck(m->Set_TypeModele(18));
        struct TCas {
            const char* formule;
            std::string attendu;
        } cas[] = {
            {"a*sin(", kParenthese + " : parenthèse fermante attendue, position 7"},
            {"a*sinn(temps)", kFormule + " : fonction inconnue « sinn », position 3"},
            {"a*temps+", kFormule + " : opérande attendu, position 9"},
        };
        for (const auto& c : cas) {
            OleCheck(m->Set_FormuleUser(c.formule));
            WordBool valide = WB_TRUE;
            EXPECT_NE(m->CalculerPremiereModelisation(&valide), S_OK) << c.formule;
            EXPECT_EQ(valide, WB_FALSE) << c.formule;
            TErrorInfo info;
            ASSERT_TRUE(PiroxGetErrorInfo(&info));
            EXPECT_EQ(info.Description, c.attendu) << c.formule;
        }
    }
    b.Libere();
}

TEST(DiagnosticFormule, SansFauteRien) {
    EXPECT_FALSE(DiagnostiqueFormule("a+b*(c-d)/e^2", nullptr));
    EXPECT_FALSE(DiagnostiqueFormule("", nullptr));
    EXPECT_EQ(MessageAvecDiagnostic("M", {}), "M");
    EXPECT_TRUE(FonctionDuLangage("deriv"));
    EXPECT_TRUE(FonctionDuLangage("SIN"));
    EXPECT_FALSE(FonctionDuLangage("sinn"));
}

} // namespace
