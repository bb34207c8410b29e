// The program in each of its languages (French, English, Spanish, Arabic), offscreen: Qt's own
// texts (file dialogs, standard buttons) follow the language, the open dialog lists the document
// types by name, the prompter shows each of its twelve buttons, the main window and the acquisition
// panel speak the language with no text clipped at 1280 x 720, and Arabic reads from right to left
// with its graphs left to right.
#include "../chemins_construction.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "app/main/langue/traducteurfiches.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/program/configurations.h"
#include "tests/app/application_test.h"
#include "tests/core/config_environnement.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

struct TLangue {
    const char* code;
    const char* fichiers; // "Fichiers" in that language
};
const TLangue kLangues[] = {{"fr", "Fichiers"}, {"en", "Files"}, {"es", "Archivos"}, {"ar", "ملفات"}};

class LangueProgramme : public EnvironnementConfig, public ::testing::WithParamInterface<TLangue> {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        i18n::UtiliseLangue(GetParam().code);
        AppliqueLangueQt();
        ChargeConfigurations([](TConfiguration_Fonction_Local& l) {
            l.SetValue(FctL_DLL_Acquisition, Fixture("libfixture_Surnevo.so"));
            l.SetValue(FctL_Repertoire_Skin, CheminConstruction("/share/pirox/Skin/"));
        });
        TQuestionneur::InstalleRepondeur([](TTypeDialogue, const std::string&, uint32_t) { return reponse::OK; });
    }
    void TearDown() override {
        TQuestionneur::InstalleRepondeur({});
        EnvironnementConfig::TearDown();
        i18n::UtiliseLangue("fr");
        AppliqueLangueQt();
    }
    bool Anglais() const { return std::string(GetParam().code) == "en"; }
    // A Qt text in the language: the English one only in English.
    void AttendTraduit(const QString& texte, const char* anglais, const char* ou) const {
        EXPECT_FALSE(texte.isEmpty()) << ou;
        if (Anglais()) {
            EXPECT_EQ(texte.toStdString(), anglais) << ou;
        } else {
            EXPECT_NE(texte.toStdString(), anglais) << ou << " (" << GetParam().code << ")";
        }
    }
};

TEST_P(LangueProgramme, TheOpenDialogSpeaksTheLanguage) {
    std::unique_ptr<QFileDialog> d = TDialoguesFichier::Cree(nullptr, true, Chemin(""), FiltreOuverture());
    const std::string f = GetParam().fichiers;
    const std::string programme = NomsConfigurations().NomApplication;
    const QStringList attendus = {QString::fromStdString(f + " " + programme + " (*" + SuffixeDocument() + ")"),
                                  QString::fromStdString(f + " Pirox-CE (*.kce)"),
                                  QString::fromStdString(f + " Pirox-CE GPS (*.kcegps)")};
    EXPECT_EQ(d->nameFilters().join(" | ").toStdString(), attendus.join(" | ").toStdString());
    for (const QString& t : d->nameFilters()) EXPECT_FALSE(t.startsWith('*')) << t.toStdString();
    d->show();
    AttendTraduit(d->windowTitle(), "Open", "titre");
    QDialogButtonBox* boutons = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(boutons, nullptr);
    ASSERT_NE(boutons->button(QDialogButtonBox::Cancel), nullptr);
    AttendTraduit(boutons->button(QDialogButtonBox::Cancel)->text(), "Cancel", "Annuler");
    AttendTraduit(d->labelText(QFileDialog::FileType), "Files of type:", "types");
    d->hide();
}

// Each of the twelve buttons of the bit set, alone, with the answer it gives.
TEST_P(LangueProgramme, ThePrompterShowsEachOfItsTwelveButtons) {
    const struct {
        uint32_t bit;
        int32_t reponse;
        const char* anglais;
    } cas[] = {
        {boutons::Oui, reponse::Oui, "&Yes"},
        {boutons::Non, reponse::Non, "&No"},
        {boutons::OK, reponse::OK, "OK"},
        {boutons::Annuler, reponse::Annuler, "Cancel"},
        {boutons::Abandonner, reponse::Abandonner, "Abort"},
        {boutons::Reessayer, reponse::Reessayer, "Retry"},
        {boutons::Ignorer, reponse::Ignorer, "Ignore"},
        {boutons::Tous, reponse::Tous, "All"},
        {boutons::NonATous, reponse::NonATous, "N&o to All"},
        {boutons::OuiATous, reponse::OuiATous, "Yes to &All"},
        {boutons::Aide, reponse::Aide, "Help"},
        {boutons::Fermer, reponse::Fermer, "Close"},
    };
    uint32_t tous = 0;
    int traduits = 0;
    for (const auto& c : cas) {
        tous |= c.bit;
        std::unique_ptr<QMessageBox> b = TQuestionneur::CreeBoite(TTypeDialogue::Confirmation, "?", c.bit);
        const QList<QAbstractButton*> liste = b->buttons();
        ASSERT_EQ(liste.size(), 1) << c.anglais;
        EXPECT_EQ(TQuestionneur::Reponse(*b, liste.front()), c.reponse) << c.anglais;
        const std::string texte = liste.front()->text().toStdString();
        EXPECT_FALSE(texte.empty()) << c.anglais;
        if (Anglais()) {
            EXPECT_EQ(texte, c.anglais);
        }
        // Some words read the same in another language ("OK", "No" in Spanish).
        traduits += texte != c.anglais;
    }
    if (!Anglais()) {
        EXPECT_GE(traduits, 9) << GetParam().code;
    }
    EXPECT_EQ(TQuestionneur::CreeBoite(TTypeDialogue::Information, "?", tous)->buttons().size(), 12);
    // Higher bits are ignored; no bit at all shows OK.
    std::unique_ptr<QMessageBox> b = TQuestionneur::CreeBoite(TTypeDialogue::Erreur, "?", 1u << 12);
    ASSERT_EQ(b->buttons().size(), 1);
    EXPECT_EQ(TQuestionneur::Reponse(*b, b->buttons().front()), reponse::OK);
    EXPECT_EQ(TQuestionneur::Reponse(*b, nullptr), reponse::Annuler);
}

// The question boxes asked once the main window stands (its skin texts installed) read Yes/No/Cancel
// in the language the program started in, not in French.
TEST_P(LangueProgramme, TheQuestionBoxesSpeakTheStartLanguage) {
    auto fiche = std::make_unique<TFicheMainBase>();
    std::unique_ptr<QMessageBox> b =
        TQuestionneur::CreeBoite(TTypeDialogue::Confirmation, "?", boutons::Oui | boutons::Non | boutons::Annuler);
    QStringList textes;
    for (QAbstractButton* bouton : b->buttons()) textes << bouton->text();
    textes.sort();
    QStringList attendus = {QString::fromStdString(i18n::_("&Oui")), QString::fromStdString(i18n::_("&Non")),
                            QString::fromStdString(i18n::_("Annuler"))};
    attendus.sort();
    EXPECT_EQ(textes.join("|").toStdString(), attendus.join("|").toStdString()) << GetParam().code;
    if (Anglais()) {
        EXPECT_EQ(textes.join("|").toStdString(), "&No|&Yes|Cancel");
    }
    fiche.reset();
}

// The libraries name the curves they make in the program's language, so the axis label of a copied
// curve ("Copy of U in V" in English) holds no French.
TEST_P(LangueProgramme, TheLibrariesNameCurvesInTheStartLanguage) {
    auto fiche = std::make_unique<TFicheMainBase>();
    ComPtr<ICourbes2D> courbes = fiche->GestionManager()->FManagerCourbe2D();
    ASSERT_TRUE(courbes);
    ComPtr<ICourbe2D> u, copie;
    OleCheck(courbes->CreationCourbe2D("U", 3, u.Put()));
    OleCheck(courbes->Dupliquer(u.Get()));
    std::string nom = i18n::_("Copie de %s");
    nom.replace(nom.find("%s"), 2, "U");
    courbes->RechercherCourbe(nom, copie.Put());
    EXPECT_TRUE(copie) << GetParam().code << " " << nom;
    if (Anglais()) {
        EXPECT_EQ(nom, "Copy of U");
        EXPECT_EQ(i18n::_("en"), "in");
    }
    // The libraries stay loaded: back to French for the tests that follow.
    fiche->GestionManager()->ChargeLangue(TI18N::CodeFrancais);
    u = copie = nullptr;
    courbes = nullptr;
    fiche.reset();
}

// The main window and its acquisition panel at 1280 x 720: texts in the language, none wider than
// its control, Arabic from right to left with its graphs left to right.
TEST_P(LangueProgramme, TheMainWindowSpeaksTheLanguageUnclipped) {
    auto fiche = std::make_unique<TFicheMainBase>();
    fiche->CreationPlanDeTravail();
    fiche->resize(1280, 720);
    fiche->show();
    if (TControleAcquisition* c = fiche->ControleAcquisition()) c->PremierAffichage();
    // The panel as the user sees it after "Paramétrage de l'Acquisition".
    for (QPushButton* b : fiche->PanneauParametre->findChildren<QPushButton*>())
        if (b->text() == QString::fromStdString(i18n::_("Paramétrage de l'Acquisition"))) b->click();
    QCoreApplication::processEvents();

    const QList<QAction*> menus = fiche->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.front()->text().toStdString(), i18n::_("&Fichier"));
    if (!std::string(GetParam().code).starts_with("fr")) {
        EXPECT_NE(i18n::_("&Fichier"), "&Fichier");
    }

    int vus = 0;
    for (QWidget* w : fiche->findChildren<QWidget*>()) {
        if (!w->isVisible() || qobject_cast<QFileDialog*>(w->window())) continue;
        QString texte;
        int marge = 0;
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            texte = b->text();
            marge = 8;
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            texte = b->text();
            marge = 20;
        } else if (auto* b = qobject_cast<QRadioButton*>(w)) {
            texte = b->text();
            marge = 20;
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
            texte = l->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            texte = g->title();
            marge = 8;
        } else {
            continue;
        }
        texte.remove('&');
        if (texte.isEmpty() || texte.contains('\n')) continue;
        ++vus;
        const int largeur = w->fontMetrics().horizontalAdvance(texte) + marge;
        EXPECT_LE(largeur, w->width()) << GetParam().code << " : \"" << texte.toStdString() << "\" ("
                                        << w->metaObject()->className() << " " << w->objectName().toStdString() << ")";
    }
    EXPECT_GT(vus, 10);

    const bool arabe = std::string(GetParam().code) == "ar";
    EXPECT_EQ(fiche->layoutDirection(), arabe ? Qt::RightToLeft : Qt::LeftToRight);
    const QList<TFrameGraphique2D*> graphes = fiche->findChildren<TFrameGraphique2D*>();
    ASSERT_FALSE(graphes.isEmpty());
    for (TFrameGraphique2D* g : graphes) {
        EXPECT_EQ(g->layoutDirection(), Qt::LeftToRight);
        // The ordinate band on the left, the plot area on its right.
        EXPECT_LT(g->ImageFlickerGauche->x(), g->ImageFlickerCentre->x());
    }
    fiche.reset();
}

INSTANTIATE_TEST_SUITE_P(Langues, LangueProgramme, ::testing::ValuesIn(kLangues),
                         [](const ::testing::TestParamInfo<TLangue>& i) { return std::string(i.param.code); });

} // namespace
