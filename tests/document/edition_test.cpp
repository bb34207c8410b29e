// The document root: loading by the program, managers, notifications and questions forwarded.
#include "../chemins_construction.h"
#include "tests/document/aide_document.h"

#include "shared/affichages.h"
#include "shared/capteurs.h"
#include "shared/commentaires.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/tableur.h"

#include "core/program/chargeinterface.h"

namespace {
// One path serves for loading, creating and unloading, so the three calls address the same
// library.
const char* CheminMelvane = CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so");
}

// The program's road: the loader (dlopen), Fct_Create, Init with its callback; notifications reach it.
TEST(EditionChargement, ChargementFctCreateInitEtNotifications) {
    CoChargeInterface::Charge(CheminMelvane);
    {
        IUnknown* brut = nullptr;
        CoChargeInterface::Create(&brut, CheminMelvane);
        ASSERT_NE(brut, nullptr);
        // Attach takes over the reference returned by Create without adding another, and As then
        // asks the object for its edition interface.
        auto edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
        ASSERT_TRUE(edition);
        ComPtr<TCallBackEnregistreur> cb(new TCallBackEnregistreur);
        OleCheck(edition->Init(nullptr, cb.Get()));
        ComPtr<ICourbes2D> courbes;
        OleCheck(edition->Courbes(courbes.Put()));
        ASSERT_TRUE(courbes);
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2D("U", 3, c.Put()));
        // Creating a curve sends exactly one notification, code 5 with zero parameters and an
        // empty text, and it reaches the callback given to Init.
        ASSERT_EQ(cb->Recues.size(), 1u);
        EXPECT_EQ(cb->Recues[0], (TNotification{0, 0, "", 5}));
        // The curve and its manager are released before the root is cleaned, so the reference
        // count checked below depends on the root alone.
        c = nullptr;
        courbes = nullptr;
        OleCheck(edition->CleanBeforeNil());
        // The root dropped the callback: only the test holds it now.
        EXPECT_EQ(cb->RefCount(), 1u);
    }
    // The inner block has ended, so the interface pointers it declared are already released.
    // Releasing them runs code of the library, which must therefore still be loaded at that time.
    CoChargeInterface::Decharge(CheminMelvane);
}

TEST_F(DocumentTest, InitSansTraitementLaisseLaFeuilleDeCalculVide) {
    ComPtr<IFeuilleCalcul> feuille;
    // The request succeeds and hands back an empty interface, so callers must test the pointer and
    // not just the returned code.
    OleCheck(edition->FeuilleCalcul(feuille.Put()));
    EXPECT_FALSE(feuille);
    EXPECT_TRUE(courbes);
    EXPECT_TRUE(unites);
}

TEST_F(DocumentTest, TestExceptionDonneEUnexpectedEtTest) {
    auto [code, texte] = Echec([&] { return edition->TestException(); });
    EXPECT_EQ(code, E_UNEXPECTED);
    EXPECT_EQ(texte, "Test");
}

TEST_F(DocumentTest, AvertirEtQuestionPassentAuCallbackSansChangement) {
    // The two numbers differ, so swapped parameters would be noticed.
    OleCheck(edition->Avertir(7, 8, "texte", 35));
    ASSERT_EQ(cb->Recues.size(), 1u);
    EXPECT_EQ(cb->Recues[0], (TNotification{7, 8, "texte", 35}));

    // The answers start with values unlike those of the callback, so the checks below prove that
    // they were written. The last output is passed as null because this question does not need it.
    int32_t reponse = 0;
    WordBool accepte = 0;
    std::string valeur;
    OleCheck(edition->QuestionReponse(1, 2, 12, "Titre/Question", &reponse, &accepte, &valeur, nullptr));
    ASSERT_EQ(cb->Questions.size(), 1u);
    EXPECT_EQ(cb->Questions[0], "1/2/12/Titre/Question");
    EXPECT_EQ(reponse, 6);
    EXPECT_EQ(accepte, WB_TRUE);
    EXPECT_EQ(valeur, "réponse");

    // The callback's failure comes back unchanged, through a document operation too.
    auto c = Cree("V");
    // The curve is created before the callback starts to refuse, since creation sends a
    // notification itself and would fail too.
    cb->Echec = true;
    auto [code, texte] = Echec([&] { return edition->Avertir(0, 0, "", 1); });
    EXPECT_EQ(code, CODE_AVERTISSEMENT);
    EXPECT_EQ(texte, "refusé");
    auto [code2, texte2] = Echec([&] { return Y(c)->Set_Couleur(5); });
    EXPECT_EQ(code2, CODE_AVERTISSEMENT);
    EXPECT_EQ(texte2, "refusé");
}

TEST(EditionSansInit, AvertirAvantInitNeFaitRienEtLesGestionnairesSontVides) {
    IUnknown* brut = nullptr;
    Fct_Create(&brut);
    auto edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    ASSERT_TRUE(edition);
    // Without Init there is no callback to forward to; both calls return S_OK, and the question
    // accepts null for its four outputs.
    EXPECT_EQ(edition->Avertir(0, 0, "x", 1), S_OK);
    EXPECT_EQ(edition->QuestionReponse(0, 0, 0, "", nullptr, nullptr, nullptr, nullptr), S_OK);
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition->Courbes(courbes.Put()));
    EXPECT_FALSE(courbes);
    OleCheck(edition->CleanBeforeNil());
}

TEST_F(DocumentTest, GestionnairesAbsentsDonnentUneInterfaceVide) {
    ComPtr<IAffichages> a;
    ComPtr<ICapteurs> c;
    ComPtr<ITableur> t;
    ComPtr<IMarqueurs> m;
    ComPtr<ICommentaires> co;
    ComPtr<IFleches> f;
    OleCheck(edition->Affichages(a.Put()));
    OleCheck(edition->Capteurs(c.Put()));
    OleCheck(edition->Tableur(t.Put()));
    OleCheck(edition->Marqueurs(m.Put()));
    OleCheck(edition->Commentaires(co.Put()));
    OleCheck(edition->Fleches(f.Put()));
    // Removing a curve without a display manager skips that step.
    auto courbe = Cree("U");
    OleCheck(courbes->SupprimerCourbe(courbe.Get()));
    // Starts at -1 so that the expected 0 can come only from the manager's answer.
    int32_t n = -1;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 0);
}

TEST_F(DocumentTest, ChargeLangueChangeLesMessagesDeLaBibliotheque) {
    // Provokes the error again at each call, so the text is produced in the language in force at
    // that moment.
    auto texte = [&] {
        WordBool ok = 0;
        return Echec([&] { return courbes->ValideNom("a-b", WB_FALSE, &ok); });
    };
    EXPECT_EQ(texte().second, "Nom invalide");
    OleCheck(edition->ChargeLangue(1034));
    EXPECT_EQ(texte().first, CODE_INFORMATION);
    EXPECT_EQ(texte().second, "Nombre no válido");
    // 1034 is the Spanish language identifier. 0 selects nothing and leaves Spanish in place;
    // 1036, French, then restores the language the test began with.
    OleCheck(edition->ChargeLangue(0));
    EXPECT_EQ(texte().second, "Nombre no válido");
    OleCheck(edition->ChargeLangue(1036));
    EXPECT_EQ(texte().second, "Nom invalide");
}
