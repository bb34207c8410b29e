// Start windows: the splash screen's version text and the profile choice, which selects the chosen
// profile and reads its options; the end of the start frees the splash screen, the about box is modal.
#include "app/main/demarrage.h"
#include "core/program/configurations.h"
#include "app/main/menuprincipal.h"
#include "app/widgets/plasmaform.h"
#include "app/processing/modelisationdonnees.h"
#include "tests/app/application_test.h"
#include "tests/app/contraste.h"
#include "tests/app/panneau_environnement.h"
#include "tests/core/config_environnement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

namespace {
void Touche(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void Clic(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

TEST(Splash, VersionInFourPartsAndClosingOnlyWhenAllowed) {
    AssureApplication();
    TFicheSplachScreenPirox* s = FicheSplachScreen();
    s->show();
    EXPECT_TRUE(QRegularExpression("^Vers\\. \\d+\\.\\d+\\.\\d+\\.\\d+$").match(s->TexteVersion()).hasMatch())
        << s->TexteVersion().toStdString();
    s->MAJCommentaire("Chargement");
    s->Point();
    EXPECT_EQ(s->TexteInfo(), "Chargement.");
    Clic(s);
    EXPECT_TRUE(s->isVisible());
    // A shaped window: its picture over it all, its corners cut by the mask.
    ASSERT_NE(s->Plasma(), nullptr);
    EXPECT_FALSE(s->Plasma()->pixmap().isNull());
    EXPECT_EQ(s->Plasma()->geometry(), s->rect());
    EXPECT_FALSE(s->mask().isEmpty());
    EXPECT_TRUE(s->mask().contains(QPoint(s->width() / 2, s->height() / 2)));
    EXPECT_FALSE(s->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(s->mask().contains(QPoint(s->width() - 1, s->height() - 1)));
    // A click on the picture reaches the window: closes it once allowed.
    Clic(s->Plasma());
    EXPECT_TRUE(s->isVisible());
    s->FermetureOk = true;
    Clic(s->Plasma());
    EXPECT_FALSE(s->isVisible());
    s->show();
    Touche(s, Qt::Key_Shift);
    EXPECT_TRUE(s->isVisible());
    Touche(s, Qt::Key_A);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(FicheSplachScreen(true), nullptr);
}

class Profils : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        ChargeConfigurations();
    }
};

// The version number and the information line read on the picture (4.5:1 at least) with the shipped
// options, whose version colour (black) would not read on the drawn picture, and without options.
TEST_F(Profils, SplashTextsReadOnThePicture) {
    for (const bool options : {true, false}) {
        SCOPED_TRACE(options);
        if (!options) LibereConfigurations();
        TFicheSplachScreenPirox* s = FicheSplachScreen();
        s->ChargeImage();
        s->MAJCommentaire("Chargement du skin");
        s->show();
        const QImage image = s->grab().toImage();
        for (const char* nom : {"LabelVersion", "LabelInfo"}) {
            auto* l = s->findChild<QLabel*>(nom);
            ASSERT_NE(l, nullptr) << nom;
            // The text's own box: the label's room less its margins.
            const QRect zone(l->pos(), l->sizeHint().boundedTo(l->size()));
            EXPECT_GE(ContrasteTexte(image, zone), 4.5) << nom;
        }
        FicheSplachScreen(true);
    }
}

TEST_F(Profils, ChoiceSelectsTheProfile) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    r->AjouteUnCompte("Seconde");
    r->AjouteUnCompte("Terminale");
    r->SaveListeCompte();
    TFicheChoixProfil choix(nullptr);
    ASSERT_EQ(choix.NombreProfils(), 3);
    EXPECT_EQ(choix.ListeProfil()->currentText().toStdString(), r->CompteActu());
    choix.ListeProfil()->setCurrentIndex(2);
    choix.Valide();
    EXPECT_EQ(r->CompteActu(), "TERMINALE");
}

TEST_F(Profils, OfferedOnlyWithSeveralProfilesNotFromTheTeacher) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    {
        TFicheChoixProfil seul(nullptr);
        ASSERT_EQ(seul.NombreProfils(), 1);
        EXPECT_FALSE(seul.AProposer());
    }
    r->AjouteUnCompte("Seconde");
    r->SaveListeCompte();
    struct Cas {
        bool prof;
        bool propose;
    };
    for (const Cas c : {Cas{false, true}, Cas{true, false}}) {
        r->ChargementOPT_Prof = c.prof;
        TFicheChoixProfil choix(nullptr);
        ASSERT_EQ(choix.NombreProfils(), 2);
        EXPECT_EQ(choix.AProposer(), c.propose) << c.prof;
    }
    r->ChargementOPT_Prof = false;
}

namespace {
// The main window as the program starts it, with its work plan.
class FinDuDemarrage : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        FicheSplachScreen(true);
    }
    void TearDown() override {
        FicheSplachScreen(true);
        PanneauFenetre::TearDown();
    }
    static int SplashsVivants() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<TFicheSplachScreenPirox*>(w) != nullptr;
        return n;
    }
};
} // namespace

TEST_F(FinDuDemarrage, TheSplashScreenIsFreedOnceTheStartEnds) {
    // The work plan's progress reaches a splash screen only while one exists.
    fiche->CreationPlanDeTravail();
    EXPECT_EQ(FicheSplachScreenExistante(), nullptr);
    EXPECT_EQ(SplashsVivants(), 0);

    TFicheSplachScreenPirox* s = FicheSplachScreen();
    s->show();
    s->MAJCommentaire("Chargement");
    // The models of the edition are set by the end of the start.
    ModelesAutorises().reset();
    FinDemarrage(*fiche, {});
    EXPECT_TRUE(ModelesAutorises().any());
    EXPECT_EQ(FicheSplachScreenExistante(), nullptr);
    EXPECT_EQ(SplashsVivants(), 0);
    EXPECT_TRUE(fiche->isVisible());
    EXPECT_TRUE(fiche->fSauvegardeOk);
}

TEST_F(FinDuDemarrage, TheAboutBoxFromTheMenuIsModalAndGoesOnceClosed) {
    FinDemarrage(*fiche, {});
    QAction* apropos = fiche->MenuPrincipal()->ParChemin("Aide|A propos de ...");
    ASSERT_NE(apropos, nullptr);
    ASSERT_TRUE(apropos->isEnabled());
    bool modale = false, visible = false;
    QTimer::singleShot(0, [&] {
        TFicheSplachScreenPirox* s = FicheSplachScreenExistante();
        ASSERT_NE(s, nullptr);
        visible = s->isVisible();
        modale = s->isModal() && QApplication::activeModalWidget() == s;
        // Shift leaves it; a click closes it.
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(s, &shift);
        EXPECT_TRUE(s->isVisible());
        Clic(s);
        if (s->isVisible()) s->hide();
    });
    apropos->trigger();
    EXPECT_TRUE(visible);
    EXPECT_TRUE(modale);
    EXPECT_EQ(FicheSplachScreenExistante(), nullptr);
    EXPECT_EQ(SplashsVivants(), 0);
}

TEST_F(FinDuDemarrage, TheChosenProfileOptionsReachTheMainWindow) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    ASSERT_NE(r, nullptr);
    // A second profile without smoothing; the default one keeps it.
    r->AjouteUnCompte("Terminale");
    r->SelectionneUnCompte(1);
    r->SetValue(Fct_Lissage, false);
    r->SaveOption();
    r->SelectionneUnCompte(0);
    r->SetValue(Fct_Lissage, true);
    r->SaveOption();
    r->SaveListeCompte();
    r->MAJ();
    fiche->RepercuteOptionSurPirox(false, false);
    QAction* lissage = fiche->MenuPrincipal()->Action("Lissage1");
    ASSERT_NE(lissage, nullptr);
    ASSERT_TRUE(lissage->isVisible());

    TFicheChoixProfil choix(fiche.get());
    ASSERT_EQ(choix.NombreProfils(), 2);
    choix.ListeProfil()->setCurrentIndex(1);
    choix.Valide();
    EXPECT_EQ(r->CompteActu(), "TERMINALE");
    EXPECT_FALSE(lissage->isVisible());
    choix.ListeProfil()->setCurrentIndex(0);
    choix.Valide();
    EXPECT_TRUE(lissage->isVisible());
}
