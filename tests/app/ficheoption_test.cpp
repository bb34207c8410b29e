// The options window behind its password on the real main window: the password asked, checked and
// changed (a salted hash stored, never the password, in a private file), the pages by configuration,
// the dependent options, the card kind put back on "Annuler", the keys written on "OK", the
// language choice, the interface labels and the skins offered.
#include "../chemins_construction.h"
#include "app/main/ficheoption.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "core/base/langue/i18n.h"
#include "tests/app/panneau_environnement.h"

#include <cstdlib>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

class FicheOptions : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        TQuestionneur::InstalleRepondeurTexte([this](const std::string& titre, const std::string&, std::string& v) {
            Titres.push_back(titre);
            if (Textes.empty()) return false;
            const std::optional<std::string> t = Textes.front();
            Textes.pop_front();
            if (!t) return false;
            v = *t;
            return true;
        });
        Vus.clear();
    }
    void TearDown() override {
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
    TFicheOption* Fiche() { return static_cast<TFicheOption*>(GestionFiche().FicheParIndex(3)); }
    // "Options" from the menu; what was modal meanwhile, closed at once by "Annuler".
    std::string MenuOptions() {
        std::string vu;
        bool passe = false;
        QTimer::singleShot(0, fiche.get(), [&] {
            passe = true;
            if (QWidget* m = QApplication::activeModalWidget()) {
                vu = m->objectName().toStdString() + (fiche->FDetectionAutoriser ? " détection" : " sans détection");
                static_cast<QDialog*>(m)->reject();
            }
        });
        fiche->MenuPrincipal()->Action("Options1")->trigger();
        // Without a modal window the check runs here, while this call's variables live.
        while (!passe) QCoreApplication::processEvents();
        return vu;
    }
    static std::string Lit(const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::deque<std::optional<std::string>> Textes;
    std::vector<std::string> Titres;
};

TEST_F(FicheOptions, PasswordAskedCheckedAndOptionsOpenedModally) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    fiche->FDetectionAutoriser = true;
    r->SetValue(Fct_ActiveMotDePasse, false);
    EXPECT_EQ(MenuOptions(), "FicheOption sans détection");
    EXPECT_TRUE(Titres.empty());
    EXPECT_TRUE(fiche->FDetectionAutoriser);

    EnregistreMotDePasseOptions("secret");
    r->SetValue(Fct_ActiveMotDePasse, true);
    // Cancelled: nothing.
    Textes = {std::nullopt};
    EXPECT_EQ(MenuOptions(), "");
    EXPECT_EQ(Titres, (std::vector<std::string>{"Veuillez saisir le mot de passe"}));
    EXPECT_TRUE(Vus.empty());
    // Wrong: an error, and no window.
    Textes = {std::string("secrte")};
    EXPECT_EQ(MenuOptions(), "");
    EXPECT_EQ(Vus, (std::vector<std::string>{"1:Mot de passe incorrect"}));
    Textes = {std::string("secret")};
    EXPECT_EQ(MenuOptions(), "FicheOption sans détection");
    EXPECT_TRUE(fiche->FDetectionAutoriser);
    EXPECT_EQ(Vus.size(), 1u);
}

TEST_F(FicheOptions, PasswordChangeMessagesAndStoredHash) {
    TFicheOption* o = Fiche();
    o->show();
    // Empty first entry: the warning, asked again; then two different entries.
    Textes = {std::string("  "), std::string("abc"), std::string("abd")};
    try {
        o->ChangementMotDePasse();
        ADD_FAILURE() << "deux saisies différentes acceptées";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Les deux saisies sont différentes. Mot de passe non modifié");
    }
    EXPECT_EQ(Vus, (std::vector<std::string>{"0:Le mot de passe ne doit pas être vide"}));
    EXPECT_EQ(Titres, (std::vector<std::string>{"Première saisie", "Première saisie", "Seconde saisie"}));
    // "Modifier le mot de passe" cancelled.
    Vus.clear();
    Textes = {std::nullopt};
    o->GroupeMotDePasse->setChecked(false);
    o->BoutonModifierMotDePasse->setEnabled(true);
    o->BoutonModifierMotDePasse->click();
    EXPECT_EQ(Vus, (std::vector<std::string>{"0:Mot de passe non modifié"}));
    // The group ticked, the change abandoned: unticked without a word.
    Vus.clear();
    Textes = {std::string("abc"), std::nullopt};
    o->GroupeMotDePasse->setChecked(true);
    EXPECT_FALSE(o->GroupeMotDePasse->isChecked());
    EXPECT_FALSE(o->BoutonModifierMotDePasse->isEnabled());
    EXPECT_TRUE(Vus.empty());
    // Two different entries after ticking: unticked, the message shown.
    Textes = {std::string("abc"), std::string("abx")};
    o->GroupeMotDePasse->setChecked(true);
    EXPECT_FALSE(o->GroupeMotDePasse->isChecked());
    EXPECT_EQ(Vus, (std::vector<std::string>{"1:Les deux saisies sont différentes. Mot de passe non modifié"}));
    // Success, then "OK": a hash in a private file, never the password.
    Textes = {std::string("Kangourou7"), std::string("Kangourou7")};
    o->GroupeMotDePasse->setChecked(true);
    EXPECT_TRUE(o->GroupeMotDePasse->isChecked());
    EXPECT_TRUE(o->BoutonModifierMotDePasse->isEnabled());
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    const std::string avant = r->GetValueString(Fct_MotDePasse);
    o->accept();
    const std::string stocke = r->GetValueString(Fct_MotDePasse);
    EXPECT_NE(stocke, avant);
    EXPECT_EQ(stocke.find("Kangourou7"), std::string::npos);
    EXPECT_TRUE(r->GetValueBoolean(Fct_ActiveMotDePasse));
    EXPECT_TRUE(VerifieMotDePasseOptions("Kangourou7"));
    EXPECT_FALSE(VerifieMotDePasseOptions("kangourou7"));
    const std::string fichier = r->NomFichier_Option();
    const std::string contenu = Lit(fichier);
    ASSERT_FALSE(contenu.empty());
    for (const std::string& mot : {std::string("Kangourou7"), std::string("K\0a\0n\0g\0o\0u\0r\0o\0u\0", 18)})
        EXPECT_EQ(contenu.find(mot), std::string::npos);
    struct stat s{};
    ASSERT_EQ(stat(fichier.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
}

TEST_F(FicheOptions, PagesDependentOptionsAndRanges) {
    TFicheOption* o = Fiche();
    o->show();
    EXPECT_EQ(o->Categories(), (QStringList{"Acquisition", "Apparence", "Notation", "Chemin & Réseau", "Superviseur",
                                            "Icônes", "Environnement", "Traitements", "Langue"}));
    // The list chooses the page.
    o->bsSkinListBoxCategorie->setCurrentRow(2);
    EXPECT_EQ(o->Pages->currentWidget(), o->SpinChiffresSignificatifs->parentWidget());
    EXPECT_EQ(o->SpinChiffresSignificatifs->minimum(), 3);
    EXPECT_EQ(o->SpinChiffresSignificatifs->maximum(), 10);
    EXPECT_EQ(o->SpinChiffresApresVirgule->minimum(), 2);
    EXPECT_EQ(o->SpinChiffresApresVirgule->maximum(), 10);
    EXPECT_EQ(o->SpinSeuilZero->minimum(), 3);
    EXPECT_EQ(o->SpinSeuilZero->maximum(), 25);
    // The notation radio shows one spin or the other.
    o->RadioIngenieur->setChecked(true);
    EXPECT_FALSE(o->SpinChiffresSignificatifs->isHidden());
    EXPECT_TRUE(o->SpinChiffresApresVirgule->isHidden());
    o->RadioIntelligente->setChecked(true);
    EXPECT_TRUE(o->SpinChiffresSignificatifs->isHidden());
    EXPECT_FALSE(o->SpinChiffresApresVirgule->isHidden());
    // Dependants of a parent box.
    QCheckBox* avi = o->FlisteCaseOption[Fct_AVI];
    ASSERT_NE(avi, nullptr);
    if (!avi->isChecked()) avi->click();
    const std::vector<int> dependants = {Fct_AVI_Analyse, Fct_AVI_AnalyseRelatif, Fct_AVI_AnalyseAutomatique};
    for (int d : dependants) ASSERT_NE(o->FlisteCaseOption[static_cast<size_t>(d)], nullptr) << d;
    avi->click();
    for (int d : dependants) {
        EXPECT_FALSE(o->FlisteCaseOption[static_cast<size_t>(d)]->isEnabled()) << d;
        EXPECT_FALSE(o->FlisteCaseOption[static_cast<size_t>(d)]->isChecked()) << d;
    }
    avi->click();
    for (int d : dependants) {
        EXPECT_TRUE(o->FlisteCaseOption[static_cast<size_t>(d)]->isEnabled()) << d;
        EXPECT_TRUE(o->FlisteCaseOption[static_cast<size_t>(d)]->isChecked()) << d;
    }
    // The simulated box answers: its serial number, calibration date and firmware.
    EXPECT_NE(o->LabelNumSerie->text(), "-");
    EXPECT_NE(o->LabelFirmware->text(), "-");
    o->reject();
}

TEST_F(FicheOptions, WithoutCardTheAcquisitionPageIsGone) {
    // Keys of the edition, not of the user: their defaults.
    Configuration_Fonction_Reseau()->SetValueDefaut(Fct_Carte, false);
    Configuration_Fonction_Reseau()->SetValueDefaut(Fct_Langue, false);
    TFicheOption o;
    const QStringList c = o.Categories();
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.front(), "Apparence");
    EXPECT_FALSE(c.contains("Acquisition"));
    EXPECT_FALSE(c.contains("Langue"));
    EXPECT_EQ(o.Pages->currentIndex(), 1);
}

TEST_F(FicheOptions, CancelPutsTheCardKindBackOkWritesTheKeys) {
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    const int32_t carte = l->TypeCarte();
    TFicheOption* o = Fiche();
    o->show();
    ASSERT_GE(o->bsSkinComboBoxInterface->count(), 1);
    if (o->bsSkinComboBoxInterface->count() > 1) {
        o->bsSkinComboBoxInterface->setCurrentIndex((o->AncienNumInterface + 1) % o->bsSkinComboBoxInterface->count());
        EXPECT_NE(l->TypeCarte(), carte);
    }
    o->reject();
    EXPECT_EQ(l->TypeCarte(), carte);

    o->show();
    o->RadioIngenieur->setChecked(true);
    o->SpinChiffresSignificatifs->setValue(7);
    o->SpinSeuilZero->setValue(9);
    o->ComboStyle->setCurrentIndex(3);
    o->CaseUnitesAuto->setChecked(false);
    o->EditCheminTravail->setText("/tmp/travail");
    o->accept();
    EXPECT_EQ(r->GetValueInteger(Fct_NombreChiffresIngenieur), 7);
    EXPECT_EQ(r->GetValueInteger(Fct_TypeNotation), 0);
    EXPECT_EQ(r->GetValueInteger(Fct_SeuilZero), 9);
    EXPECT_EQ(r->GetValueInteger(Fct_StyleDefaut), 3);
    EXPECT_FALSE(r->GetValueBoolean(Fct_UnitesAutomatiques));
    EXPECT_EQ(r->GetValueString(Fct_CheminTravail), "/tmp/travail");
    EXPECT_EQ(l->TypeCarte(), carte);
    // Shown again: the controls come back from the configuration.
    o->show();
    EXPECT_EQ(o->SpinChiffresSignificatifs->value(), 7);
    EXPECT_EQ(o->ComboStyle->currentIndex(), 3);
    o->reject();
}

TEST_F(FicheOptions, LanguageRadioStoresTheLanguageCode) {
    // The program's language file, as the start names it.
    TI18N::NomIni(NomsConfigurations().FichierLng);
    const struct {
        QRadioButton* TFicheOption::*radio;
        int code;
    } cas[] = {{&TFicheOption::RadioAnglais, TI18N::CodeAnglais},
               {&TFicheOption::RadioArabe, TI18N::CodeArabe},
               {&TFicheOption::RadioFrancais, TI18N::CodeFrancais}};
    for (const auto& c : cas) {
        TFicheOption* o = Fiche();
        o->show();
        (o->*c.radio)->setChecked(true);
        o->accept();
        EXPECT_EQ(TI18N::LitCodeFichier(NomsConfigurations().FichierLng), c.code);
    }
}

// Every control moved off its configured value, then "OK": the keys that change are exactly the
// confirmation's list (shared layer) and the four local ones.
TEST_F(FicheOptions, OkWritesExactlyTheListedKeys) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    auto Valeurs = [](TConfiguration_Fonction& c, int n) {
        std::vector<std::optional<TVariantConfig>> v(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            try {
                v[static_cast<size_t>(k)] = c.GetValueVar(k);
            } catch (const std::exception&) {
            }
        }
        return v;
    };
    TFicheOption* o = Fiche();
    o->show();
    const auto partagesAvant = Valeurs(*r, NbTypeFonction);
    const auto locauxAvant = Valeurs(*l, 16);
    std::set<int> attendus = {Fct_StyleDefaut,
                              Fct_MotDePasse,
                              Fct_CheminImages,
                              Fct_CheminTravail,
                              Fct_ArrondirTempsTotal,
                              Fct_TypeNotation,
                              Fct_NombreChiffresIngenieur,
                              Fct_NombreChiffresApresVirguleIngenieurIntelligente,
                              Fct_ActiveMotDePasse,
                              Fct_UnitesAutomatiques,
                              Fct_SeuilZero};
    auto autreIndex = [](QComboBox* c) { return (c->currentIndex() + 1) % c->count(); };
    auto autreValeur = [](QSpinBox* s) { return s->value() == s->minimum() ? s->minimum() + 1 : s->minimum(); };
    o->ComboStyle->setCurrentIndex(autreIndex(o->ComboStyle));
    ASSERT_FALSE(o->GroupeMotDePasse->isChecked());
    Textes = {std::string("Zèbre9"), std::string("Zèbre9")};
    o->GroupeMotDePasse->setChecked(true);
    ASSERT_TRUE(o->GroupeMotDePasse->isChecked());
    o->EditCheminVideo->setText(o->EditCheminVideo->text() + "-autre");
    o->EditCheminTravail->setText(o->EditCheminTravail->text() + "-autre");
    o->CaseArrondirTempsTotal->setChecked(!o->CaseArrondirTempsTotal->isChecked());
    if (o->ComboSkin->count() > 1) {
        o->ComboSkin->setCurrentIndex(autreIndex(o->ComboSkin));
        attendus.insert(Fct_NomSkin);
    }
    (o->RadioIngenieur->isChecked() ? o->RadioIntelligente : o->RadioIngenieur)->setChecked(true);
    o->SpinChiffresSignificatifs->setValue(autreValeur(o->SpinChiffresSignificatifs));
    o->SpinChiffresApresVirgule->setValue(autreValeur(o->SpinChiffresApresVirgule));
    o->CaseUnitesAuto->setChecked(!o->CaseUnitesAuto->isChecked());
    o->SpinSeuilZero->setValue(autreValeur(o->SpinSeuilZero));
    for (int k = 0; k < NbTypeFonction; ++k)
        if (QCheckBox* b = o->FlisteCaseOption[static_cast<size_t>(k)]) {
            b->setChecked(!b->isChecked());
            attendus.insert(k);
        }
    o->EditCheminReseau->setText(o->EditCheminReseau->text() + "-autre");
    o->CaseFichiersReseau->setChecked(!o->CaseFichiersReseau->isChecked());
    o->CaseOptionsReseau->setChecked(!o->CaseOptionsReseau->isChecked());
    // Ticked, the box leaves the card found by the detection (the simulated box) in place.
    o->CaseAutoDetection->setChecked(!o->CaseAutoDetection->isChecked());
    // The icon page: its first entry unticked, the icon choice written in full.
    ASSERT_GT(o->ListeIcones->count(), 0);
    o->ListeIcones->item(0)->setCheckState(o->ListeIcones->item(0)->checkState() == Qt::Checked ? Qt::Unchecked
                                                                                                 : Qt::Checked);
    attendus.insert(Fct_ChoixIcones);
    o->accept();

    const auto partagesApres = Valeurs(*r, NbTypeFonction);
    std::set<int> changes;
    for (int k = 0; k < NbTypeFonction; ++k)
        if (partagesAvant[static_cast<size_t>(k)] != partagesApres[static_cast<size_t>(k)]) changes.insert(k);
    EXPECT_EQ(changes, attendus);
    const auto locauxApres = Valeurs(*l, 16);
    std::set<int> locauxChanges;
    for (int k = 0; k < 16; ++k)
        if (locauxAvant[static_cast<size_t>(k)] != locauxApres[static_cast<size_t>(k)]) locauxChanges.insert(k);
    EXPECT_EQ(locauxChanges, (std::set<int>{FctL_RepertoirePartage, FctL_OptionsProf, FctL_FichiersPartages, FctL_SuiviUSB}));
}

// Another card kind and "OK" changes the card; with "Auto-détection" ticked the automatic choice
// takes the interface that is there. Without a card the interface labels read "-".
TEST_F(FicheOptions, CardChangedOnOkOrChosenByTheDetection) {
    TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
    const int32_t boitier = l->TypeCarte();
    ASSERT_EQ(IndexCarteCourante(), boitier);
    // Without simulated devices, as on a machine with only the box plugged: the simulated PCI card
    // would otherwise count as present once chosen.
    const char* simule = std::getenv("PIROX_BOITIER_SIMULE");
    const std::string avant = simule ? simule : "";
    struct TRetabli {
        bool defini;
        std::string valeur;
        ~TRetabli() {
            if (defini)
                setenv("PIROX_BOITIER_SIMULE", valeur.c_str(), 1);
            else
                unsetenv("PIROX_BOITIER_SIMULE");
        }
    } retabli{simule != nullptr, avant};
    setenv("PIROX_BOITIER_SIMULE", "0", 1);
    TFicheOption* o = Fiche();
    o->show();
    int autre = -1;
    for (int i = 0; i < o->bsSkinComboBoxInterface->count() && autre < 0; ++i)
        if (CarteAutoriseeALaPosition(i) != boitier && CarteAutoriseeALaPosition(i) != IC_Aucune) autre = i;
    if (autre < 0) {
        o->reject();
        GTEST_SKIP() << "une seule interface permise";
    }
    const TIndexCarte genre = CarteAutoriseeALaPosition(autre);
    // With "Auto-détection" the choice is the detection's: the box that is plugged.
    o->bsSkinComboBoxInterface->setCurrentIndex(autre);
    EXPECT_EQ(l->TypeCarte(), genre);
    o->CaseAutoDetection->setChecked(true);
    o->accept();
    EXPECT_EQ(l->TypeCarte(), boitier);
    EXPECT_EQ(IndexCarteCourante(), boitier);
    EXPECT_TRUE(l->GetValueBoolean(FctL_SuiviUSB));
    // Without it, the kind chosen.
    o->show();
    o->bsSkinComboBoxInterface->setCurrentIndex(autre);
    o->CaseAutoDetection->setChecked(false);
    o->accept();
    EXPECT_EQ(l->TypeCarte(), genre);
    EXPECT_EQ(IndexCarteCourante(), genre);
    EXPECT_FALSE(l->GetValueBoolean(FctL_SuiviUSB));
    // That interface is not there: no card to describe.
    o->show();
    EXPECT_EQ(o->bsSkinComboBoxInterface->currentIndex(), autre);
    EXPECT_EQ(o->LabelNumSerie->text(), "-");
    EXPECT_EQ(o->LabelDateEtalonnage->text(), "-");
    EXPECT_EQ(o->LabelFirmware->text(), "-");
    o->bsSkinComboBoxInterface->setCurrentIndex(PositionCarteAutorisee(boitier));
    o->accept();
    EXPECT_EQ(IndexCarteCourante(), boitier);
}

// Profiles: created, renamed and deleted with their questions; selecting one refills the controls.
TEST_F(FicheOptions, ProfilesCreatedRenamedSelectedAndDeleted) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    TFicheOption* o = Fiche();
    o->show();
    auto Bouton = [&](const char* nom) {
        QPushButton* b = o->findChild<QPushButton*>(nom);
        EXPECT_NE(b, nullptr) << nom;
        if (b) b->click();
    };
    auto Liste = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < o->ListeProfils->count(); ++i) v.push_back(o->ListeProfils->item(i)->text().toStdString());
        return v;
    };
    // Created: a blank name is refused and asked again.
    Textes = {std::string("   "), std::string("Seconde")};
    Bouton("BoutonCreer");
    EXPECT_EQ(Titres, (std::vector<std::string>{"Nouvelle configuration", "Nouvelle configuration"}));
    EXPECT_EQ(Vus, (std::vector<std::string>{"0:Ce nom est invalide car il ne comporte que des espaces."}));
    EXPECT_EQ(Liste(), (std::vector<std::string>{"DEFAUT", "SECONDE"}));
    EXPECT_EQ(r->CompteActu(), "SECONDE");
    EXPECT_EQ(o->LabelConfigActuelle->text(), "Configuration actuelle : \"SECONDE\"");
    // Cancelled: nothing more.
    Titres.clear();
    Textes = {std::nullopt};
    Bouton("BoutonCreer");
    EXPECT_EQ(Titres.size(), 1u);
    EXPECT_EQ(Liste().size(), 2u);

    // The default profile cannot be renamed: the warning, no question.
    Vus.clear();
    Titres.clear();
    o->ListeProfils->setCurrentRow(0);
    Bouton("BoutonRenommer");
    EXPECT_TRUE(Titres.empty());
    EXPECT_EQ(Vus, (std::vector<std::string>{"0:Impossible de faire cette opération sur cette configuration."}));
    // A name in use is refused and asked again.
    Vus.clear();
    o->ListeProfils->setCurrentRow(1);
    Textes = {std::string("defaut"), std::string("Terminale")};
    Bouton("BoutonRenommer");
    EXPECT_EQ(Titres, (std::vector<std::string>{"Renomer la configuration", "Renomer la configuration"}));
    EXPECT_EQ(Vus, (std::vector<std::string>{"0:Une configuration porte déja ce nom."}));
    EXPECT_EQ(Liste(), (std::vector<std::string>{"DEFAUT", "TERMINALE"}));

    // Each profile its own options: the controls follow the selection.
    r->SetValue(Fct_StyleDefaut, 5);
    r->SaveOption();
    o->ListeProfils->setCurrentRow(0);
    Bouton("BoutonSelectionner");
    EXPECT_EQ(r->CompteActu(), "DEFAUT");
    const int styleDefaut = o->ComboStyle->currentIndex();
    EXPECT_NE(styleDefaut, 5);
    o->ListeProfils->setCurrentRow(1);
    Bouton("BoutonSelectionner");
    EXPECT_EQ(r->CompteActu(), "TERMINALE");
    EXPECT_EQ(o->ComboStyle->currentIndex(), 5);

    // Deleted after the question; "Non" keeps it.
    Vus.clear();
    o->ListeProfils->setCurrentRow(1);
    Reponses = {reponse::Non};
    Bouton("BoutonSupprimer");
    EXPECT_EQ(Vus, (std::vector<std::string>{"3:Voulez vous supprimer la configuration \"TERMINALE\" ?"}));
    EXPECT_EQ(Liste().size(), 2u);
    Reponses = {reponse::Oui};
    Bouton("BoutonSupprimer");
    EXPECT_EQ(Liste(), (std::vector<std::string>{"DEFAUT"}));
    EXPECT_EQ(r->CompteActu(), "DEFAUT");
    o->reject();
}

TEST_F(FicheOptions, SkinsOfferedOnlyWithTheirCompanions) {
    const std::string d = Chemin("skins/");
    std::filesystem::create_directories(d);
    for (const char* f : {"Bleu.bsf", "Bleu.dia", "Bleu.too", "Vert.bsf", "Vert.dia", "Rouge.bsf", "Rouge.too",
                          "Gris.bsf", "Gris.dia", "Gris.too"})
        std::ofstream(d + f) << "QWidget {}";
    EXPECT_EQ(TFicheOption::ScruteDossierFichier(d, "Bleu\rGris", false), (std::vector<std::string>{"Bleu", "Gris"}));
    EXPECT_EQ(TFicheOption::ScruteDossierFichier(d, "Bleu", false), (std::vector<std::string>{"Bleu"}));
    EXPECT_EQ(TFicheOption::ScruteDossierFichier(d, "", true), (std::vector<std::string>{"Bleu", "Gris"}));
    // Every shipped skin is offered.
    const std::vector<std::string> livres = TFicheOption::ScruteDossierFichier(
        CheminConstruction("/share/pirox/Skin/"), SkinsValides(), false);
    EXPECT_FALSE(livres.empty());
    // A stored name leaving the folder is never taken.
    Configuration_Fonction_Reseau()->SetValue(Fct_NomSkin, "../x");
    TFicheOption* o = Fiche();
    o->show();
    EXPECT_NE(o->ComboSkin->currentText(), "../x");
    o->accept();
    EXPECT_NE(Configuration_Fonction_Reseau()->GetValueString(Fct_NomSkin), "../x");
}

} // namespace

namespace {

class OptionsReseau : public EnvironnementConfig {};

TEST_F(OptionsReseau, NetworkFileGivesDataNeverPathsNorPassword) {
    const TNomsProcessus n = ChargeConfigurations();
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    r->SetValue(Fct_CheminTravail, "/mes/documents");
    r->SetValue(Fct_Lissage, true);
    EnregistreMotDePasseOptions("local");
    r->SaveOption();
    // The teacher's file, in the network folder.
    const std::string reseau = Chemin("reseau/");
    std::filesystem::create_directories(reseau);
    {
        TConfiguration_Fonction_Reseau prof(n.NomApplication, reseau + n.NomBase + ".opt", FichierDeclarations(n, ".cfg"));
        prof.FSaveOnDestroy = false;
        prof.SetValue(Fct_CheminTravail, "/partage/ailleurs");
        prof.SetValue(Fct_CheminImages, "/partage/images");
        prof.SetValue(Fct_MotDePasse, HacheMotDePasse("reseau"));
        prof.SetValue(Fct_ActiveMotDePasse, true);
        prof.SetValue(Fct_Lissage, false);
        prof.SaveOption();
    }
    // The running layers save theirs when freed: freed first, so that they keep the new settings.
    LibereConfigurations();
    ChargeConfigurations([&](TConfiguration_Fonction_Local& l) {
        l.SetValue(FctL_OptionsProf, true);
        l.SetValue(FctL_RepertoirePartage, reseau);
    });
    r = Configuration_Fonction_Reseau();
    ASSERT_TRUE(r->ChargementOPT_Prof);
    // The options are the teacher's...
    EXPECT_FALSE(r->GetValueBoolean(Fct_Lissage));
    // ...but not the folders nor the password.
    EXPECT_EQ(r->GetValueString(Fct_CheminTravail), "/mes/documents");
    EXPECT_EQ(r->GetValueString(Fct_CheminImages), n.RepertoireVideo);
    EXPECT_FALSE(r->GetValueBoolean(Fct_ActiveMotDePasse));
    EXPECT_TRUE(VerifieMotDePasseOptions("local"));
    EXPECT_FALSE(VerifieMotDePasseOptions("reseau"));
}

} // namespace
