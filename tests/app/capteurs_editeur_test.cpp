// The sensor editor behind the main window, over the real document library: the maker's and the
// user's views, new, changed and deleted user sensors with their files in the user's data folder,
// the fields checked before any is applied, the unit chosen by its name in each language, the factory
// values, and its two openers.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/fichecapteur.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/program/nomsprocessus.h"
#include "core/program/typefonction.h"
#include "shared/unites.h"
#include "tests/chemins_construction.h"
#include "tests/core/nombres_separateur.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Reads the first line only, without its newline. A file that cannot be opened gives an empty
// string, so the deletion test's comparison with "garde" fails when the link's target is gone.
std::string LitFichier(const std::string& chemin) {
    std::ifstream f(chemin);
    std::string t;
    std::getline(f, t);
    return t;
}

// The editor under test is the one the program's own form registry holds, not one built here.
// Tests show it with Montre, make sensors through Nouveau, then compare three things that can
// disagree: the edits, the editor's MachineEtatCapteur and the sensor held by the library.
class EditeurCapteurs : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the next lines would go on with a main window that may not exist.
        if (HasFatalFailure()) return;
        capteurs = fiche->GestionManager()->FManagerCapteur();
        ASSERT_TRUE(capteurs);
        // The cast gives null if index 0 holds a form of another class, so a changed registry
        // order stops the test here instead of in the middle of a body.
        editeur = qobject_cast<TFicheCapteur*>(GestionFiche().FicheParIndex(0));
        ASSERT_NE(editeur, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed, so the editor can still be null here.
        if (editeur) editeur->hide();
        // Let go of the sensors' manager while its library is still loaded.
        capteurs = nullptr;
        PanneauFenetre::TearDown();
    }
    // Shown without a modal loop, as the openers set it.
    void Montre(bool utilisateurSeulement) {
        // Qt does nothing for show() on a window already visible, so the window is hidden first;
        // otherwise a second Montre in the same test would not go through the showing again.
        editeur->hide();
        editeur->VoirUniquementCapteurUtilisateur = utilisateurSeulement;
        editeur->show();
        // The flag goes back to false straight after show(), so it counts for this one showing.
        // What the tests read afterwards must therefore come from what the editor took from the
        // flag while it was being shown.
        editeur->VoirUniquementCapteurUtilisateur = false;
    }
    ComPtr<ICapteur> Utilisateur(int32_t position) {
        ComPtr<ICapteur> c;
        // The 2 is the same list number as in NbUtilisateur, so positions passed here run from 0
        // to that count minus 1.
        OleCheck(capteurs->Get_CapteurListe(position, 2, -1, c.Put()));
        return c;
    }
    int32_t NbUtilisateur() {
        int32_t n = 0;
        OleCheck(capteurs->Get_NbCapteurListe(2, &n));
        return n;
    }
    static std::string Nom(ICapteur* c) {
        std::string n;
        OleCheck(c->Get_Nom(&n));
        return n;
    }
    static std::string Texte(const TGUID& g) { return GUIDToString(g); }
    // The folder names are appended with no separator in front, so RepertoireDataUtilisateur has
    // to end with one. The trailing slash here lets callers add a file name directly, and it
    // matters to parent_path in the deletion test.
    std::string DossierUtilisateur() const { return NomsConfigurations().RepertoireDataUtilisateur + "Capteurs/PCU/"; }
    // A new user sensor made through the window and confirmed with these fields.
    ComPtr<ICapteur> Nouveau(const QString& nom, const QString& min = "0", const QString& max = "10",
                             const QString& ampli = "1", const QString& decalage = "0") {
        // A creation leaves the editor in MEC_MODIFY, so the click on bsSkinButtonValider further
        // down confirms the fields. From MEC_IDLE the same button starts a modification instead,
        // which is why the other tests click it twice.
        editeur->Nouveau1Click();
        EXPECT_EQ(editeur->MachineEtatCapteur, TMachineEtatCapteur::MEC_MODIFY);
        editeur->EditNom->setText(nom);
        editeur->EditNomCourbe->setText("U");
        editeur->EditMin->setText(min);
        editeur->EditMax->setText(max);
        editeur->EditAmplification->setText(ampli);
        editeur->EditDecalage->setText(decalage);
        editeur->bsSkinButtonValider->click();
        // The caller gets its own reference, so the sensor stays usable after the editor moves on
        // to another one.
        return editeur->Capteur;
    }

    ComPtr<ICapteurs> capteurs;
    TFicheCapteur* editeur = nullptr;
};

TEST_F(EditeurCapteurs, VuesEtLegendeSelonLaCle) {
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    struct Cas {
        bool cle;
        bool utilisateurSeulement;
        bool groupeVisible;
        const char* titre;
        bool vueUtilisateur;
    };
    // The last row is the one to watch: with the option off, a window asked for user sensors only
    // hides the group but keeps the common title and the maker's view.
    const Cas cas[] = {
        {true, false, true, "Capteurs Tavomirel et Utilisateur...", false},
        {true, true, false, "Capteurs Utilisateurs", true},
        {false, true, false, "Capteurs Tavomirel et Utilisateur...", false},
    };
    for (const Cas& c : cas) {
        // The first and third rows have the same title, so the suffix tells them apart in a
        // failure message.
        SCOPED_TRACE(c.titre + std::string(c.utilisateurSeulement ? " seulement" : ""));
        r->SetValue(Fct_CapteurUser, c.cle);
        // Each row starts from the maker's view. The second row leaves the user's view checked,
        // and without this reset the third could read a state left over from it.
        editeur->RadioTavomirel->setChecked(true);
        Montre(c.utilisateurSeulement);
        EXPECT_EQ(editeur->bsSkinRadioGroupTypeCapteur->isVisible(), c.groupeVisible);
        EXPECT_EQ(editeur->windowTitle().toStdString(), c.titre);
        EXPECT_EQ(editeur->RadioUtilisateur->isChecked(), c.vueUtilisateur);
        // The list's menu opens in the user's view only.
        EXPECT_EQ(editeur->ListBoxCapteur->contextMenuPolicy() == Qt::CustomContextMenu, c.vueUtilisateur);
    }
    // The last row leaves the option off, and the configuration object was not made by this test,
    // so the option is turned on again.
    r->SetValue(Fct_CapteurUser, true);
}

TEST_F(EditeurCapteurs, NouveauCapteurEcritDansLesDonneesDeLUtilisateur) {
    Montre(true);
    const int32_t avant = NbUtilisateur();
    // The bounds are typed the wrong way round, 10 then 0, and the offset with a comma while the
    // amplification has a point. The checks below expect 0 and 10 as bounds, and -1.5 read from
    // "-1,5".
    ComPtr<ICapteur> c = Nouveau("Thermocouple", "10", "0", "2.5", "-1,5");
    ASSERT_TRUE(c);
    EXPECT_EQ(editeur->MachineEtatCapteur, TMachineEtatCapteur::MEC_IDLE);
    EXPECT_EQ(NbUtilisateur(), avant + 1);
    EXPECT_EQ(Nom(c.Get()), "Thermocouple");
    // Bounds stored in order; the linear calibration in both lists.
    double v = 0;
    OleCheck(c->Get_EchelleMin(&v));
    EXPECT_EQ(v, 0.0);
    OleCheck(c->Get_EchelleMax(&v));
    EXPECT_EQ(v, 10.0);
    std::string t;
    OleCheck(c->Get_Formule(&t));
    EXPECT_EQ(t, "x*Ampli+Décalage");
    std::string nom;
    OleCheck(c->Get_Coeff(0, &nom, &v));
    // std::to_string writes six decimals, hence 2.500000 for 2.5. Name and value are joined so
    // that one comparison covers both.
    EXPECT_EQ(nom + " " + std::to_string(v), "Ampli 2.500000");
    // Index 0 is the amplification and index 1 the offset. The inverse list keeps the offset as
    // typed, -1.5, not the constant of a worked-out inverse, which would be 1.5 / 2.5 = 0.6.
    OleCheck(c->Get_CoeffInverse(1, &nom, &v));
    EXPECT_EQ(nom + " " + std::to_string(v), "Décalage -1.500000");
    TGUID idf;
    OleCheck(c->Get_IDF(&idf));
    // The file takes its name from the sensor's GUID, not from its label, so two sensors with the
    // same name do not share a file.
    EXPECT_TRUE(fs::exists(DossierUtilisateur() + Texte(idf) + ".PCU")) << DossierUtilisateur();
    // The folder itself must be absent from the build tree's shared data, so a write there under
    // whatever file name would fail the check.
    EXPECT_FALSE(fs::exists(std::string(CheminConstruction("/share/pirox/Capteurs/PCU"))));
}

// The unit list gives the maker's units their names in the language shown, sorted after the first (no
// unit): the unit chosen by its name is the one stored, and shown again when the sensor is read back.
TEST_F(EditeurCapteurs, UniteChoisieParSonNomDansChaqueLangue) {
    // French and English agree on both names; the Spanish and Arabic rows are the ones where a
    // search by a fixed name would find nothing.
    const struct {
        int Code;
        const char* Hertz;
        const char* Volt;
    } langues[] = {{TI18N::CodeFrancais, "Hertz", "Volt"},
                   {TI18N::CodeAnglais, "Hertz", "Volt"},
                   {TI18N::CodeEspagnol, "Hercio", "Voltio"},
                   {TI18N::CodeArabe, "هرتز", "فولت"}};
    for (const auto& l : langues) {
        SCOPED_TRACE(l.Code);
        // The language changes before the window is shown, and the names searched below are those
        // of that language.
        TI18N::CodeLangue(l.Code, true);
        Montre(true);
        ComPtr<ICapteur> c = Nouveau(QString("Essai %1").arg(l.Code));
        ASSERT_TRUE(c);
        for (const char* nom : {l.Hertz, l.Volt}) {
            // The first click opens the modification and the one after the choice applies it. Both
            // are repeated for each unit, so the second unit replaces a stored one instead of
            // filling a new sensor.
            editeur->bsSkinButtonValider->click();
            ASSERT_EQ(editeur->MachineEtatCapteur, TMachineEtatCapteur::MEC_MODIFY);
            const int i = editeur->EditUnite->findText(QString::fromUtf8(nom));
            ASSERT_GE(i, 0) << nom;
            editeur->EditUnite->setCurrentIndex(i);
            editeur->bsSkinButtonValider->click();
            // The sensor stores the unit's GUID as text. It is resolved through the unit manager
            // and checked by its symbol, which has to be the same in the four languages, "Hz" or
            // "V".
            std::string unite, symbole;
            OleCheck(c->Get_UniteCourbe(&unite));
            ComPtr<IUnite> u;
            OleCheck(fiche->GestionManager()->FManagerUnite()->RetrouveUnite(TFctGuid::StringToGuidSecurise(unite), u.Put()));
            OleCheck(u->Get_Symbole(&symbole));
            // This compares addresses, not text: nom is a copy of the pointer l.Hertz or l.Volt,
            // so equality tells which of the two is in use.
            EXPECT_EQ(symbole, nom == l.Hertz ? "Hz" : "V");
            // Reading the sensor again refills the edit from what was stored, so the next check
            // does not simply find the selection made above.
            editeur->LireUnCapteur(c.Get());
            EXPECT_EQ(editeur->EditUnite->currentText().toStdString(), nom);
        }
    }
    // Other tests compare messages and titles in French, so that language is restored at the end.
    TI18N::CodeLangue(TI18N::CodeFrancais, true);
}

TEST_F(EditeurCapteurs, ChampInvalideNeChangeRien) {
    Montre(true);
    ComPtr<ICapteur> c = Nouveau("Sonde", "0", "5", "3", "1");
    ASSERT_TRUE(c);
    struct Cas {
        const char* nom;
        const char* nomCourbe;
        const char* min;
        const char* ampli;
        const char* decalage;
        const char* message;
    };
    // Each row has one bad field and gives the part of the message to look for. "-0,000" must be
    // seen as zero even with a sign and a comma. 1e-320 is not zero, but its inverse overflows a
    // double, while -1e-101 has a finite inverse and is refused by the range alone, whatever its
    // sign.
    const Cas cas[] = {
        {"nom de courbe vide", "", "0", "3", "1", "Le champ \"Nom Courbe\" n'est pas valide"},
        {"amplification", "U", "0", "abc", "1", "La valeur de l'amplification n'est pas valide"},
        {"décalage", "U", "0", "3", "1..2", "La valeur de décalage n'est pas valide"},
        // A scale field empty or not a number: the message names it.
        {"échelle", "U", "x", "3", "1", "Le champ \"Echelle Min\" n'est pas valide"},
        {"échelle vide", "U", "", "3", "1", "Le champ \"Echelle Min\" n'est pas valide"},
        // The inverse formula divides by the amplification.
        {"amplification nulle", "U", "0", "0", "1",
         "La valeur de l'amplification n'est pas valide\r\nL'amplification ne peut pas être nulle."},
        {"amplification nulle écrite autrement", "U", "0", "-0,000", "1", "L'amplification ne peut pas être nulle."},
        // Values beyond it, or whose inverse is not a number, are refused with its range.
        {"amplification immense", "U", "0", "-7.445E300", "1", "Le champ \"Amplification\" doit être compris entre "},
        {"amplification infime", "U", "0", "1e-320", "1", "Le champ \"Amplification\" doit être compris entre "},
        {"amplification sous la plage", "U", "0", "-1e-101", "1", "Le champ \"Amplification\" doit être compris entre "},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        editeur->bsSkinButtonValider->click();
        ASSERT_EQ(editeur->MachineEtatCapteur, TMachineEtatCapteur::MEC_MODIFY);
        // The name and the upper bound are changed to valid values along with the bad field. If
        // the fields were applied one after the other, "Autre nom" or 7 would reach the sensor
        // before the refusal; it must still hold "Sonde" and 5.
        editeur->EditNom->setText("Autre nom");
        editeur->EditNomCourbe->setText(k.nomCourbe);
        editeur->EditMin->setText(k.min);
        editeur->EditMax->setText("7");
        editeur->EditAmplification->setText(k.ampli);
        editeur->EditDecalage->setText(k.decalage);
        // Cleared just before the confirmation, so the single message counted below belongs to
        // this row.
        Vus.clear();
        editeur->bsSkinButtonValider->click();
        ASSERT_EQ(Vus.size(), 1u);
        EXPECT_NE(Vus[0].find(k.message), std::string::npos) << Vus[0];
        EXPECT_EQ(editeur->MachineEtatCapteur, TMachineEtatCapteur::MEC_MODIFY);
        EXPECT_EQ(Nom(c.Get()), "Sonde");
        double v = 0;
        OleCheck(c->Get_EchelleMax(&v));
        EXPECT_EQ(v, 5.0);
        // "Annuler" puts the sensor's values back.
        editeur->bsSkinButtonAnnuler->click();
        EXPECT_EQ(editeur->MachineEtatCapteur, TMachineEtatCapteur::MEC_IDLE);
        EXPECT_EQ(editeur->EditNom->text(), "Sonde");
        // The same button cancels during a modification and quits when idle, and its caption has
        // to follow the state.
        EXPECT_EQ(editeur->bsSkinButtonAnnuler->text(), "Quitter");
    }
}

TEST_F(EditeurCapteurs, UnSeulCoefficientEstLAmplification) {
    Montre(true);
    ComPtr<ICapteur> c = Nouveau("Jauge");
    ASSERT_TRUE(c);
    // The direct coefficients are rebuilt behind the editor's back with the amplification alone.
    // LireUnCapteur must then show 0 for the missing offset, neither failing nor keeping an
    // earlier text.
    OleCheck(c->ViderCoeff());
    OleCheck(c->AjouteCoeff("Ampli", 3.0));
    editeur->LireUnCapteur(c.Get());
    // The text is converted by a function that accepts a point or a comma, so the check does not
    // depend on the decimal separator in use.
    EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditAmplification->text().toStdString()), 3.0);
    EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditDecalage->text().toStdString()), 0.0);
    EXPECT_TRUE(editeur->EditAmplification->isVisible());
    // A sensor marked non-linear has no amplification to edit, so the field disappears at the next
    // reading even though the coefficient is still there.
    OleCheck(c->Set_Lineaire(WB_FALSE));
    editeur->LireUnCapteur(c.Get());
    EXPECT_FALSE(editeur->EditAmplification->isVisible());
}

// "Etalonner" opens the generic two-point window; its coefficients fill the edits and reach the sensor
// only with "OK"; a cancelled window changes nothing.
TEST_F(EditeurCapteurs, EtalonnerParLaFenetreDeuxPoints) {
    Montre(true);
    ComPtr<ICapteur> c = Nouveau("Jauge", "0", "10", "1", "0");
    ASSERT_TRUE(c);
    // Reads the sensor itself, not the edits; the test rests on the two being different until the
    // confirmation.
    auto coefficient = [&](int32_t i) {
        std::string nom;
        double v = 0;
        OleCheck(c->Get_Coeff(i, &nom, &v));
        return v;
    };
    editeur->bsSkinButtonValider->click();
    ASSERT_TRUE(editeur->bsSkinButtonEtalonner->isVisibleTo(editeur));
    int fenetres = 0;
    // The click on "Etalonner" does not return while the modal window is open, so the window has
    // to be closed from inside its own event loop. The timer must be running before the click, or
    // nothing would end that loop.
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (auto* g = qobject_cast<TFicheEtalonnage*>(QApplication::activeModalWidget())) {
            ++fenetres;
            g->reject();
        }
    });
    t.start();
    editeur->bsSkinButtonEtalonner->click();
    t.stop();
    // Exactly one window: a count of 2 would mean that the refusal made it open again.
    EXPECT_EQ(fenetres, 1);
    EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditAmplification->text().toStdString()), 1.0);
    // The hook is static and would outlive the test. A destructor clears it even when an ASSERT
    // leaves the body early, so later tests get the real window back.
    struct TRemet {
        ~TRemet() { TFicheCapteur::EtalonneLineaire = {}; }
    } remet;
    // Stands in for the window: true plays the part of "OK", and the two references carry the
    // coefficients back to the editor.
    TFicheCapteur::EtalonneLineaire = [](double& a, double& d) {
        a = 2.5;
        d = -0.75;
        return true;
    };
    editeur->bsSkinButtonEtalonner->click();
    EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditAmplification->text().toStdString()), 2.5);
    EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditDecalage->text().toStdString()), -0.75);
    // The edits already show 2.5 while the sensor still has 1; the confirmation that follows is
    // what carries the values over.
    EXPECT_EQ(coefficient(0), 1.0);
    editeur->bsSkinButtonValider->click();
    EXPECT_EQ(coefficient(0), 2.5);
    EXPECT_EQ(coefficient(1), -0.75);
}

// The generic window opened by "Etalonner" takes the scale typed in the editor: values beyond it are
// refused with it and leave the edits as they were; values within fill them.
TEST_F(EditeurCapteurs, EtalonnerDansLEchelleTapee) {
    Montre(true);
    ComPtr<ICapteur> c = Nouveau("Jauge", "0", "10", "1", "0");
    ASSERT_TRUE(c);
    editeur->bsSkinButtonValider->click();
    // Lecture is static as well, and is cleared on each way out of the test for the same reason.
    struct TRemet {
        ~TRemet() { TFicheEtalonnage::Lecture = {}; }
    } remet;
    struct Cas {
        const char* V2;
        std::string Message;
    };
    // The first point is always value 0 at reading 1, the second V2 at reading 2. For V2 = 5 the
    // slope is (5 - 0) / (2 - 1) = 5 and the offset 0 - 5 x 1 = -5. 1e-320 lies within 0 to 10 but
    // gives a slope below the amplification's range. The accepted row comes last because it
    // changes the edits, which the refused rows expect to find at 1.
    for (const Cas& k : {Cas{"1e300", "0:Le champ \"Valeur 2\" doit être compris entre 0 et 10."},
                         Cas{"-1", "0:Le champ \"Valeur 2\" doit être compris entre 0 et 10."},
                         Cas{"10.5", "0:Le champ \"Valeur 2\" doit être compris entre 0 et 10."},
                         Cas{"1e-320", "0:Le champ \"Amplification\" doit être compris entre "}, Cas{"5", ""}}) {
        SCOPED_TRACE(k.V2);
        Vus.clear();
        bool visible = false;
        EXPECT_TRUE(PendantFenetreModale<TFicheEtalonnage>([&] { editeur->bsSkinButtonEtalonner->click(); },
                                                           [&](TFicheEtalonnage& f) {
                                                               TFicheEtalonnage::Lecture = [](int32_t) { return 1.0; };
                                                               f.SpinEditVal1->setText("0");
                                                               f.BoutonAcquerir1->click();
                                                               // The reading is replaced between the two
                                                               // acquisitions; with the same reading twice there
                                                               // would be no slope to compute.
                                                               TFicheEtalonnage::Lecture = [](int32_t) { return 2.0; };
                                                               f.SpinEditVal2->setText(k.V2);
                                                               f.BoutonAcquerir2->click();
                                                               f.BoutonValider->click();
                                                               // Noted inside the callback, while the result of
                                                               // BoutonValider can still be seen: a refusal leaves
                                                               // the window open, an accepted pair closes it.
                                                               visible = f.isVisible();
                                                           }));
        if (k.Message.empty()) {
            EXPECT_TRUE(Vus.empty()) << Vus.front();
            EXPECT_FALSE(visible);
            EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditAmplification->text().toStdString()), 5.0);
            EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditDecalage->text().toStdString()), -5.0);
        } else {
            ASSERT_EQ(Vus.size(), 1u);
            // rfind with position 0 tests for a prefix, which suits the amplification message,
            // whose bounds are left out of the table.
            EXPECT_EQ(Vus[0].rfind(k.Message, 0), 0u) << Vus[0];
            EXPECT_TRUE(visible);
            EXPECT_EQ(StrToFloatPointOuVirgule(editeur->EditAmplification->text().toStdString()), 1.0);
        }
    }
}

TEST_F(EditeurCapteurs, SuppressionRenumeroteLesEntrees) {
    Montre(true);
    const int32_t base = NbUtilisateur();
    std::vector<ComPtr<ICapteur>> crees;
    // The four sensors take positions base to base+3, in the order of their creation.
    for (const char* nom : {"Z1", "Z2", "Z3", "Z4"}) crees.push_back(Nouveau(nom));
    IManagerAcquisition* m = outilscarte::Manager();
    ASSERT_NE(m, nullptr);
    // Inputs 0, 1 and 2 use the user sensors at positions base+1, base+2 and base+3.
    for (int32_t e = 0; e < 3; ++e) OleCheck(m->Set_CapteurUtilisateur(e, base + 1 + e));
    TGUID idf;
    OleCheck(crees[2]->Get_IDF(&idf));
    const std::string fichier = DossierUtilisateur() + Texte(idf) + ".PCU";
    ASSERT_TRUE(fs::exists(fichier));
    // The sensor's file replaced by a link to another file: the link goes, never what it points at.
    const std::string cible = (fs::path(DossierUtilisateur()).parent_path().parent_path() / "garde.txt").string();
    std::ofstream(cible) << "garde";
    // create_symlink fails when the name is already taken, so the real file has to go first.
    fs::remove(fichier);
    fs::create_symlink(cible, fichier);
    int32_t position = -1;
    OleCheck(capteurs->IndexCapteur(idf, &position));
    ASSERT_EQ(position, base + 2);
    editeur->ListBoxCapteur->setCurrentRow(position);
    // The refusal comes first and must leave the count at base+4; the same row is then deleted
    // with "OK". An answer is supplied before each of the two questions.
    Reponses = {reponse::Annuler};
    editeur->Supprimelecapteur1Click();
    EXPECT_EQ(NbUtilisateur(), base + 4);
    Reponses = {reponse::OK};
    editeur->ListBoxCapteur->setCurrentRow(position);
    editeur->Supprimelecapteur1Click();
    EXPECT_EQ(NbUtilisateur(), base + 3);
    // is_symlink looks at the link itself. exists would follow it, and would also say no for a
    // link left behind after its target was deleted.
    EXPECT_FALSE(fs::is_symlink(fichier));
    EXPECT_EQ(LitFichier(cible), "garde");
    std::vector<int32_t> k(3);
    for (int32_t e = 0; e < 3; ++e) OleCheck(m->Get_CapteurUtilisateur(e, &k[static_cast<size_t>(e)]));
    // Position base+2 is deleted. Input 0, below it, keeps base+1; input 1 used it and gets -1;
    // input 2, above it, goes from base+3 down to base+2.
    EXPECT_EQ(k, (std::vector<int32_t>{base + 1, -1, base + 2}));
    // Each input still carries its own sensor.
    EXPECT_EQ(Nom(Utilisateur(k[0]).Get()), "Z2");
    EXPECT_EQ(Nom(Utilisateur(k[2]).Get()), "Z4");
    EXPECT_EQ(editeur->ListBoxCapteur->count(), base + 3);
}

TEST_F(EditeurCapteurs, ValeurUsineApresConfirmation) {
    // A maker's sensor of the box's kind.
    ComPtr<ICapteur> pH;
    OleCheck(capteurs->RetrouveCapteurMateriel(820, WB_FALSE, pH.Put()));
    ASSERT_TRUE(pH);
    OleCheck(pH->Set_Carte(IC_KaltoQ7));
    const std::string usine = Nom(pH.Get());
    outilscarte::Config()->SetValue(Fct_CapteurUser, true);
    editeur->RadioTavomirel->setChecked(true);
    Montre(false);
    // The match is exact and must be unique, since the item found is then used to select the
    // sensor.
    const auto trouve = editeur->ListBoxCapteur->findItems(QString::fromStdString(usine), Qt::MatchExactly);
    ASSERT_EQ(trouve.size(), 1);
    editeur->ListBoxCapteur->setCurrentItem(trouve[0]);
    // Compares the objects' addresses: the editor must work on the library's own sensor, not on a
    // copy, for the rename below to be visible through pH.
    ASSERT_EQ(editeur->Capteur.Get(), pH.Get());
    editeur->bsSkinButtonValider->click();
    EXPECT_TRUE(editeur->bsSkinButtonValeurUsine->isVisibleTo(editeur));
    editeur->EditNom->setText("pH renommé");
    editeur->bsSkinButtonValider->click();
    EXPECT_EQ(Nom(pH.Get()), "pH renommé");
    // Renamed, the sensor moved down the sorted list and stays the one shown.
    EXPECT_EQ(editeur->Capteur.Get(), pH.Get());
    EXPECT_EQ(editeur->ListBoxCapteur->currentItem()->text().toStdString(), "pH renommé");
    // "Non" has to come before "Oui": the refusal is tried while the sensor still has its new
    // name, and the acceptance then ends the modification.
    for (int32_t reponseDonnee : {reponse::Non, reponse::Oui}) {
        SCOPED_TRACE(reponseDonnee);
        editeur->bsSkinButtonValider->click();
        Reponses = {reponseDonnee};
        Vus.clear();
        editeur->bsSkinButtonValeurUsine->click();
        ASSERT_EQ(Vus.size(), 1u);
        EXPECT_EQ(editeur->MachineEtatCapteur, reponseDonnee == reponse::Oui ? TMachineEtatCapteur::MEC_IDLE : TMachineEtatCapteur::MEC_MODIFY);
        // After a refusal the editor is still in modification. Without this cancel, the next
        // round's click on bsSkinButtonValider would confirm instead of starting a new one.
        if (editeur->MachineEtatCapteur == TMachineEtatCapteur::MEC_MODIFY) editeur->bsSkinButtonAnnuler->click();
    }
    ComPtr<ICapteur> apres;
    // The sensor is looked up again by its identifier, so the name checked is that of the object
    // the library now holds, whether or not it is still pH.
    OleCheck(capteurs->RetrouveCapteurMateriel(820, WB_FALSE, apres.Put()));
    ASSERT_TRUE(apres);
    EXPECT_EQ(Nom(apres.Get()), usine);
}

TEST_F(EditeurCapteurs, SeparateurDecimalTape) {
    TSeparateurPourTest virgule(',');
    Montre(true);
    Nouveau("Décimal");
    editeur->bsSkinButtonValider->click();
    editeur->EditMax->clear();
    // The characters are sent as key presses because setText would go past the key handling that
    // is tested here. With the comma as separator, "3", "." and "5" must give "3,5".
    for (const char* t : {"3", ".", "5"}) {
        // The "5" is sent with the key code of 3; what the edit inserts is the text carried by the
        // event.
        QKeyEvent appui(QEvent::KeyPress, t[0] == '.' ? Qt::Key_Period : Qt::Key_3, Qt::NoModifier, t);
        QCoreApplication::sendEvent(editeur->EditMax, &appui);
    }
    EXPECT_EQ(editeur->EditMax->text(), "3,5");
    editeur->bsSkinButtonAnnuler->click();
}

TEST_F(EditeurCapteurs, ListeRafraichieApresUnChangementDeCarte) {
    Montre(true);
    const int avant = editeur->ListBoxCapteur->count();
    ComPtr<ICapteur> c;
    // The sensor is added directly in the library, so the open window does not know about it. Its
    // list keeps the old count until the card change is announced, then gains one row.
    OleCheck(capteurs->NouveauCapteurUser(c.Put()));
    OleCheck(c->Set_Nom("Ajouté ailleurs"));
    EXPECT_EQ(editeur->ListBoxCapteur->count(), avant);
    controle->Carte().ChangementCarte();
    EXPECT_EQ(editeur->ListBoxCapteur->count(), avant + 1);
}

TEST_F(EditeurCapteurs, OuvertParLeMenuEtParLePanneau) {
    TMenuPrincipal* menu = fiche->MenuPrincipal();
    ASSERT_NE(menu, nullptr);
    // The menu's availability is brought up to date first, so that isEnabled reflects the present
    // state.
    menu->MAJDisponibilite();
    QAction* a = menu->ParChemin("&Edition|Capteurs utilisateurs");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    std::string titre;
    EXPECT_TRUE(PendantFenetreModale<TFicheCapteur>([&] { a->trigger(); },
                                                    [&](TFicheCapteur& f) { titre = f.windowTitle().toStdString(); }));
    EXPECT_EQ(titre, "Capteurs Utilisateurs");
    EXPECT_FALSE(editeur->VoirUniquementCapteurUtilisateur);

    const int32_t avant = NbUtilisateur();
    bool creation = false;
    // Here f is the fixture's acquisition panel, whereas in the call above the callback's own f
    // was the editor.
    EXPECT_TRUE(PendantFenetreModale<TFicheCapteur>([&] { f->CrerCapteurutilisateur1->trigger(); },
                                                    [&](TFicheCapteur& e) {
                                                        creation = e.MachineEtatCapteur == TMachineEtatCapteur::MEC_MODIFY &&
                                                                   e.EditNom->text() == "Nouveau capteur";
                                                        e.bsSkinButtonAnnuler->click();
                                                    }));
    EXPECT_TRUE(creation);
    // The sensor is created when the window opens, so cancelling its fields ends the edit but does
    // not take it away: the count stays one higher.
    EXPECT_EQ(NbUtilisateur(), avant + 1);
    // The mark of a direct creation must be down again after the close, like the user-only flag
    // checked above.
    EXPECT_FALSE(editeur->FCreationDirect);
}

} // namespace
