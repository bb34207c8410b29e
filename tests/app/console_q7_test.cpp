// The Q7 service console window: offscreen over a stand-in console (editors, ".CQ7" files, the
// questions it asks, its labels and its closing), then over the real card behind the main window
// with the "BE" switch: opened at the card's set-up, closed by a card change and by unplugging.
#include "app/console/ficheconsoleq7.h"
#include "app/main/dialoguefichier.h"
#include "core/program/lignecommande.h"
#include "tests/app/panneau_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <QCloseEvent>
#include <QPointer>
#include <QRegularExpression>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Answers frames from a table (frame + payload -> answer) and records them.
class TConsoleFactice : public TExceptionCOM, public IConsoleQ7 {
public:
    PIROX_COM_OBJECT(IConsoleQ7)
    std::map<std::string, std::string> Reponses;
    std::vector<std::string> Trames;
    std::vector<std::string> Ordres;
    TRappelConsoleQ7 Rappel = nullptr;
    void* Contexte = nullptr;

    HRESULT Present(WordBool* out) noexcept override {
        *out = WB_TRUE;
        return S_OK;
    }
    HRESULT ResetLiaison() noexcept override { return S_OK; }
    HRESULT CommunicationCapteur(const std::string& ordre, const std::string& donnees,
                                 std::string* reponse) noexcept override {
        Trames.push_back(ordre + " " + donnees);
        auto i = Reponses.find(ordre + " " + donnees);
        *reponse = i == Reponses.end() ? "0000000000000000" : i->second;
        return S_OK;
    }
    HRESULT OrdreAvecReponse(const std::string& ordre, std::string* reponse, WordBool* ok) noexcept override {
        Ordres.push_back(ordre);
        reponse->clear();
        *ok = WB_TRUE;
        return S_OK;
    }
    HRESULT RechargeSegments() noexcept override {
        Ordres.push_back("recharge");
        return S_OK;
    }
    HRESULT AcquisitionEnCours(WordBool* out) noexcept override {
        *out = WB_FALSE;
        return S_OK;
    }
    HRESULT Set_Rappel(TRappelConsoleQ7 rappel, void* contexte) noexcept override {
        Rappel = rappel;
        Contexte = contexte;
        return S_OK;
    }
    HRESULT Get_Active(WordBool* out) noexcept override {
        *out = WB_TRUE;
        return S_OK;
    }
};

// The answer of one answering slot (slot 1) carrying a 64-byte record.
std::string ReponseSlot1(const TSegmentConsole& s) {
    std::string r = "0001000000000000";
    for (uint8_t o : s) {
        char h[3];
        std::snprintf(h, sizeof h, "%02X", o);
        r += std::string("00") + h + "0000";
    }
    return r;
}

std::string Contenu(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class ConsoleFiche : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        console = TExceptionCOM::Create<TConsoleFactice>();
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            questions.push_back(texte);
            if (reponses.empty()) return reponse::OK;
            const int32_t r = reponses.front();
            reponses.pop_front();
            return r;
        });
        TDialogueFichier::InstalleRepondeur([this](const TDemandeFichier& d) {
            dialogues.push_back(d.Titre + "|" + d.Filtre + "|" + d.Dossier);
            return fichier;
        });
        fiche = new TFicheConsoleQ7(console.Get());
    }
    void TearDown() override {
        delete fiche.data();
        TQuestionneur::InstalleRepondeur({});
        TDialogueFichier::InstalleRepondeur({});
    }
    ComPtr<TConsoleFactice> console;
    QPointer<TFicheConsoleQ7> fiche;
    std::vector<std::string> questions;
    std::deque<int32_t> reponses;
    std::vector<std::string> dialogues;
    std::string fichier;
    TDossierTemporaire dossier;
};

TEST_F(ConsoleFiche, FenetreEtTextesInitiaux) {
    EXPECT_EQ(fiche->windowTitle(), "Console Q7");
    EXPECT_EQ(fiche->Pages->count(), 4);
    EXPECT_EQ(fiche->Pages->tabText(0), "Console Capteur");
    EXPECT_EQ(fiche->Pages->tabText(3), "Acquisition");
    // The presence test ran when the window was made.
    EXPECT_EQ(fiche->LabelPresent->text(), "OK");
    EXPECT_EQ(fiche->EditDonnees->text(), "BFAC");
    EXPECT_EQ(fiche->EditNSCibleEcriture->text(), "FFFFFFFF");
    EXPECT_EQ(fiche->EditAcq1Pt->text(), "----");
    EXPECT_EQ(fiche->EditPotar->text(), "0720");
    EXPECT_EQ(fiche->LabelCapteur[2]->text(), "Capteur 3");
    // The labels follow the card's identification.
    ASSERT_NE(console->Rappel, nullptr);
    console->Rappel(2, "Capteur 3 :52   /   820", console->Contexte);
    EXPECT_EQ(fiche->LabelCapteur[2]->text(), "Capteur 3 :52   /   820");
    // The user cannot close it.
    fiche->show();
    fiche->close();
    EXPECT_TRUE(fiche->isVisible());
}

TEST_F(ConsoleFiche, GoEtEnumerationAffichentLaReponse) {
    console->Reponses["5FFFFFFFF0100 "] = "0001000100000000"
                                          "00EF0078"
                                          "00BE0056";
    fiche->BoutonEnumeration->click();
    EXPECT_EQ(console->Trames.back(), "5FFFFFFFF0100 ");
    EXPECT_EQ(fiche->EditEcho[1]->text(), "01");
    EXPECT_EQ(fiche->EditEcho[0]->text(), "00");
    EXPECT_EQ(fiche->EditDataMISO[1]->text(), "EF BE ");
    EXPECT_EQ(fiche->EditDataMISO[3]->text(), "78 56 ");
    fiche->EditTaille->setText("03");
    fiche->EditDonnees->setText("BF, AC");
    fiche->BoutonGo->click();
    EXPECT_EQ(console->Trames.back(), "5000000000403 BFAC00");
    EXPECT_TRUE(questions.empty());
    // Data that is not hexadecimal: the window's error display, nothing sent.
    fiche->EditDonnees->setText("ZZ");
    const size_t n = console->Trames.size();
    fiche->BoutonGo->click();
    EXPECT_EQ(console->Trames.size(), n);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("non hexadécimales"), std::string::npos);
}

TEST_F(ConsoleFiche, EnregistrerEtOuvrirRestituentLesDeuxEditeurs) {
    fiche->EditNumeroSerie->setText("0000BEEF");
    fiche->CaseOutPCA->setChecked(true);
    fiche->CaseNonProgMode->setChecked(true);
    fiche->EditPotarUsine[5]->setText("3F");
    fiche->EditAUsine[1]->setText("2.5");
    fiche->EditBUser[3]->setText("-0.75");
    fiche->EditPWMUser->setText("0400");
    fiche->CaseNonProgUser->setChecked(true);
    const TEditeurUsine usine = fiche->Usine();
    const TEditeurUser user = fiche->User();
    // Without suffix the name gets ".CQ7".
    fichier = dossier / "capteur";
    fiche->BoutonEnregistrerSous->click();
    ASSERT_EQ(dialogues.size(), 1u);
    EXPECT_EQ(dialogues[0], "Enregistrer Sous|Configuration Capteur Q7 (*.CQ7)|*.CQ7|.");
    const std::string nom = dossier / "capteur.CQ7";
    ASSERT_TRUE(fs::exists(nom));
    EXPECT_EQ(fs::file_size(nom), 256u);
    // Editors changed, then the file opened: both come back.
    fiche->AfficheUsine(TEditeurUsine{});
    fiche->AfficheUser(TEditeurUser{});
    fichier = nom;
    fiche->BoutonOuvrir->click();
    EXPECT_EQ(consoleq7::SegmentUsine(fiche->Usine()), consoleq7::SegmentUsine(usine));
    EXPECT_EQ(consoleq7::SegmentUser(fiche->User()), consoleq7::SegmentUser(user));
    EXPECT_TRUE(fiche->CaseNonProgUser->isChecked());
    EXPECT_TRUE(questions.empty());

    // Saving over it: Cancel leaves the file byte-identical.
    const std::string avant = Contenu(nom);
    fiche->EditPWMUsine->setText("1111");
    reponses.push_back(reponse::Annuler);
    fiche->BoutonEnregistrerSous->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Le fichier existe déa. Voulez vous l'écraser?");
    EXPECT_EQ(Contenu(nom), avant);
    // OK replaces it.
    fiche->BoutonEnregistrerSous->click();
    EXPECT_NE(Contenu(nom), avant);

    // A malformed file changes nothing and says why.
    const std::string mauvais = dossier / "mauvais.CQ7";
    std::ofstream(mauvais) << avant.substr(0, 200);
    const TEditeurUsine u = fiche->Usine();
    const TEditeurUser c = fiche->User();
    fichier = mauvais;
    questions.clear();
    fiche->BoutonOuvrir->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("200 trouvés"), std::string::npos);
    EXPECT_EQ(fiche->Usine(), u);
    EXPECT_EQ(fiche->User(), c);
}

TEST_F(ConsoleFiche, LireEtEcrire) {
    TEditeurUsine attendu;
    attendu.NumeroSerie = "00000042";
    attendu.A[2] = "0.5";
    const TSegmentConsole b = consoleq7::SegmentUsine(attendu);
    console->Reponses["5123456780402 BFAC"] = ReponseSlot1(b);
    // Segment C: the sensor answers nothing.
    const TEditeurUser userAvant = fiche->User();
    fiche->EditNSCibleLecture->setText("12345678");
    fiche->BoutonLire->click();
    EXPECT_EQ(consoleq7::SegmentUsine(fiche->Usine()), b);
    EXPECT_EQ(fiche->EditNumeroSerie->text(), "00000042");
    EXPECT_EQ(fiche->User(), userAvant);

    // To one sensor: both records, then the slots reloaded; no question.
    fiche->EditNSCibleEcriture->setText("00000042");
    console->Trames.clear();
    fiche->BoutonEcrire->click();
    ASSERT_EQ(console->Trames.size(), 2u);
    EXPECT_EQ(console->Trames[0], "5000000420342 BFAC" + consoleq7::SegmentEnHex(b));
    EXPECT_EQ(console->Trames[1].substr(0, 18), "5000000420342 CDEF");
    EXPECT_EQ(console->Ordres, std::vector<std::string>{"recharge"});
    EXPECT_TRUE(questions.empty());
    // To every sensor: the question names it; Cancel sends nothing.
    fiche->EditNSCibleEcriture->setText("FFFFFFFF");
    console->Trames.clear();
    reponses.push_back(reponse::Annuler);
    fiche->BoutonEcrire->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("TOUS les capteurs"), std::string::npos);
    EXPECT_TRUE(console->Trames.empty());
    fiche->BoutonEcrire->click();
    EXPECT_EQ(console->Trames.size(), 2u);
}

TEST_F(ConsoleFiche, SequencesEtFermetureParLaCarte) {
    fiche->EditNSCible->setText("0000BEEF");
    fiche->BoutonAcqSlow->click();
    EXPECT_EQ(console->Ordres,
              (std::vector<std::string>{"L10000001C", "VF00F0F0F0F", "P0001", "N0004", "E0000000", "G"}));
    // The card goes: the window drops its console at once and closes.
    fiche->show();
    console->Rappel(-1, "", console->Contexte);
    EXPECT_EQ(fiche->Console(), nullptr);
    EXPECT_FALSE(fiche->isVisible());
    EXPECT_EQ(console->Rappel, nullptr);
    EXPECT_EQ(TFicheConsoleQ7::Ouverte(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fiche.isNull());
    EXPECT_EQ(console->RefCount(), 1u);
}

// Behind the main window on the simulated box, started with "BE".
class ConsoleProgramme : public PanneauFenetre {
protected:
    void SetUp() override {
        ligneAvant = LigneDeCommande();
        ModeBE(true);
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        if (controle->Carte().Detection().BoitierSimule(BS_Etat) != 1)
            GTEST_SKIP() << "pas de boîtier simulé";
    }
    void TearDown() override {
        if (fiche && fBranche) Brancher(1, CS_Aucun);
        PanneauFenetre::TearDown();
        // The console went with the window's card.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Later windows on a Q7 card open no console.
        RemetLigneDeCommande(ligneAvant);
    }
    void Brancher(int32_t slot, int32_t genre) {
        void* h = dlopen(CheminDriverCarteCourante().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        auto boitier = reinterpret_cast<TFct_BoitierSimule>(dlsym(h, "Fct_BoitierSimule"));
        ASSERT_NE(boitier, nullptr);
        TDemandeCapteurSimule d{slot, genre, 5.0};
        EXPECT_EQ(boitier(BS_Capteur, nullptr, &d), 1);
        dlclose(h);
        fBranche = true;
    }
    bool fBranche = false;
    TLigneCommande ligneAvant;
};

TEST_F(ConsoleProgramme, OuverteAvecBEEtFermeeParUnChangementDeCarte) {
    QPointer<TFicheConsoleQ7> premiere = TFicheConsoleQ7::Ouverte();
    ASSERT_FALSE(premiere.isNull());
    EXPECT_TRUE(premiere->isVisible());
    EXPECT_EQ(premiere->LabelPresent->text(), "OK");
    // The enumeration lists a sensor plugged in slot 1 (serial number lowest byte first).
    Brancher(1, CS_CompteGouttes);
    premiere->BoutonEnumeration->click();
    EXPECT_EQ(premiere->EditEcho[1]->text(), "01");
    // Each plugged sensor has a serial number of its own: four bytes, not all zero.
    const QString serie = premiere->EditDataMISO[1]->text();
    EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2} ){4}$").match(serie).hasMatch()) << serie.toStdString();
    EXPECT_NE(serie, "00 00 00 00 ");
    EXPECT_EQ(premiere->EditEcho[0]->text(), "00");
    // A card change closes it before the card goes; the new card opens its own.
    controle->Carte().ChangementCarte();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(premiere.isNull());
    TFicheConsoleQ7* seconde = TFicheConsoleQ7::Ouverte();
    ASSERT_NE(seconde, nullptr);
    ASSERT_NE(seconde->Console(), nullptr);
    WordBool active = WB_FALSE;
    OleCheck(seconde->Console()->Get_Active(&active));
    EXPECT_EQ(active, WB_TRUE);
}

TEST_F(ConsoleProgramme, DebrancherLeBoitierFermeLaConsole) {
    QPointer<TFicheConsoleQ7> c = TFicheConsoleQ7::Ouverte();
    ASSERT_FALSE(c.isNull());
    controle->Carte().Detection().BoitierSimule(BS_Debrancher);
    EXPECT_TRUE(Attends([&] { return c.isNull(); }));
    controle->Carte().Detection().BoitierSimule(BS_Rebrancher);
    Attends([] { return false; }, 200);
}

} // namespace
