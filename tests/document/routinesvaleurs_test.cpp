// Proposing computed results as document constants: the question asked, the first free names,
// the uncertainty kept or not, and the refresh notification.
#include "../chemins_construction.h"
#include "tests/document/aide_document.h"

#include "core/base/texte/fctguid.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/constantes.h"
#include "shared/traitement.h"

#include <dlfcn.h>

namespace {

using TFctCreate = void (*)(IUnknown**);

// Stands in for the user: the base class records the question, then the answer chosen by the test
// is written. An answer of 6 gets the constants added and 7 gets them declined.
class TCallBackReponse : public TCallBackEnregistreur {
public:
    HRESULT OnQuestionReponse(int32_t genre, int32_t type, int32_t boutons, const std::string& texte, int32_t* reponse,
                              WordBool* accepte, std::string* valeur, int32_t* r) noexcept override {
        TCallBackEnregistreur::OnQuestionReponse(genre, type, boutons, texte, reponse, accepte, valeur, r);
        // Written after the base call, so that the test's answer replaces whatever the base class
        // may have stored there.
        if (reponse) *reponse = Reponse;
        return S_OK;
    }
    int32_t Reponse = 6;
};

// Each test starts with the processing root and the answering callback both connected to the
// edition, and with a unit for the results. The callback can only be installed once the root
// exists, as Init takes the two together.
class RoutinesValeurs : public DocumentTest {
public:
    void SetUp() override {
        DocumentTest::SetUp();
        dorvane = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(dorvane, nullptr) << dlerror();
        IUnknown* brut = nullptr;
        reinterpret_cast<TFctCreate>(dlsym(dorvane, "Fct_Create"))(&brut);
        racine = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        ASSERT_TRUE(racine);
        OleCheck(racine->Init(edition.Get()));
        reponses = ComPtr<TCallBackReponse>(new TCallBackReponse);
        OleCheck(edition->Init(racine.Get(), reponses.Get()));
        OleCheck(edition->Constantes(constantes.Put()));
        ComPtr<IUnites> u;
        OleCheck(edition->Unites(u.Put()));
        ComPtr<IUnite> hz;
        OleCheck(u->NouvelleUniteUser(hz.Put()));
        // The unit must carry the very identifier the tests pass as unit, otherwise the messages
        // could not find the symbol "Hz" to print.
        OleCheck(hz->Set_IDF(TFctGuid::StringToGuidSecurise(Hz)));
        OleCheck(hz->Set_Symbole("Hz"));
        OleCheck(hz->Set_PrefixeAutorise(13, WB_TRUE));
    }
    // Although declared after SetUp, this member is initialised when the fixture is constructed,
    // so SetUp can already read it.
    const std::string Hz = "{0000AAAA-0000-0000-0000-000000000001}";
    // The constants interface comes from the edition and is let go before the document is taken
    // down. The root follows, and the library that holds its code is unloaded last. The tests for
    // null cover a SetUp that stopped at a failed assertion.
    void TearDown() override {
        constantes = nullptr;
        DocumentTest::TearDown();
        if (racine) OleCheck(racine->CleanBeforeNil());
        racine = nullptr;
        if (dorvane) dlclose(dorvane);
    }
    // Names come back in the order of their index, which the comparisons with whole lists rely on.
    std::vector<std::string> Noms() {
        int32_t n = 0;
        OleCheck(constantes->Get_NbConstante(&n));
        std::vector<std::string> r;
        for (int32_t i = 0; i < n; ++i) {
            std::string s;
            OleCheck(constantes->Get_Nom(i, &s));
            r.push_back(s);
        }
        return r;
    }

    void* dorvane = nullptr;
    ComPtr<ITraitement> racine;
    ComPtr<TCallBackReponse> reponses;
    ComPtr<IConstantes> constantes;
};

} // namespace

TEST_F(RoutinesValeurs, ConstantsTakeTheFirstFreeNames) {
    OleCheck(constantes->AjouteConstante("Fc_1", 1));
    // The uncertainty of -1 means there is none, so only one constant is proposed. Fc_1 is taken,
    // hence Fc_2.
    EXPECT_EQ(ProposeAjoutConstantes(*edition.Get(), "Filtre", "Fc", Hz, "", Hz, -1, "¤", 50), 6);
    EXPECT_EQ(Noms(), (std::vector<std::string>{"Fc_1", "Fc_2"}));
    ASSERT_EQ(reponses->Questions.size(), 1u);
    const std::string& q = reponses->Questions[0];
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(q.rfind("0/3/3/Filtre\r\nLa valeur de Fc est de : 50 Hz\r\n", 0), 0u) << q;
    EXPECT_NE(q.find("\r\nVoulez-vous ajouter cette valeur à la liste des constantes ?"), std::string::npos) << q;
    ASSERT_FALSE(reponses->Recues.empty());
    EXPECT_EQ(reponses->Recues.back().Type, 39);

    // With an uncertainty both names must be free for the same k.
    OleCheck(constantes->AjouteConstante("dFc_3", 0));
    OleCheck(constantes->AjouteConstante("Fc_3", 0));
    // Fc_1, Fc_2 and Fc_3 are taken, so 4 is the first number free for both names. dFc_1 and dFc_2
    // are free but not used, because the pair must share its number.
    ProposeAjoutConstantes(*edition.Get(), "Filtre", "Fc", Hz, "", Hz, 3, "dFc", 2000);
    const auto noms = Noms();
    EXPECT_NE(std::find(noms.begin(), noms.end(), "Fc_4"), noms.end());
    EXPECT_NE(std::find(noms.begin(), noms.end(), "dFc_4"), noms.end());
    // Each value picks its own prefix: 2000 becomes 2 kHz while the uncertainty stays 3 Hz.
    EXPECT_NE(reponses->Questions.back().find("La valeur de Fc est de : 2 kHz\r\nLa valeur de dFc est de : 3 Hz\r\n"), std::string::npos) << reponses->Questions.back();
    EXPECT_NE(reponses->Questions.back().find("Voulez-vous ajouter ces valeurs à la liste des constantes ?"),
              std::string::npos);
}

TEST_F(RoutinesValeurs, AnswerNoAddsNothing) {
    reponses->Reponse = 7;
    // The first value directly follows the title given by the caller, so the name "a" does not
    // appear at the start of the question; the second value gets the usual sentence with its name.
    EXPECT_EQ(ProposeAjoutConstantesEx(*edition.Get(), "Tangente : ", "a", 2, Hz, "b", 3, Hz), 7);
    EXPECT_TRUE(Noms().empty());
    EXPECT_EQ(reponses->Questions.back().rfind("0/3/3/Tangente : 2 Hz\r\nLa valeur de b est de : 3 Hz\r\n", 0), 0u)
        << reponses->Questions.back();
}
