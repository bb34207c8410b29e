#include "processing/formules/affectation.h"
#include "processing/racine/traitement.h"
#include "tests/processing/formule_docreel.h"
#include "tests/processing/formule_document.h"

#include <cmath>

namespace {

using docreel::TReponses;

class FormuleAffectation : public docreel::DocumentReel {};

TEST_F(FormuleAffectation, ScalairesEtConstantes) {
    int32_t nb = 0;
    // Without a name the value is shown, nothing is stored.
    EXPECT_EQ(Affecte("", "2*3"), "6");
    OleCheck(constantes->Get_NbConstante(&nb));
    EXPECT_EQ(nb, 0);
    // A name makes (then updates) a constant; the text is read back from the document.
    EXPECT_EQ(Affecte("a", "2*3"), "a = 6");
    EXPECT_EQ(Constante("a"), 6);
    EXPECT_EQ(Affecte(" a ", "a+1"), " a  = 7");
    EXPECT_EQ(Constante("a"), 7);
    OleCheck(constantes->Get_NbConstante(&nb));
    EXPECT_EQ(nb, 1);
    EXPECT_TRUE(reponses->questions.empty());
}

TEST_F(FormuleAffectation, CourbeCreeeOuRemplie) {
    std::vector<double> x(100), y(100);
    for (int i = 0; i < 100; ++i) {
        x[static_cast<size_t>(i)] = i * 0.5;
        y[static_cast<size_t>(i)] = i;
    }
    Courbe("t", y, x);
    EXPECT_EQ(Affecte("U", "t*2"), "[100]");
    ComPtr<ICourbe2D> u = Cherche("U");
    ASSERT_TRUE(u);
    const std::vector<double> uy = Y(u);
    ASSERT_EQ(uy.size(), 100u);
    EXPECT_EQ(uy[99], 198);
    // The new curve takes the abscissa of the curve it was computed from.
    WordBool avecX = WB_FALSE;
    OleCheck(u->Get_AvecX(&avecX));
    EXPECT_TRUE(avecX);
    EXPECT_EQ(X(u), x);

    // An existing curve is overwritten with the formula's point count.
    Courbe("V", {1, -1, 2, -3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(Affecte("U", "ln(V)"), "2 indéfini(s) [10]");
    EXPECT_EQ(Y(Cherche("U")).size(), 10u);
    EXPECT_TRUE(std::isnan(Y(Cherche("U"))[1]));
    // A curve result without a name is stored nowhere.
    EXPECT_EQ(Affecte("", "V*2"), "");
    EXPECT_TRUE(reponses->questions.empty());
}

TEST_F(FormuleAffectation, UnPointDUneCourbe) {
    Courbe("U", {1, 2, 3, 4});
    EXPECT_EQ(Affecte("U[3]", "5"), "U[3] = 5");
    EXPECT_EQ(Y(Cherche("U")), (std::vector<double>{1, 2, 5, 4}));
    // Past the end the curve grows.
    EXPECT_EQ(Affecte("U[6]", "2*4"), "U[6] = 8");
    const std::vector<double> u = Y(Cherche("U"));
    ASSERT_EQ(u.size(), 6u);
    EXPECT_EQ(u[5], 8);
    EXPECT_FALSE(EstConstante("U"));
}

TEST_F(FormuleAffectation, RemplacementsConfirmesOuRefuses) {
    Courbe("U", {1, 2, 3});
    OleCheck(constantes->AjouteConstante("k", 4));
    const std::string questionScalaire =
        "Attention, le scalaire \"k\" existe déjà et sera remplacé par une courbe. Voulez-vous continuer ?";
    const std::string questionCourbe =
        "Attention, la courbe \"U\" existe déjà et sera remplacée par un scalaire. Voulez-vous continuer ?";

    // Refused: nothing changes.
    EXPECT_EQ(Affecte("k", "U*2"), "k non modifié");
    EXPECT_EQ(Affecte("U", "7"), "U non modifié");
    ASSERT_EQ(reponses->questions.size(), 2u);
    EXPECT_EQ(reponses->questions[0], questionScalaire);
    EXPECT_EQ(reponses->questions[1], questionCourbe);
    EXPECT_EQ(reponses->boutons[0], (1 << 2) | (1 << 3)); // OK and Cancel
    EXPECT_TRUE(EstConstante("k"));
    EXPECT_FALSE(Cherche("k"));
    EXPECT_EQ(Y(Cherche("U")), (std::vector<double>{1, 2, 3}));

    // Confirmed: the constant becomes a curve, the curve a constant.
    reponses->script = {TReponses::OK, TReponses::OK};
    EXPECT_EQ(Affecte("k", "U*2"), "[3]");
    EXPECT_FALSE(EstConstante("k"));
    ASSERT_TRUE(Cherche("k"));
    EXPECT_EQ(Y(Cherche("k")), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(Affecte("U", "7"), "U = 7");
    EXPECT_FALSE(Cherche("U"));
    EXPECT_EQ(Constante("U"), 7);
    EXPECT_EQ(reponses->questions.size(), 4u);
}

TEST_F(FormuleAffectation, AbscisseDestinationEtErreurs) {
    Courbe("U", {1, 2, 3});
    Courbe("t", {0, 10, 20});
    // "U.x" writes U's abscissa, which becomes its own.
    EXPECT_EQ(Affecte("U.x", "t/10"), "[3]");
    ComPtr<ICourbe2D> u = Cherche("U");
    WordBool avecX = WB_FALSE;
    OleCheck(u->Get_AvecX(&avecX));
    EXPECT_TRUE(avecX);
    EXPECT_EQ(X(u), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Y(u), (std::vector<double>{1, 2, 3}));

    // Once U has its own abscissa, U on the right still means its ordinates.
    EXPECT_EQ(Affecte("U", "U*2"), "[3]");
    EXPECT_EQ(Y(u), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(X(u), (std::vector<double>{0, 1, 2}));

    // Errors of preparation reach the caller and change nothing.
    EXPECT_EQ(Affecte("W", "deriv(Absente)"), "!La courbe ABSENTE n'existe pas");
    EXPECT_EQ(Affecte("W", "2*(3"),
              "!Il manque une parenthèse dans l'expression : parenthèse fermante attendue, position 5");
    EXPECT_FALSE(Cherche("W"));
    EXPECT_FALSE(EstConstante("W"));
}

// A failure while the points are computed: the text says so, the caller gets no error.
TEST(FormuleAffectationCalcul, ErreurDeCalcul) {
    struct TCourbeSansX : doc_test::TCourbe {
        HRESULT Get_AvecX(WordBool* out) noexcept override { return *out = WB_FALSE, S_OK; }
    };
    ComPtr<doc_test::TDocument> doc = TExceptionCOM::Create<doc_test::TDocument>();
    ComPtr<ITraitement> racine = TExceptionCOM::Create<TTraitement>();
    OleCheck(racine->Init(doc.Get()));
    doc->Ajoute("U", {1, 2, 3}).y->echecStatistique = true;
    ComPtr<TCourbeSansX> v = TExceptionCOM::Create<TCourbeSansX>();
    v->y->nom = "V";
    doc->courbes->liste.push_back(ComPtr<doc_test::TCourbe>(v.Get()));
    TClass_MoteurCacul m;
    EXPECT_EQ(CalculAvecAffectation(m, "V", "U/U.max"), "Erreur de calcul");
    EXPECT_FALSE(v->y->valeurs.Locked());
    OleCheck(racine->CleanBeforeNil());
}

} // namespace
