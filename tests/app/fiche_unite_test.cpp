// The units window over the real document library and the shipped units copied into the test's own
// folder: the maker's units translated (and sorted in the unit lists) in each language, prefix lines, protected units, the factory definition for the maker's units only, the two
// button roles, user units created (file written) and deleted (after the question, a planted link
// left as it points), an empty user list, and a failed write giving the unit back.
#include "app/graph/comboboxunite.h"
#include "app/graph/ficheunite.h"
#include "app/main/langue/traducteurfiches.h"
#include "core/base/langue/i18n.h"
#include "tests/app/proprietes_environnement.h"

#include <QAbstractItemView>
#include <QCollator>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>

namespace {

class FicheUnite : public EnvironnementProprietes {
protected:
    void SetUp() override {
        EnvironnementProprietes::SetUp();
        fiche = TFicheUnite::Instance();
        ASSERT_NE(fiche, nullptr);
        fiche->show();
    }
    void TearDown() override {
        if (fiche) fiche->hide();
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        EnvironnementProprietes::TearDown();
    }
    // Shows the unit of that identifier from the maker's list.
    void ChoisitUsine(const std::string& idf) {
        fiche->RadioTavomirel->setChecked(true);
        fiche->bsSkinRadioGroupTypeUniteClick();
        ComPtr<IUnite> u;
        OleCheck(unites->RetrouveUnite(TFctGuid::StringToGuidSecurise(idf), u.Put()));
        int32_t index = -1;
        OleCheck(u->Get_IndexListe(&index));
        fiche->ListBoxUnite->setCurrentRow(index);
        ASSERT_TRUE(fiche->UneUnite);
    }
    void ChoisitUtilisateur() {
        fiche->RadioUtilisateur->setChecked(true);
        fiche->bsSkinRadioGroupTypeUniteClick();
    }
    std::string DossierUser() const { return dossier.Chemin() + "/Unites/PUU/"; }
    static std::string Texte(QPushButton* b) { return b->text().toStdString(); }

    TFicheUnite* fiche = nullptr;
};

// In each language the property windows' unit lists give the maker's units their translated names,
// sorted in that language after the first (no unit), the longest name whole in the dropped-down list, and each entry gives back
// its own unit; the units window shows a maker's unit under its translated name and description.
TEST_F(FicheUnite, UnitesTraduitesTrieesEntieres) {
    const struct {
        int Code;
        const char* Volt;
        const char* Tension; // the volt's description
        const char* Litres;  // the longest name
    } langues[] = {{TI18N::CodeFrancais, "Volt", "Tension électrique", "Litre par heure et par kilogramme"},
                   {TI18N::CodeAnglais, "Volt", "Voltage", "Litre per hour and per kilogram"},
                   {TI18N::CodeEspagnol, "Voltio", "Tensión eléctrica", "Litro por hora y por kilogramo"},
                   {TI18N::CodeArabe, "فولت", "التوتر الكهربائي", "لتر في الساعة لكل كيلوغرام"}};
    for (const auto& l : langues) {
        SCOPED_TRACE(l.Code);
        TI18N::CodeLangue(l.Code, true);
        TComboBoxUnite liste;
        liste.Remplir();
        ASSERT_GT(liste.count(), 20);
        QCollator ordre(LocaleDuProgramme());
        ordre.setCaseSensitivity(Qt::CaseInsensitive);
        QStringList noms;
        for (int i = 0; i < liste.count(); ++i) noms << liste.itemText(i);
        // No unit first, the others in the language's order.
        EXPECT_EQ(liste.itemData(0).toInt(), 0);
        for (int i = 2; i < noms.size(); ++i)
            EXPECT_LE(ordre.compare(noms[i - 1], noms[i]), 0) << noms.join(" | ").toStdString();
        EXPECT_EQ(noms.contains("Sans unité"), l.Code == TI18N::CodeFrancais) << noms.join(" | ").toStdString();
        EXPECT_TRUE(noms.contains(QString::fromUtf8(l.Litres))) << noms.join(" | ").toStdString();
        // Each entry gives back its own unit.
        for (int i = 0; i < liste.count(); ++i) {
            liste.setCurrentIndex(i);
            liste.AfficheUnite(liste.IDFUnite());
            EXPECT_EQ(liste.currentIndex(), i) << noms[i].toStdString();
        }
        liste.AfficheUnite(kVolt);
        EXPECT_EQ(liste.currentText().toStdString(), l.Volt);
        EXPECT_EQ(liste.IDFUnite(), kVolt);
        // The longest name whole in the dropped-down list.
        const QAbstractItemView* vue = liste.view();
        EXPECT_GE(vue->minimumWidth(), vue->fontMetrics().horizontalAdvance(QString::fromUtf8(l.Litres)));
        EXPECT_EQ(vue->textElideMode(), Qt::ElideNone);

        ChoisitUsine(kVolt);
        EXPECT_EQ(fiche->EditNom->text().toStdString(), l.Volt);
        EXPECT_EQ(fiche->EditReference->text().toStdString(), l.Tension);
        EXPECT_EQ(fiche->EditNomCourbe->text().toStdString(), "V");
    }
}

TEST_F(FicheUnite, LignesDesPrefixes) {
    ASSERT_EQ(fiche->bsSkinCheckListBoxUnite->count(), 21);
    EXPECT_EQ(fiche->bsSkinCheckListBoxUnite->item(13)->text().toStdString(), "kilo symbole : k (1e3)");
    EXPECT_EQ(fiche->bsSkinCheckListBoxUnite->item(10)->text().toStdString(), "--- symbole :  (1e0)");
    EXPECT_EQ(fiche->bsSkinCheckListBoxUnite->item(7)->text().toStdString(), "milli symbole : m (1e-3)");
    // The volt allows milli and kilo, not méga.
    ChoisitUsine(kVolt);
    EXPECT_EQ(fiche->EditNomCourbe->text().toStdString(), "V");
    EXPECT_EQ(fiche->bsSkinCheckListBoxUnite->item(7)->checkState(), Qt::Checked);
    EXPECT_EQ(fiche->bsSkinCheckListBoxUnite->item(13)->checkState(), Qt::Checked);
    EXPECT_EQ(fiche->bsSkinCheckListBoxUnite->item(14)->checkState(), Qt::Unchecked);
}

TEST_F(FicheUnite, LesUnitesProtegeesNeSeModifientPas) {
    for (const char* idf : {"{0C6CFC87-6A5A-4B6E-9F0B-2F381F367EAE}", "{C8E84C66-2FF5-426A-A6EF-ECDEB92C0FFB}",
                            "{00000000-0000-0000-0000-000000000000}"}) {
        SCOPED_TRACE(idf);
        Questions.clear();
        ChoisitUsine(idf);
        fiche->bsSkinButtonValider->click();
        EXPECT_EQ(Questions, (std::vector<std::string>{"Cette unité n'est pas modifiable"}));
        EXPECT_EQ(fiche->MachineEtatUnite, MEC_IDLE);
        EXPECT_FALSE(fiche->EditNom->isEnabled());
        EXPECT_EQ(Texte(fiche->bsSkinButtonValider), "Modifier");
    }
}

TEST_F(FicheUnite, RolesDesBoutonsEtValeurParDefaut) {
    ChoisitUsine(kVolt);
    EXPECT_EQ(Texte(fiche->bsSkinButtonValider), "Modifier");
    EXPECT_EQ(Texte(fiche->bsSkinButtonAnnuler), "Quitter");
    EXPECT_FALSE(fiche->bsSkinButtonValeurUsine->isVisible());
    fiche->bsSkinButtonValider->click();
    EXPECT_EQ(fiche->MachineEtatUnite, MEC_MODIFY);
    EXPECT_EQ(Texte(fiche->bsSkinButtonValider), "OK");
    EXPECT_EQ(Texte(fiche->bsSkinButtonAnnuler), "Annuler");
    EXPECT_TRUE(fiche->bsSkinButtonValeurUsine->isVisible());
    EXPECT_TRUE(fiche->EditNom->isEnabled());
    EXPECT_FALSE(fiche->ListBoxUnite->isEnabled());
    // "Annuler" while editing drops the changes and keeps the window.
    fiche->EditNomCourbe->setText("VV");
    fiche->bsSkinButtonAnnuler->click();
    EXPECT_TRUE(fiche->isVisible());
    EXPECT_EQ(fiche->EditNomCourbe->text().toStdString(), "V");
    EXPECT_EQ(fiche->MachineEtatUnite, MEC_IDLE);
    // A change written, then the factory definition back after the question.
    fiche->bsSkinButtonValider->click();
    fiche->EditNomCourbe->setText("VV");
    fiche->bsSkinButtonValider->click();
    ComPtr<IUnite> volt;
    OleCheck(unites->RetrouveUnite(TFctGuid::StringToGuidSecurise(kVolt), volt.Put()));
    std::string symbole;
    OleCheck(volt->Get_Symbole(&symbole));
    EXPECT_EQ(symbole, "VV");
    fiche->bsSkinButtonValider->click();
    Reponse = reponse::Non;
    fiche->bsSkinButtonValeurUsine->click();
    OleCheck(volt->Get_Symbole(&symbole));
    EXPECT_EQ(symbole, "VV");
    Reponse = reponse::Oui;
    fiche->bsSkinButtonValeurUsine->click();
    EXPECT_EQ(Questions, (std::vector<std::string>{"Voulez vous appliquer les paramètres par défaut?",
                                                   "Voulez vous appliquer les paramètres par défaut?"}));
    OleCheck(volt->Get_Symbole(&symbole));
    EXPECT_EQ(symbole, "V");
    EXPECT_EQ(fiche->MachineEtatUnite, MEC_IDLE);
    // "Quitter" while viewing closes the window.
    fiche->bsSkinButtonAnnuler->click();
    EXPECT_FALSE(fiche->isVisible());
}

TEST_F(FicheUnite, UneUniteUtilisateurCreeeEcriteEtSupprimee) {
    ChoisitUtilisateur();
    EXPECT_EQ(fiche->ListBoxUnite->count(), 0);
    EXPECT_TRUE(fiche->EditNom->text().isEmpty());
    EXPECT_EQ(fiche->bsSkinCheckListBoxUnite->item(10)->checkState(), Qt::Unchecked);
    fiche->bsSkinButtonValider->click();
    EXPECT_EQ(fiche->MachineEtatUnite, MEC_IDLE);

    fiche->Nouveau1->trigger();
    EXPECT_EQ(fiche->MachineEtatUnite, MEC_MODIFY);
    EXPECT_EQ(fiche->EditNom->text().toStdString(), "Nouvelle unité");
    EXPECT_FALSE(fiche->bsSkinButtonValeurUsine->isVisible());
    fiche->EditNom->setText("Goutte par minute");
    fiche->EditNomCourbe->setText("gt/min");
    fiche->bsSkinCheckListBoxUnite->item(10)->setCheckState(Qt::Checked);
    fiche->bsSkinButtonValider->click();
    ASSERT_TRUE(fiche->UneUnite);
    TGUID idf{};
    OleCheck(fiche->UneUnite->Get_IDF(&idf));
    const std::string fichier = DossierUser() + GUIDToString(idf) + ".PUU";
    EXPECT_TRUE(std::filesystem::is_regular_file(fichier));
    EXPECT_EQ(fiche->ListBoxUnite->count(), 1);

    // Deleting asks first; "Annuler" keeps it.
    Reponse = reponse::Annuler;
    fiche->SupprimeUnite->trigger();
    EXPECT_EQ(Questions.back(), "Voulez-vous vraiment supprimer cette unité ?");
    EXPECT_TRUE(std::filesystem::exists(fichier));
    // In place of its file, a link to a file elsewhere: the link goes, the file it names stays.
    const std::string ailleurs = dossier / "ailleurs.txt";
    std::ofstream(ailleurs) << "garde";
    std::filesystem::remove(fichier);
    std::filesystem::create_symlink(ailleurs, fichier);
    Reponse = reponse::OK;
    fiche->SupprimeUnite->trigger();
    EXPECT_EQ(fiche->ListBoxUnite->count(), 0);
    EXPECT_TRUE(fiche->EditNom->text().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(fichier)));
    std::string contenu;
    std::getline(std::ifstream(ailleurs), contenu);
    EXPECT_EQ(contenu, "garde");
}

TEST_F(FicheUnite, UnDossierAuNomDeLUniteResteEnPlace) {
    ChoisitUtilisateur();
    fiche->Nouveau1->trigger();
    TGUID idf{};
    OleCheck(fiche->UneUnite->Get_IDF(&idf));
    // Not written (still editing): a folder stands where its file would be.
    const std::string chemin = DossierUser() + GUIDToString(idf) + ".PUU";
    std::filesystem::create_directories(chemin);
    fiche->bsSkinButtonAnnuler->click();
    Reponse = reponse::OK;
    fiche->SupprimeUnite->trigger();
    EXPECT_EQ(fiche->ListBoxUnite->count(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(chemin));
}

TEST_F(FicheUnite, UneEcritureRateeRendLUnite) {
    ChoisitUtilisateur();
    fiche->Nouveau1->trigger();
    fiche->EditNom->setText("Essai");
    fiche->bsSkinButtonValider->click();
    ASSERT_TRUE(fiche->UneUnite);
    const ComPtr<IUnite> u = fiche->UneUnite;
    // The user folder becomes a file: nothing can be written there any more.
    std::filesystem::remove_all(DossierUser());
    std::ofstream(dossier.Chemin() + "/Unites/PUU") << "x";
    Questions.clear();
    fiche->bsSkinButtonValider->click();
    fiche->EditNom->setText("Autre nom");
    fiche->EditNomCourbe->setText("zz");
    fiche->bsSkinButtonValider->click();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_NE(Questions[0].find("Impossible d'enregistrer le fichier"), std::string::npos) << Questions[0];
    std::string nom, symbole;
    OleCheck(u->Get_Nom(&nom));
    OleCheck(u->Get_Symbole(&symbole));
    EXPECT_EQ(nom, "Essai");
    EXPECT_EQ(symbole, "");
    EXPECT_EQ(fiche->MachineEtatUnite, MEC_IDLE);
    EXPECT_EQ(fiche->EditNom->text().toStdString(), "Essai");
}

} // namespace
