// Document callback: the deferral queue and its replay, immediate dispatch during an acquisition,
// errors, and questions to the user answered by a scripted prompter.
#include "core/program/callbackedition.h"
#include "tests/core/config_environnement.h"

#include <deque>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

using TNotification = std::tuple<int32_t, int32_t, std::string, int32_t>;

// The main window of the tests: records dispatches and answers questions from a script.
class THoteTest : public THoteCallBack {
public:
    std::vector<TNotification> distribuees;
    bool acquisition = false;
    std::vector<std::string> erreurs, messages;
    // Re-entry: a notification of this code sends that one while it is dispatched.
    int32_t codeRelance = -1;
    TNotification relance;
    TCallBackEdition* callback = nullptr;
    int32_t codeEnPanne = -1;

    // Questions seen and scripted answers.
    struct TQuestion {
        std::string texte;
        int32_t type;
        uint32_t boutons;
    };
    std::vector<TQuestion> questions;
    std::deque<int32_t> reponses;
    std::vector<std::pair<std::string, std::string>> saisies; // caption, prompt
    bool confirme = true;
    std::string tape;

    void Distribue(int32_t p1, int32_t p2, const std::string& p3, int32_t type) override {
        distribuees.emplace_back(p1, p2, p3, type);
        if (type == codeEnPanne) throw std::runtime_error("panne du code " + std::to_string(type));
        if (type == codeRelance && callback) {
            codeRelance = -1;
            callback->AvertirProgramme(std::get<0>(relance), std::get<1>(relance), std::get<2>(relance),
                                       std::get<3>(relance));
        }
    }
    bool AcquisitionEnCours() override { return acquisition; }
    int32_t MessageDlg(const std::string& texte, int32_t type, uint32_t boutons) override {
        questions.push_back({texte, type, boutons});
        const int32_t r = reponses.empty() ? 0 : reponses.front();
        if (!reponses.empty()) reponses.pop_front();
        return r;
    }
    bool InputQuery(const std::string& titre, const std::string& invite, std::string& valeur) override {
        saisies.emplace_back(titre, invite);
        EXPECT_EQ(valeur, "");
        valeur = tape;
        return confirme;
    }
    void AfficheErreur(const std::string& m) override { erreurs.push_back(m); }
    void AfficheMessage(const std::string& m) override { messages.push_back(m); }
};

class Callback : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        cb_ = TExceptionCOM::Create<TCallBackEdition>();
        cb_->SetHote(&hote_);
        hote_.callback = cb_.Get();
    }
    ICallBackEdition* I() { return cb_.Get(); }

    THoteTest hote_;
    ComPtr<TCallBackEdition> cb_;
};

const std::string R = "\u00A4"; // "¤"

TEST_F(Callback, FileEtRejeu) {
    ASSERT_EQ(I()->Avertir(0, 0, "{C1}", 2), S_OK);
    I()->Avertir(0, 0, "{C2}", 2);
    I()->Avertir(0, 0, "{C3}", 2);
    I()->Avertir(0, 0, "{C4}", 1);
    I()->Avertir(7, 8, "{V}", 4);
    I()->Avertir(0, 0, "", 5);
    I()->Avertir(0, 0, "x", 6);
    I()->Avertir(1, 2, "{R}", 3); // not deferrable: at once
    EXPECT_EQ(hote_.distribuees, (std::vector<TNotification>{{1, 2, "{R}", 3}}));
    EXPECT_EQ(cb_->BoucleMessageAttente.Tampon, (std::vector<int32_t>{2, 1, 4, 5, 6}));
    EXPECT_EQ(cb_->BoucleMessageAttente.ListeParam3[0], "{C1}" + R + "{C2}" + R + "{C3}");
    hote_.distribuees.clear();

    // The idle replay: code 0 with exactly "EXECUTE".
    cb_->AvertirProgramme(0, 0, "EXECUTE", 0);
    EXPECT_EQ(hote_.distribuees, (std::vector<TNotification>{
                                     {0, 0, "EXECUTE{C1}" + R + "{C2}" + R + "{C3}", 2},
                                     {0, 0, "EXECUTE{C4}", 1},
                                     {0, 0, "EXECUTE{V}", 4},
                                     {0, 0, "EXECUTE", 5},
                                     {0, 0, "EXECUTEx", 6},
                                 }));
    EXPECT_TRUE(cb_->BoucleMessageAttente.Tampon.empty());
    EXPECT_TRUE(cb_->BoucleMessageAttente.ListeParam3.empty());
}

TEST_F(Callback, RegleDEntree) {
    // Already "EXECUTE...": at once.
    I()->Avertir(0, 0, "EXECUTE{C1}", 2);
    // Code 0 with another text (empty): a normal code 0, not a replay.
    I()->Avertir(0, 0, "", 0);
    I()->Avertir(0, 0, "execute", 0);
    EXPECT_EQ(hote_.distribuees,
              (std::vector<TNotification>{{0, 0, "EXECUTE{C1}", 2}, {0, 0, "", 0}, {0, 0, "execute", 0}}));
    EXPECT_TRUE(cb_->BoucleMessageAttente.Tampon.empty());

    // During an acquisition nothing is queued.
    hote_.distribuees.clear();
    hote_.acquisition = true;
    for (int32_t code : {1, 2, 4, 5, 6})
        I()->Avertir(code, 0, "{A}", code);
    EXPECT_EQ(hote_.distribuees.size(), 5u);
    EXPECT_TRUE(cb_->BoucleMessageAttente.Tampon.empty());

    // Code 56 with the calculation sheet in the edition: at once (and never queued anyway).
    hote_.acquisition = false;
    InitialiseConfigurations(Noms());
    ASSERT_TRUE(Configuration_Fonction_Reseau()->FDEFINE_FeuilleCalcul);
    hote_.distribuees.clear();
    I()->Avertir(3, 0, "12,5", 56);
    EXPECT_EQ(hote_.distribuees, (std::vector<TNotification>{{3, 0, "12,5", 56}}));
}

TEST_F(Callback, RejeuReentrantEtPannes) {
    I()->Avertir(0, 0, "{A}", 2);
    I()->Avertir(0, 0, "{B}", 4);
    I()->Avertir(0, 0, "{C}", 5);
    // Dispatching code 2 sends a deferrable code 1: queued during the replay, emptied with the rest.
    hote_.codeRelance = 2;
    hote_.relance = {0, 0, "{N}", 1};
    cb_->AvertirProgramme(0, 0, "EXECUTE", 0);
    EXPECT_EQ(hote_.distribuees, (std::vector<TNotification>{{0, 0, "EXECUTE{A}", 2},
                                                             {0, 0, "EXECUTE{B}", 4},
                                                             {0, 0, "EXECUTE{C}", 5}}));
    EXPECT_TRUE(cb_->BoucleMessageAttente.Tampon.empty());
    EXPECT_TRUE(cb_->BoucleMessageAttente.ListeParam3.empty());
    hote_.distribuees.clear();
    cb_->AvertirProgramme(0, 0, "EXECUTE", 0);
    EXPECT_TRUE(hote_.distribuees.empty()); // nothing replayed again

    // The second notification fails: the replay stops there, the failure reaches the caller of the
    // replay, and the queue is kept as it was.
    I()->Avertir(0, 0, "{A}", 2);
    I()->Avertir(0, 0, "{B}", 4);
    I()->Avertir(0, 0, "{C}", 5);
    hote_.codeEnPanne = 4;
    EXPECT_THROW(cb_->AvertirProgramme(0, 0, "EXECUTE", 0), EOleSysError);
    EXPECT_EQ(hote_.distribuees,
              (std::vector<TNotification>{{0, 0, "EXECUTE{A}", 2}, {0, 0, "EXECUTE{B}", 4}}));
    EXPECT_EQ(cb_->BoucleMessageAttente.Tampon, (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(cb_->BoucleMessageAttente.ListeParam3, (std::vector<std::string>{"{A}", "{B}", "{C}"}));
    EXPECT_TRUE(hote_.erreurs.empty());

    // A failure of an immediate dispatch comes back as the call's failure, and as an exception
    // through the program's own entry.
    cb_->BoucleMessageAttente.Tampon.clear();
    cb_->BoucleMessageAttente.ListeParam3.clear();
    HRESULT hr = I()->Avertir(0, 0, "", 4);
    EXPECT_EQ(hr, S_OK); // queued, not dispatched
    hr = I()->Avertir(0, 0, "EXECUTE", 4);
    EXPECT_LT(hr, 0);
    EXPECT_THROW(cb_->AvertirProgramme(0, 0, "EXECUTE", 4), EOleSysError);
}

TEST_F(Callback, RejeuBorne) {
    // A handler that queues its own code at every replay cannot hold the program: one replay sends
    // each waiting entry once, and what came meanwhile is emptied with the rest.
    struct THoteBoucle : THoteTest {
        int n = 0;
        void Distribue(int32_t, int32_t, const std::string&, int32_t type) override {
            ++n;
            callback->AvertirProgramme(0, 0, "{encore}", type);
        }
    } boucle;
    boucle.callback = cb_.Get();
    cb_->SetHote(&boucle);
    I()->Avertir(0, 0, "{A}", 2);
    cb_->AvertirProgramme(0, 0, "EXECUTE", 0);
    EXPECT_EQ(boucle.n, 1);
    EXPECT_TRUE(cb_->BoucleMessageAttente.Tampon.empty());
}

TEST_F(Callback, QuestionsReponses) {
    const struct {
        int32_t boutons;
        uint32_t attendus;
        int32_t reponse;
    } cas[] = {
        {12, mbOK | mbCancel, 1},                // bits 2 and 3
        {3, mbYes | mbNo, 7},                    // Yes, No -> No
        {1 | 2 | 8, mbYes | mbNo | mbCancel, 2}, // Yes, No, Cancel -> Cancel
        {16 | 32 | 64, mbAbort | mbRetry | mbIgnore, 4},
        {4, mbOK, 1},
        {(1 << 11) | (1 << 10), mbClose | mbHelp, 8},
        {0x7FFFF000 | 4, mbOK, 1}, // higher bits ignored
    };
    for (const auto& c : cas) {
        hote_.reponses.push_back(c.reponse);
        int32_t reponse = -1, reserve = 77;
        WordBool accepte = 5;
        std::string valeur = "intact";
        ASSERT_EQ(
            I()->OnQuestionReponse(0, 3, c.boutons, "Continuer ?", &reponse, &accepte, &valeur, &reserve),
            S_OK);
        EXPECT_EQ(reponse, c.reponse);
        ASSERT_FALSE(hote_.questions.empty());
        EXPECT_EQ(hote_.questions.back().boutons, c.attendus) << c.boutons;
        EXPECT_EQ(hote_.questions.back().type, 3);
        EXPECT_EQ(hote_.questions.back().texte, "Continuer ?");
        EXPECT_EQ(reserve, 77);
        EXPECT_EQ(valeur, "intact");
    }

    // Input query: caption before the first "/", prompt after it (the second "/" included).
    hote_.tape = "0,25";
    int32_t reponse = -1;
    WordBool accepte = WB_FALSE;
    std::string valeur;
    ASSERT_EQ(
        I()->OnQuestionReponse(1, 0, 0, "Volume/Valeur en mL/goutte", &reponse, &accepte, &valeur, nullptr),
        S_OK);
    EXPECT_EQ(hote_.saisies.back(), (std::pair<std::string, std::string>{"Volume", "Valeur en mL/goutte"}));
    EXPECT_EQ(accepte, WB_TRUE);
    EXPECT_EQ(valeur, "0,25");
    EXPECT_EQ(reponse, -1);
    hote_.confirme = false;
    I()->OnQuestionReponse(1, 0, 0, "Sans titre", &reponse, &accepte, &valeur, nullptr);
    EXPECT_EQ(hote_.saisies.back(), (std::pair<std::string, std::string>{"", "Sans titre"}));
    EXPECT_EQ(accepte, WB_FALSE);

    // Another kind: nothing shown, nothing set.
    const size_t vues = hote_.questions.size() + hote_.saisies.size();
    reponse = 42;
    valeur = "x";
    EXPECT_EQ(I()->OnQuestionReponse(2, 0, 4, "?", &reponse, &accepte, &valeur, nullptr), S_OK);
    EXPECT_EQ(hote_.questions.size() + hote_.saisies.size(), vues);
    EXPECT_EQ(reponse, 42);

    EXPECT_EQ(I()->Test(), S_OK);
    EXPECT_EQ(hote_.messages, (std::vector<std::string>{"Test"}));
}

} // namespace
