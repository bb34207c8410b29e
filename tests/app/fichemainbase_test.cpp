// The main window over the real document and processing libraries: a document saved, reset and
// opened again identical, blocks in order in a UTF-16 file, read failures listed once, failed saves
// that keep the document unsaved, and the close query.
#include "../chemins_construction.h"
#include "app/graph/fichelettregrecque.h"
#include "app/main/fichebaseskin.h"
#include "app/main/fichemainbase.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurations.h"
#include "core/program/nomsprocessus.h"
#include "core/program/document/fichierdocument.h"
#include "core/base/xml/fichierblocs.h"
#include "shared/ecriturefichier.h"
#include "shared/affichages.h"
#include "shared/capteurs.h"
#include "shared/courbes.h"
#include "shared/unites.h"
#include "tests/app/application_test.h"
#include "tests/attente_evenements.h"
#include "tests/core/config_environnement.h"
#include "tests/core/fichiersce_ecriture.h"

#include <QAction>
#include <QPushButton>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QString>

#include <deque>
#include <functional>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

class FicheMain : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        ChargeConfigurations([](TConfiguration_Fonction_Local& l) {
            l.SetValue(FctL_DLL_Acquisition, Fixture("libfixture_Surnevo.so"));
            l.SetValue(FctL_Repertoire_Skin, CheminConstruction("/share/pirox/Skin/"));
        });
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue t, const std::string& texte, uint32_t) {
            Vus.push_back(std::to_string(static_cast<int>(t)) + ":" + texte);
            if (Reponses.empty()) return reponse::OK;
            const int32_t r = Reponses.front();
            Reponses.pop_front();
            return r;
        });
        TDialoguesFichier::Enregistrer = [this](const std::string&, const std::string&) { return NomDialogue; };
        fiche = std::make_unique<TFicheMainBase>();
        doc = Chemin("mesures" + SuffixeDocument());
    }
    void TearDown() override {
        fiche.reset();
        TQuestionneur::InstalleRepondeur({});
        TDialoguesFichier::Enregistrer = {};
        EnvironnementConfig::TearDown();
    }

    ComPtr<ICourbes2D> Courbes() { return fiche->GestionManager()->FManagerCourbe2D(); }
    void CreeCourbe(const std::string& nom, const std::vector<double>& y) {
        ComPtr<ICourbe2D> c;
        OleCheck(Courbes()->CreationCourbe2D(nom, static_cast<int32_t>(y.size()), c.Put()));
        ComPtr<ICourbe1D> v;
        OleCheck(c->Get_Y(v.Put()));
        for (size_t i = 0; i < y.size(); ++i) OleCheck(v->Set_Valeur(y[i], static_cast<int32_t>(i)));
        // What the idle work does: the deferred notifications reach the window.
        fiche->RejoueMessagesDifferes();
    }
    std::vector<double> Valeurs(const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(Courbes()->RechercherCourbe(nom, c.Put()));
        if (!c) return {};
        ComPtr<ICourbe1D> v;
        OleCheck(c->Get_Y(v.Put()));
        int32_t n = 0;
        OleCheck(v->Get_NbData(&n));
        std::vector<double> r(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) OleCheck(v->Get_Valeur(i, &r[static_cast<size_t>(i)]));
        return r;
    }
    int32_t NombreCourbes() {
        int32_t n = 0;
        OleCheck(Courbes()->Get_NbElement(&n));
        return n;
    }
    bool FermetureAcceptee() {
        QCloseEvent e;
        QApplication::sendEvent(fiche.get(), &e);
        return e.isAccepted();
    }

    std::unique_ptr<TFicheMainBase> fiche;
    std::string doc;
    std::string NomDialogue;
    std::vector<std::string> Vus;
    std::deque<int32_t> Reponses;
};

} // namespace

TEST_F(FicheMain, DocumentSavedResetAndReopenedIdentical) {
    CreeCourbe("U", {1.5, 2.5, -3});
    CreeCourbe("I", {0.25});
    EXPECT_FALSE(fiche->fSauvegardeOk);
    ASSERT_TRUE(fiche->Save(doc, true));
    EXPECT_TRUE(fiche->fSauvegardeOk);
    EXPECT_EQ(Vus.back(), "2:Fichier enregistré avec succès.");
    const std::string octets = Octets(doc);
    ASSERT_GE(octets.size(), 2u);
    EXPECT_EQ(octets.substr(0, 2), "\xFF\xFE");
    std::string texte;
    bool ansi = true;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    EXPECT_FALSE(ansi);
    // Blocks in the order of writing (empty managers write none).
    size_t precedent = 0;
    for (const char* tag : {"<BLOC-COURBES ", "<BLOC-ACQUISTION ", "<BLOC-CONSTANTE ", "<BLOC-PIROX "}) {
        const size_t p = texte.find(tag);
        ASSERT_NE(p, std::string::npos) << tag;
        EXPECT_GE(p, precedent) << tag;
        precedent = p;
    }
    EXPECT_EQ(fiche->windowTitle().toStdString(), NomApplication() + " - " + doc);

    fiche->Init(true, false);
    EXPECT_EQ(NombreCourbes(), 0);
    EXPECT_TRUE(fiche->NomFichier.empty());
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(Valeurs("U"), (std::vector<double>{1.5, 2.5, -3}));
    EXPECT_EQ(Valeurs("I"), (std::vector<double>{0.25}));
    EXPECT_TRUE(fiche->fSauvegardeOk);
    EXPECT_TRUE(fiche->fEcrasementOk);
}

TEST_F(FicheMain, DamagedBlockListedOnceOthersRead) {
    CreeCourbe("U", {1, 2});
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    // The curves' values are damaged; the other blocks stay readable.
    const size_t d = texte.find("<DONNEES>");
    ASSERT_NE(d, std::string::npos);
    texte.replace(d + 9, 4, "ZZ<>");
    fichierblocs::EcritFichier(doc, {texte}, true);
    Vus.clear();
    fiche->Init(true, false);
    ASSERT_TRUE(fiche->Open(doc));
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_EQ(Vus[0], "1:Impossible de lire:\r\nLes courbes\r\n");
}

TEST_F(FicheMain, FailedSavesKeepTheDocumentUnsaved) {
    CreeCourbe("U", {1});
    // Another extension is refused before anything is written.
    fiche->Execute([&] { fiche->Save(Chemin("mesures.txt"), true); });
    EXPECT_EQ(Vus.back(), "1:L'extension du fichier n'est pas correcte");
    EXPECT_FALSE(std::filesystem::exists(Chemin("mesures.txt")));
    // A folder that does not exist; a full disk (the writes reach a device with no room): each says
    // its cause, and the document stays unsaved.
    EXPECT_FALSE(fiche->Save(Chemin("absent/mesures" + SuffixeDocument()), true));
    EXPECT_EQ(Vus.back(), "1:Erreur lors de l'enregistrement. Cause : dossier inexistant.");
    EXPECT_FALSE(fiche->fSauvegardeOk);
    static int plein = -1;
    plein = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (plein >= 0) {
        PiroxSetEcritureHook([](int, const void* o, unsigned long n) -> long { return ::write(plein, o, n); });
        const bool enregistre = fiche->Save(doc, true);
        PiroxSetEcritureHook(nullptr);
        ::close(plein);
        EXPECT_FALSE(enregistre);
        EXPECT_EQ(Vus.back(), "1:Erreur lors de l'enregistrement. Cause : plus de place sur le disque.");
        EXPECT_FALSE(fiche->fSauvegardeOk);
        EXPECT_FALSE(std::filesystem::exists(doc));
    }
    // The save dialog over an existing file asks first.
    ASSERT_TRUE(fiche->Save(doc, true));
    NomDialogue = doc;
    Reponses = {reponse::Non};
    EXPECT_FALSE(fiche->Save(std::string(), false));
    EXPECT_EQ(Vus.back(), "3:Le fichier existe déjà, voulez vous l'écraser");
}

TEST_F(FicheMain, CloseQuery) {
    // During an acquisition, and after a first accepted close, the close is refused.
    fiche->AcqusitionEnCours = true;
    EXPECT_FALSE(FermetureAcceptee());
    fiche->AcqusitionEnCours = false;
    CreeCourbe("U", {1});
    // Unsaved: Cancel keeps everything.
    Reponses = {reponse::Annuler};
    EXPECT_FALSE(FermetureAcceptee());
    EXPECT_EQ(NombreCourbes(), 1);
    EXPECT_EQ(Vus.back(), "0:Voulez-vous enregistrer le travail précédent ?");
    // Yes with a save that fails: still open.
    Reponses = {reponse::Oui};
    NomDialogue = Chemin("absent/x" + SuffixeDocument());
    EXPECT_FALSE(FermetureAcceptee());
    // Yes with a good name: saved, then closed; a second close is refused.
    Reponses = {reponse::Oui};
    NomDialogue = doc;
    EXPECT_TRUE(FermetureAcceptee());
    EXPECT_TRUE(std::filesystem::exists(doc));
    EXPECT_FALSE(FermetureAcceptee());
}

// Quitting during a run (the window's own, or one that disabled the interface): refused while it runs;
// once it has ended the window closes by itself, after the question about unsaved work.
TEST_F(FicheMain, AQuitDuringARunClosesOnceItHasEnded) {
    CreeCourbe("U", {1});
    struct TCas {
        const char* Nom;
        std::function<void(bool)> Course;
        int32_t Reponse;
        bool Fermee;
    };
    const std::vector<TCas> cas = {
        {"acquisition", [this](bool en) { fiche->AcqusitionEnCours = en; }, reponse::Annuler, false},
        {"interface", [this](bool en) { fiche->Activer(!en); }, reponse::Non, true},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Course(true);
        const size_t vus = Vus.size();
        EXPECT_FALSE(FermetureAcceptee());
        EXPECT_EQ(Vus.size(), vus);
        EXPECT_FALSE(fiche->fFermetureEnCours);
        Reponses = {c.Reponse};
        c.Course(false);
        EXPECT_TRUE(ServirJusqua([&] { return Vus.size() > vus; }, 60000));
        EXPECT_EQ(Vus.back(), "0:Voulez-vous enregistrer le travail précédent ?");
        EXPECT_EQ(fiche->fFermetureEnCours, c.Fermee);
        EXPECT_EQ(NombreCourbes(), 1);
    }
}

TEST_F(FicheMain, DisabledInterfaceRefusesTheClose) {
    fiche->Activer(false);
    EXPECT_FALSE(fiche->menuBar()->isEnabled());
    EXPECT_FALSE(fiche->ZoneTravail()->isEnabled());
    EXPECT_FALSE(fiche->PanneauParametre->isEnabled());
    EXPECT_FALSE(FermetureAcceptee());
    fiche->Activer(true);
    EXPECT_TRUE(fiche->menuBar()->isEnabled());
    EXPECT_TRUE(fiche->PanneauParametre->isEnabled());
    EXPECT_TRUE(FermetureAcceptee());
}

TEST_F(FicheMain, CloseWithoutSaving) {
    CreeCourbe("U", {1});
    Reponses = {reponse::Non};
    EXPECT_TRUE(FermetureAcceptee());
    EXPECT_FALSE(std::filesystem::exists(doc));
}

TEST_F(FicheMain, UserSensorsAndUnitsTravelWithTheDocument) {
    ComPtr<ICapteurs> capteurs = fiche->GestionManager()->FManagerCapteur();
    ComPtr<IUnites> unites = fiche->GestionManager()->FManagerUnite();
    ASSERT_TRUE(capteurs && unites);
    ComPtr<ICapteur> capteur;
    OleCheck(capteurs->NouveauCapteurUser(capteur.Put()));
    OleCheck(capteur->Set_Nom("Sonde du banc"));
    ComPtr<IUnite> unite;
    OleCheck(unites->NouvelleUniteUser(unite.Put()));
    OleCheck(unite->Set_Symbole("bq"));
    TGUID idCapteur{}, idUnite{};
    OleCheck(capteur->Get_IDF(&idCapteur));
    OleCheck(unite->Get_IDF(&idUnite));
    CreeCourbe("U", {1});
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    EXPECT_NE(texte.find("<CapteurUser_Fichier"), std::string::npos);
    EXPECT_NE(texte.find("<UniteUser_Fichier"), std::string::npos);

    // Another computer: neither the sensor nor the unit is known there.
    capteur = nullptr;
    unite = nullptr;
    OleCheck(capteurs->SupprimeCapteurUser(idCapteur));
    OleCheck(unites->SupprimeUniteUser(idUnite));
    fiche->Init(true, false);
    ASSERT_TRUE(fiche->Open(doc));
    ComPtr<ICapteur> lu;
    OleCheck(capteurs->RetrouveCapteurEx(idCapteur, lu.Put()));
    ASSERT_TRUE(lu);
    std::string nom;
    OleCheck(lu->Get_Nom(&nom));
    EXPECT_EQ(nom, "Sonde du banc");
    ComPtr<IUnite> lue;
    OleCheck(unites->RetrouveUnite(idUnite, lue.Put()));
    ASSERT_TRUE(lue);
    EXPECT_EQ(Valeurs("U"), (std::vector<double>{1}));
    // Read twice, nothing is doubled.
    int32_t avant = 0, apres = 0;
    OleCheck(unites->Get_NbUniteListe(2, &avant));
    fiche->Init(true, false);
    ASSERT_TRUE(fiche->Open(doc));
    OleCheck(unites->Get_NbUniteListe(2, &apres));
    EXPECT_EQ(apres, avant);
}

TEST_F(FicheMain, OlderAnsiDocumentGetsItsGreekLetters) {
    CreeCourbe("U", {2, 4});
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    // An older document: 8-bit text, the curve named with the older Greek font's "\xE5" (alpha).
    size_t remplaces = 0;
    for (size_t p = texte.find(">U<"); p != std::string::npos; p = texte.find(">U<", p)) {
        texte.replace(p, 3, ">\u00E5<");
        ++remplaces;
    }
    ASSERT_GT(remplaces, 0u);
    const QByteArray octets = QString::fromStdString(texte).toLatin1();
    {
        std::ofstream f(doc, std::ios::binary | std::ios::trunc);
        f.write(octets.constData(), octets.size());
    }
    fiche->Init(true, false);
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(Valeurs("\u03B1"), (std::vector<double>{2, 4}));
}

TEST_F(FicheMain, AnotherExistingFileChosenInTheDialogIsNotReplacedSilently) {
    const std::string autre = Chemin("autre" + SuffixeDocument());
    fichierblocs::EcritFichier(autre, {"<BLOC-PIROX TYPE=\"x\"></BLOC-PIROX>"}, true);
    const std::string contenu = Octets(autre);
    CreeCourbe("U", {1});
    ASSERT_TRUE(fiche->Save(doc, true));
    struct Cas {
        const char* quoi;
        std::string nom; // given to Save
        bool ecrasement;
        std::string dialogue; // chosen in the dialog
        bool question;        // the overwrite question is asked
    };
    const Cas cas[] = {
        {"save as, existing file", "", false, autre, true},
        {"prompt's save, another existing file", doc, false, autre, true},
        {"prompt's save, its own name", doc, false, doc, false},
        {"plain save", doc, true, "", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        NomDialogue = c.dialogue;
        Vus.clear();
        // No: nothing is written.
        Reponses = {reponse::Non};
        const bool ecrit = fiche->Save(c.nom, c.ecrasement);
        const bool demande = !Vus.empty() && Vus.front() == "3:Le fichier existe déjà, voulez vous l'écraser";
        EXPECT_EQ(demande, c.question);
        EXPECT_EQ(ecrit, !c.question);
        EXPECT_EQ(Octets(autre), contenu);
    }
}

TEST_F(FicheMain, TheConfiguredSkinDressesTheWindows) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    // A skin whose file is gone: the first valid skin is loaded and becomes the stored one.
    r->SetNomSkin("Disparu");
    fiche->ChargerSkin();
    EXPECT_FALSE(fiche->FeuilleSkinCourante().isEmpty());
    EXPECT_EQ(fiche->styleSheet(), fiche->FeuilleSkinCourante());
    EXPECT_EQ(r->FNomSkin, "XP Bleu");
    // A dialog window takes the skin's dialog sheet (the windows' one with the ".dia" rules after
    // it) when it first shows.
    TFicheBaseSkin outil;
    outil.show();
    EXPECT_EQ(outil.styleSheet(), fiche->FeuilleSkinDialogue());
    EXPECT_TRUE(outil.styleSheet().startsWith(fiche->FeuilleSkinCourante()));
    EXPECT_GT(outil.styleSheet().size(), fiche->FeuilleSkinCourante().size());
}

TEST_F(FicheMain, OpenRefusalsAndAReadOnlyName) {
    CreeCourbe("U", {1, 2});
    ASSERT_TRUE(fiche->Save(doc, true));

    // A missing file: a warning, nothing else changes.
    const std::string absent = Chemin("absent" + SuffixeDocument());
    EXPECT_FALSE(fiche->Open(absent));
    EXPECT_EQ(Vus.back(), "0:Le fichier " + absent + " n'existe pas");
    EXPECT_EQ(fiche->NomFichier, doc);

    // Unsaved work and Cancel: the document stays, the name goes to the recent files.
    CreeCourbe("I", {3});
    const std::string autre = Chemin("autre" + SuffixeDocument());
    std::filesystem::copy_file(doc, autre);
    Reponses = {reponse::Annuler};
    EXPECT_FALSE(fiche->Open(autre));
    EXPECT_EQ(NombreCourbes(), 2);
    EXPECT_EQ(fiche->NomFichier, doc);
    ASSERT_FALSE(fiche->FichiersRecents.isEmpty());
    EXPECT_EQ(fiche->FichiersRecents.front().toStdString(), autre);

    // An extension that differs only in case is read, but saving it asks for a name.
    std::string suffixe = SuffixeDocument();
    for (char& c : suffixe) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(suffixe, SuffixeDocument());
    const std::string majuscules = Chemin("MESURES" + suffixe);
    std::filesystem::copy_file(doc, majuscules);
    Reponses = {reponse::Non};
    ASSERT_TRUE(fiche->Open(majuscules));
    EXPECT_EQ(Valeurs("U"), (std::vector<double>{1, 2}));
    EXPECT_FALSE(fiche->fEcrasementOk);
    EXPECT_EQ(fiche->windowTitle().toStdString(), NomApplication() + " - " + majuscules + " (Lecture seule)");
    const std::string avant = Octets(majuscules);
    NomDialogue.clear(); // the dialog is cancelled
    EXPECT_FALSE(fiche->Save(fiche->NomFichier, fiche->fEcrasementOk));
    EXPECT_EQ(Octets(majuscules), avant);
}

TEST_F(FicheMain, SensorLookUpPermissionsComeBackAfterResetAndOpen) {
    ASSERT_TRUE(fiche->Save(doc, true));
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"reset", [&] { fiche->Init(false, false); }},
        {"open", [&] { ASSERT_TRUE(fiche->Open(doc)); }},
        {"new document", [&] { fiche->Nouveau(); }},
    };
    for (const auto& [quoi, action] : actions) {
        for (bool configure : {false, true}) {
            SCOPED_TRACE(std::string(quoi) + (configure ? " with" : " without") + " detection");
            r->FDetectionCapteur = configure;
            fiche->FDetectionAutoriser = true;
            action();
            EXPECT_EQ(r->FDetectionCapteur, configure);
            // "Nouveau" leaves the permission to the configuration's rule.
            const bool attendu = std::string(quoi) == "new document" ? DetectionCapteurAutorisee() : true;
            EXPECT_EQ(fiche->FDetectionAutoriser, attendu);
        }
    }
    r->FDetectionCapteur = false;
}

TEST_F(FicheMain, ARefusedFileLeavesTheDocumentInMemory) {
    CreeCourbe("U", {1});
    ASSERT_TRUE(fiche->Save(doc, true));
    // A name with the document's extension that cannot be read (here a folder).
    const std::string illisible = Chemin("illisible" + SuffixeDocument());
    std::filesystem::create_directory(illisible);
    Vus.clear();
    fiche->Execute([&] { EXPECT_FALSE(fiche->Open(illisible)); });
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_EQ(Vus.back(), "1:" + illisible + " est un dossier et non un fichier.");
    // Nothing was reset: the current document, its name, caption and saved state stay.
    EXPECT_EQ(fiche->NomFichier, doc);
    EXPECT_TRUE(fiche->fEcrasementOk);
    EXPECT_TRUE(fiche->fSauvegardeOk);
    EXPECT_EQ(fiche->windowTitle().toStdString(), NomApplication() + " - " + doc);
    EXPECT_EQ(Valeurs("U"), (std::vector<double>{1}));
    EXPECT_TRUE(std::filesystem::is_directory(illisible));
}

TEST_F(FicheMain, GreekLetterWindowTravelsWithTheDocument) {
    FicheLettreGrecque(true);
    // Never opened: its block says hidden, and reading it makes no window.
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    const size_t grec = texte.find("<BLOC-GREC FICHE ");
    ASSERT_NE(grec, std::string::npos);
    const size_t fenetres = texte.find("<BLOC-FENETRES ");
    if (fenetres != std::string::npos) {
        EXPECT_LT(fenetres, grec);
    }
    EXPECT_LT(grec, texte.find("<BLOC-PIROX "));
    fiche->Init(true, false);
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(FicheLettreGrecqueCreee(), nullptr);

    TFicheLettreGrecque* f = FicheLettreGrecque();
    f->show();
    f->move(40, 30);
    f->resize(230, 300);
    const QPoint place = f->pos();
    ASSERT_TRUE(fiche->Save(doc, true));
    // A new document closes it; the document shows it again where it was.
    fiche->Init(true, false);
    ASSERT_NE(FicheLettreGrecqueCreee(), nullptr);
    EXPECT_FALSE(FicheLettreGrecqueCreee()->isVisible());
    Vus.clear();
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_TRUE(Vus.empty());
    ASSERT_NE(FicheLettreGrecqueCreee(), nullptr);
    EXPECT_TRUE(FicheLettreGrecqueCreee()->isVisible());
    EXPECT_EQ(FicheLettreGrecqueCreee()->pos(), place);
    EXPECT_EQ(FicheLettreGrecqueCreee()->size(), QSize(230, 300));
}

// The closing question names the document after a blank.
TEST_F(FicheMain, TheClosingQuestionReadsWithItsBlank) {
    CreeCourbe("U", {1});
    ASSERT_TRUE(fiche->Save(doc, true));
    CreeCourbe("I", {2});
    Reponses = {reponse::Annuler};
    EXPECT_FALSE(FermetureAcceptee());
    EXPECT_EQ(Vus.back(), "0:Voulez-vous enregistrer le fichier " + doc + " ?");
}

// Right after an open, "Ouvrir..." (Ctrl+O) and "Nouveau" (Ctrl+N) ask nothing: what the reading
// queued is no change of the user's; the curve list shows the document's curves.
TEST_F(FicheMain, AnOpenedDocumentIsUnchangedAndListed) {
    fiche->resize(1280, 720);
    fiche->show();
    CreeCourbe("U", {1, 2});
    CreeCourbe("I", {3, 4});
    CreeCourbe("P", {5, 6});
    ASSERT_TRUE(fiche->Save(doc, true));
    Reponses = {reponse::Non};
    fiche->Init(true, false);
    // The curve list shown as the user asks it.
    for (QPushButton* b : fiche->PanneauParametre->findChildren<QPushButton*>())
        if (b->text() == "Liste des Courbes") b->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fiche->FrameListeCourbes1->isVisible());
    EXPECT_GT(fiche->FrameListeCourbes1->height(), 300);
    const TListeDetailCourbe& liste = *fiche->FrameListeCourbes1->fListeDetailCourbe;
    EXPECT_EQ(liste.InfoGestion(TG_Courbe).NbElement, 0);

    TDialoguesFichier::Ouvrir = [](const std::string&) { return std::string(); };
    const struct {
        const char* nom;
        QKeySequence touches;
    } cas[] = {{"Ctrl+O", QKeySequence::Open}, {"Ctrl+N", QKeySequence::New}};
    for (const auto& c : cas) {
        ASSERT_TRUE(fiche->Open(doc)) << c.nom;
        // The idle work that follows the open.
        QCoreApplication::processEvents();
        fiche->RejoueMessagesDifferes();
        EXPECT_TRUE(fiche->fSauvegardeOk) << c.nom;
        EXPECT_EQ(liste.InfoGestion(TG_Courbe).NbElement, 3) << c.nom;
        Vus.clear();
        QAction* action = nullptr;
        for (QAction* a : fiche->menuBar()->findChildren<QAction*>())
            if (a->shortcut() == c.touches) action = a;
        ASSERT_NE(action, nullptr) << c.nom;
        action->trigger();
        EXPECT_TRUE(Vus.empty()) << c.nom << " : " << (Vus.empty() ? "" : Vus.front());
    }
    TDialoguesFichier::Ouvrir = {};
}

// A saved document holds the arrow, comment, acquisition-marker and automatic-measure blocks, empty
// when there is nothing in them, and reads back without a failure. The displays' block is there only with a
// display: without it the document reads without a failure and without a display.
TEST_F(FicheMain, TheAlwaysWrittenBlocks) {
    CreeCourbe("U", {1});
    ComPtr<ICourbe2D> u;
    OleCheck(Courbes()->RechercherCourbe("U", u.Put()));
    ASSERT_TRUE(u);
    TGUID idfU;
    OleCheck(u->Get_IDF(&idfU));
    const TGUID graphe = TFctGuid::StringToGuidSecurise("{5D0C8D7E-0F7B-4E4A-9C43-2B1F6A5E9D31}");
    IAffichages* affichages = fiche->Affichages();
    ASSERT_NE(affichages, nullptr);
    auto NbAffichages = [&] {
        int32_t n = -1;
        OleCheck(affichages->NbAffichage(graphe, &n));
        return n;
    };
    for (const bool avecAffichage : {false, true}) {
        SCOPED_TRACE(avecAffichage);
        if (avecAffichage) {
            int32_t i = -1;
            OleCheck(affichages->Ajoute(&i));
            ComPtr<IAffichage> a;
            OleCheck(affichages->Get_Affichage(i, a.Put()));
            ASSERT_TRUE(a);
            OleCheck(a->Set_IDFCourbe2D(idfU));
            OleCheck(a->Set_IDFGraphique(graphe));
        }
        ASSERT_EQ(NbAffichages(), avecAffichage ? 1 : 0);
        ASSERT_TRUE(fiche->Save(doc, true));
        std::string texte;
        bool ansi = false;
        ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
        size_t precedent = 0;
        for (const char* tag : {"<BLOC-COURBES ", "<BLOC-FLECHES ", "<BLOC-COMMENTAIRES ", "<BLOC-AFFICHAGES ",
                                "<BLOC-CONSTANTE ", "<BLOC-MARQUEURACQUISITION ", "<BLOC-MANAGER MESURES AUTO "}) {
            const size_t p = texte.find(tag);
            if (!avecAffichage && std::string(tag) == "<BLOC-AFFICHAGES ") {
                EXPECT_EQ(p, std::string::npos);
                continue;
            }
            ASSERT_NE(p, std::string::npos) << tag;
            EXPECT_GE(p, precedent) << tag;
            precedent = p;
        }
        Vus.clear();
        ASSERT_TRUE(fiche->Open(doc));
        for (const std::string& v : Vus) EXPECT_EQ(v.find("Impossible de lire"), std::string::npos) << v;
        EXPECT_EQ(NbAffichages(), avecAffichage ? 1 : 0);
    }
    // An older document without the automatic measures' block still reads without a failure.
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    const size_t debut = texte.find("<BLOC-MANAGER MESURES AUTO ");
    const std::string fin = "</BLOC-MANAGER MESURES AUTO>";
    const size_t p = texte.find(fin);
    ASSERT_NE(debut, std::string::npos);
    ASSERT_NE(p, std::string::npos);
    texte.erase(debut, p + fin.size() - debut);
    fichierblocs::EcritFichier(doc, {texte}, true);
    Vus.clear();
    ASSERT_TRUE(fiche->Open(doc));
    for (const std::string& v : Vus) EXPECT_EQ(v.find("Impossible de lire"), std::string::npos) << v;
}

// The help files of the start-up: their names by edition and language, and their installed HTML
// folders found.
TEST_F(FicheMain, HelpFileNamesAndTheirFolders) {
    const struct {
        const char* executable;
        const char* langue;
        const char* fichier;
    } cas[] = {
        {"PiroxPro", "FRA", "Aide PiroxPro_FRA.chm"},
        {"PiroxBio", "ENU", "Aide PiroxBio_ENU.chm"},
        {"Pirox-Junior QXL", "ESP", "Aide PiroxJuniorQXL_ESP.chm"},
        {"pirox", "ARA", "Aide pirox_ARA.chm"},
    };
    const std::string racine = Chemin("installation");
    for (const auto& c : cas) {
        TNomsProcessus noms = TNomsProcessus::Forme(racine + "/bin/" + c.executable, TLigneCommande{},
                                                    TEnvironnement::DuProcessus());
        std::filesystem::remove_all(racine + "/share");
        TCheminsAide absent = TCheminsAide::Forme(noms, std::string(), c.langue);
        EXPECT_EQ(absent.FichierAide, c.fichier);
        EXPECT_EQ(absent.CheminAide, noms.RepertoireData + "Aide/" + c.fichier);
        EXPECT_EQ(absent.DossierAideHTML, "");
        EXPECT_EQ(absent.AideFeuilleCalcul, noms.RepertoireData + "AideFeuilleDeCalcul.alt");
        const std::string html = absent.CheminAide.substr(0, absent.CheminAide.size() - 4) + "/";
        std::filesystem::create_directories(html);
        std::filesystem::create_directories(noms.RepertoireData + "AideFeuilleDeCalcul");
        const TCheminsAide present = TCheminsAide::Forme(noms, std::string(), c.langue);
        EXPECT_EQ(present.DossierAideHTML, html);
        EXPECT_EQ(present.DossierAideHTMLFeuilleCalcul, noms.RepertoireData + "AideFeuilleDeCalcul/");
        // The local layer's data folder takes the calculation-sheet help.
        EXPECT_EQ(TCheminsAide::Forme(noms, "/ailleurs", c.langue).AideFeuilleCalcul, "/ailleurs/AideFeuilleDeCalcul.alt");
    }
    EXPECT_EQ(fiche->CheminsAide.FichierAide, "Aide " + NomsConfigurations().NomBase + "_" + TI18N::ExtLangue() + ".chm");
}

// "Ouvrir..." of the sibling program's curve file: its curves, its name in the caption and the
// recent files, read-only; "Enregistrer" then proposes a native file and never writes the sibling's.
// A damaged file reports its error and keeps the curves read before it.
TEST_F(FicheMain, SiblingCurveFileOpenedReadOnly) {
    ecriturece::TFichierCE f;
    f.General("1", "1", "0", "0", "1000");
    f.Courbe(0, "U", "", {{{0, 1, 2}, {5, 6, 7}}});
    f.Courbe(1, "I", "", {{{0}, {1}}});
    const std::string kce = Chemin("releve.kce");
    std::ofstream(kce, std::ios::binary) << f.Texte();
    TDialoguesFichier::Ouvrir = [kce](const std::string&) { return kce; };
    EXPECT_FALSE(fiche->Open(std::string())) << "only a native document counts as opened";
    TDialoguesFichier::Ouvrir = {};
    fiche->RejoueMessagesDifferes();
    EXPECT_EQ(NombreCourbes(), 2);
    EXPECT_EQ(Valeurs("U"), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(fiche->NomFichier, kce);
    EXPECT_FALSE(fiche->fEcrasementOk);
    EXPECT_EQ(fiche->windowTitle().toStdString(), NomApplication() + " - " + kce + " (Lecture seule)");
    ASSERT_FALSE(fiche->FichiersRecents.isEmpty());
    EXPECT_EQ(fiche->FichiersRecents.front().toStdString(), kce);

    const std::string avant = Octets(kce);
    std::string propose;
    TDialoguesFichier::Enregistrer = [&](const std::string&, const std::string& nom) {
        propose = nom;
        return std::string();
    };
    EXPECT_FALSE(fiche->Save(fiche->NomFichier, fiche->fEcrasementOk));
    EXPECT_EQ(propose, Chemin("releve" + SuffixeDocument()));
    EXPECT_ANY_THROW(fiche->Save(kce, true)) << "a sibling file is never written, even named";
    EXPECT_EQ(Octets(kce), avant);

    ecriturece::TFichierCE abime;
    abime.General("1", "1", "0", "0", "");
    abime.Courbe(0, "U", "", {{{0, 1}, {5, 6}}});
    abime.Courbe(1, "I", "", {{{0}, {1}}}, {{"DataY0_0", "zzzzzzzzzzzzzzzz"}});
    const std::string endommage = Chemin("abime.kce");
    std::ofstream(endommage, std::ios::binary) << abime.Texte();
    Reponses = {reponse::Non};
    Vus.clear();
    fiche->Execute([&] { fiche->Open(endommage); });
    fiche->RejoueMessagesDifferes();
    ASSERT_FALSE(Vus.empty());
    EXPECT_NE(Vus.back().find("hexadécimaux"), std::string::npos) << Vus.back();
    EXPECT_EQ(Valeurs("U"), (std::vector<double>{5, 6}));
    EXPECT_EQ(fiche->NomFichier, endommage);
}
