// The stepper-motor board's windows in the motor module edition, over the acquisition tests' card
// answering as the board: the NAND gate study following the gate's states, the free rotation's calls
// and its buttons, the animation's pictures following the module's sequence; then the menus of the
// real main window in that edition and in the study-board edition.
#include "app/acquisition/ficheanimationmoteur.h"
#include "app/acquisition/ficherotationlibre.h"
#include "app/acquisition/framekordavi.h"
#include "app/main/controleacquisition.h"
#include "app/main/crochetsqt.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "app/rx4/ficheetudenand.h"
#include "app/rx4/framecan.h"
#include "app/rx4/framecna.h"
#include "app/rx4/platineadda.h"
#include "app/rx4/platineprogramme.h"
#include "app/widgets/afficheurdigital.h"
#include "app/widgets/vrled.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "tests/app/carte_factice_homr.h"
#include "tests/attente_evenements.h"
#include "tests/core/config_environnement.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Serves the events until the condition holds (at most a minute).
bool Attends(const std::function<bool()>& condition, int ms = kAttenteEvenement) {
    return ServirJusqua(condition, ms);
}

class FenetresModuleMoteur : public FicheSurCarteFacticeHOMR {
protected:
    void SetUp() override {
        FicheSurCarteFacticeHOMR::SetUp();
        if (HasFatalFailure()) return;
        OleCheck(factice->RegleHOMR(WB_TRUE, WB_TRUE, WB_FALSE));
        OleCheck(factice->VideJournal());
    }
    std::vector<std::string> Journal() {
        std::vector<std::string> j;
        OleCheck(factice->Journal(&j));
        OleCheck(factice->VideJournal());
        return j;
    }
};

TEST_F(FenetresModuleMoteur, PorteNANDSuitLesEtats) {
    TFicheEtudeNAND f;
    f.show();
    const struct {
        bool s, s1, s2;
    } etats[] = {{true, false, false}, {true, true, false}, {false, true, true}, {true, false, true}};
    for (const auto& e : etats) {
        OleCheck(factice->RegleNAND(ToWordBool(e.s), ToWordBool(e.s1), ToWordBool(e.s2)));
        const QString texte = e.s ? "Vrai" : "Faux";
        EXPECT_TRUE(Attends([&] {
            return f.bsSkinStdLabel2->text() == texte && f.VrUserLedS->Active() == e.s &&
                   f.VrUserLedS1->Active() == e.s1 && f.VrUserLedS2->Active() == e.s2;
        })) << e.s << e.s1 << e.s2;
    }
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 100);
    EXPECT_TRUE(Messages.empty());
    // Closing stops the polling.
    f.close();
    EXPECT_FALSE(f.Timer1->isActive());
}

TEST_F(FenetresModuleMoteur, PorteNANDSansPlatineOuCarteAbsente) {
    {
        // Another kind of card: one interface error, then the polling stops.
        OleCheck(factice->RegleHOMR(WB_FALSE, WB_TRUE, WB_FALSE));
        TFicheEtudeNAND f;
        f.show();
        EXPECT_TRUE(Attends([&] { return f.Arrete(); }));
        Attends([] { return false; }, 400);
        EXPECT_EQ(Messages.size(), 1u);
        if (!Messages.empty()) {
            EXPECT_EQ(Messages[0], "Interface non supportée");
        }
        EXPECT_FALSE(f.Timer1->isActive());
        EXPECT_TRUE(f.bsSkinStdLabel2->text().isEmpty());
    }
    Messages.clear();
    {
        // An absent card: silently.
        OleCheck(factice->RegleHOMR(WB_TRUE, WB_TRUE, WB_FALSE));
        OleCheck(factice->ReglePresent(WB_FALSE));
        TFicheEtudeNAND f;
        f.show();
        EXPECT_TRUE(Attends([&] { return f.Arrete(); }));
        Attends([] { return false; }, 300);
        EXPECT_TRUE(Messages.empty());
        EXPECT_FALSE(f.Timer1->isActive());
    }
}

TEST_F(FenetresModuleMoteur, RotationLibre) {
    fiche->AfficheStatut("avant");
    bool vu = PendantFenetreModale<TFicheRotationLibre>(
        [&] { fiche->MenuPrincipal()->Action("Rotationlibredumoteur1")->trigger(); },
        [&](TFicheRotationLibre& r) {
            EXPECT_TRUE(r.isModal());
            EXPECT_FALSE(r.bsSkinTrackBarSkip->isEnabled());
            EXPECT_FALSE(r.bsSkinButtonStop->isEnabled());
            EXPECT_EQ(r.AfficheurDigitalAutoSize1->Precision(), 1);
            // Started from any slider position: the slider at its minimum, skip 267.
            r.bsSkinTrackBarSkip->setValue(100);
            Journal();
            r.bsSkinButtonStart->click();
            EXPECT_EQ(r.bsSkinTrackBarSkip->value(), 10);
            const std::vector<std::string> depart{"HOMR.VitesseRotation(267)", "HOMR.DemarrerRotationLibre(4500,267)",
                                                  "HOMR.VitesseRotation(267)"};
            EXPECT_EQ(Journal(), depart);
            EXPECT_DOUBLE_EQ(r.AfficheurDigitalAutoSize1->Valeur(), VitesseFactice(267));
            for (QWidget* w : std::initializer_list<QWidget*>{r.bsSkinTrackBarSkip, r.bsSkinButtonPlus,
                                                              r.bsSkinButtonMoins, r.bsSkinButtonStop})
                EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_FALSE(r.bsSkinButtonStart->isEnabled());
            // The slider passes its skip value and shows the speed.
            r.bsSkinTrackBarSkip->setValue(200);
            EXPECT_EQ(Journal(), std::vector<std::string>{"HOMR.VitesseRotation(77)"});
            EXPECT_DOUBLE_EQ(r.AfficheurDigitalAutoSize1->Valeur(), VitesseFactice(77));
            r.bsSkinButtonMoins->click();
            EXPECT_EQ(Journal(), (std::vector<std::string>{"HOMR.VitesseRotation(78)", "HOMR.VitesseRotation(78)"}));
            // "+" at the maximum stays at 256 and still asks the speed of 21.
            r.bsSkinTrackBarSkip->setValue(256);
            Journal();
            r.bsSkinButtonPlus->click();
            EXPECT_EQ(r.bsSkinTrackBarSkip->value(), 256);
            EXPECT_EQ(Journal(), std::vector<std::string>{"HOMR.VitesseRotation(21)"});
            EXPECT_DOUBLE_EQ(r.AfficheurDigitalAutoSize1->Valeur(), VitesseFactice(21));
            // Stopped, then started and closed while turning: the motor stops.
            r.bsSkinButtonStop->click();
            const std::vector<std::string> arret = Journal();
            ASSERT_FALSE(arret.empty());
            EXPECT_EQ(arret.front(), "HOMR.ArreterRotationLibre");
            EXPECT_EQ(r.AfficheurDigitalAutoSize1->Valeur(), 0);
            EXPECT_TRUE(r.bsSkinButtonStart->isEnabled());
            EXPECT_FALSE(r.bsSkinTrackBarSkip->isEnabled());
            r.bsSkinButtonStart->click();
            fiche->AfficheStatut("pendant");
            Journal();
            r.close();
            const std::vector<std::string> fin = Journal();
            EXPECT_NE(std::find(fin.begin(), fin.end(), "HOMR.ArreterRotationLibre"), fin.end());
            EXPECT_TRUE(r.bsSkinButtonStart->isEnabled());
        });
    EXPECT_TRUE(vu);
    EXPECT_EQ(fiche->statusBar()->currentMessage(), "avant");
    EXPECT_TRUE(fiche->EtatPourCanClose);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FenetresModuleMoteur, RotationSansPlatine) {
    OleCheck(factice->RegleHOMR(WB_FALSE, WB_TRUE, WB_FALSE));
    TFicheRotationLibre r;
    r.show();
    r.bsSkinButtonStart->click();
    // The interface error shown; the buttons keep the state they reached.
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(), "Interface non supportée");
    EXPECT_TRUE(r.bsSkinButtonStop->isEnabled());
    EXPECT_FALSE(r.bsSkinButtonStart->isEnabled());
    r.hide();
}

TEST_F(FenetresModuleMoteur, AnimationSuitLaSequence) {
    fiche->MenuPrincipal()->Action("Animationdumoteur1")->trigger();
    auto* a = dynamic_cast<TFicheAnimationMoteur*>(GestionFiche().Existante(29));
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isVisible());
    TFrameKORDAVI* k = controle->FrameKORDAVI();
    ASSERT_NE(k, nullptr);
    k->SetModePC(true);
    k->Sequence = "36C9";
    k->InitEtatSuivant();
    // New points of an acquisition: a picture every 10 points, never twice for the same point.
    const struct {
        int32_t point;
        int etat;
    } points[] = {{10, 3}, {10, 3}, {15, 3}, {20, 6}, {21, 6}, {30, 12}, {40, 9}, {50, 3}};
    for (const auto& p : points) {
        fiche->Distribue(p.point, 0, "{00000000-0000-0000-0000-000000000001}", 17);
        EXPECT_EQ(TFicheAnimationMoteur::DernierEtat(), p.etat) << p.point;
    }
    // Out of range: the last valid picture again.
    for (int i : {-1, 16, 99}) {
        a->Etat(i);
        EXPECT_EQ(TFicheAnimationMoteur::DernierEtat(), 3) << i;
    }
    // The picture fills the surface; coil 1 (top) lit by bit 0, coil 2 (right) by bit 1.
    auto rouge = [&](double fx, double fy) {
        const QImage& im = a->Image();
        const QRgb c = im.pixel(static_cast<int>(im.width() * fx), static_cast<int>(im.height() * fy));
        return qRed(c) > 200 && qGreen(c) < 100;
    };
    auto bobine = [&](int n) {
        const QImage& im = a->Image();
        const double cote = std::min(im.width(), im.height()), r = cote * 0.42 * 0.72;
        const double dx[4] = {0, r, 0, -r}, dy[4] = {-r, 0, r, 0};
        // Beside the coil's number, inside the coil.
        const double decale = cote * 0.42 * 0.12;
        return rouge((im.width() / 2.0 + dx[n] + decale) / im.width(),
                     (im.height() / 2.0 + dy[n] + decale) / im.height());
    };
    a->Etat(1);
    EXPECT_TRUE(bobine(0));
    EXPECT_FALSE(bobine(1));
    a->Etat(6);
    EXPECT_FALSE(bobine(0));
    EXPECT_TRUE(bobine(1));
    EXPECT_TRUE(bobine(2));
    EXPECT_FALSE(bobine(3));
    // Resizing redraws the same state at the new size.
    a->resize(500, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(a->Image().size(), a->ImageFlicker1->size());
    EXPECT_EQ(TFicheAnimationMoteur::DernierEtat(), 6);
    EXPECT_TRUE(bobine(1));
    // The end of an acquisition shows state 0.
    controle->PostActionAcquisition();
    EXPECT_EQ(TFicheAnimationMoteur::DernierEtat(), 0);
    a->close();
    EXPECT_FALSE(a->isVisible());
}

TEST_F(FenetresModuleMoteur, MenusDuModule) {
    TMenuPrincipal* m = fiche->MenuPrincipal();
    for (const char* c : {"Rotationlibredumoteur1", "Animationdumoteur1", "EtudedelaporteNAND1"}) {
        EXPECT_TRUE(m->Action(c)->isVisible()) << c;
        EXPECT_TRUE(m->Action(c)->isEnabled()) << c;
    }
    EXPECT_TRUE(PendantFenetreModale<TFicheEtudeNAND>([&] { m->Action("EtudedelaporteNAND1")->trigger(); },
                                                      [](TFicheEtudeNAND& f) { EXPECT_TRUE(f.isModal()); }));
}

// The other editions: the motor items hidden; the study board's two panels, "E&xécuter" hidden.
class MenusAutresEditions : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
    }
    void TearDown() override {
        fiche.reset();
        EnvironnementConfig::TearDown();
    }
    std::unique_ptr<TFicheMainBase> fiche;
};

TEST_F(MenusAutresEditions, ModuleMoteurCacheEtPlatineVisible) {
    for (const char* edition : {"pirox", "PiroxVorsa"}) {
        ChargeConfigurations({}, edition);
        fiche = std::make_unique<TFicheMainBase>();
        fiche->ControleAcquisition()->PremierAffichage();
        TMenuPrincipal* m = fiche->MenuPrincipal();
        for (const char* c : {"Rotationlibredumoteur1", "Animationdumoteur1", "EtudedelaporteNAND1"})
            EXPECT_FALSE(m->Action(c)->isVisible()) << edition << ' ' << c;
        const bool vorsa = std::string(edition) == "PiroxVorsa";
        EXPECT_EQ(m->Menu("E&xécuter")->menuAction()->isVisible(), !vorsa) << edition;
        auto* cna = fiche->findChild<TFrameCNA*>();
        auto* can = fiche->findChild<TFrameCAN*>();
        EXPECT_EQ(cna != nullptr, vorsa) << edition;
        EXPECT_EQ(can != nullptr, vorsa) << edition;
        EXPECT_EQ(PlatineADDAExistante() != nullptr, vorsa) << edition;
        if (vorsa) {
            // The simulated box and its board, found at the first show.
            EXPECT_TRUE(PlatineADDAExistante()->Present());
            EXPECT_EQ(PlatineADDAExistante()->FrameCNA(), cna);
            EXPECT_EQ(PlatineADDAExistante()->FrameCAN(), can);
            EXPECT_FALSE(PlatineADDAExistante()->CourbeCAN() == nullptr);
        }
        fiche.reset();
        EXPECT_EQ(PlatineADDAExistante(), nullptr);
        LibereConfigurations();
    }
}

// Escape tapped while the program's board converts: the conversion ends at the next pause, idle, with
// no result point, and the window no longer counts the board as acquiring.
TEST_F(MenusAutresEditions, EchapPendantUneConversionDeLaPlatine) {
    ChargeConfigurations({}, "PiroxVorsa");
    fiche = std::make_unique<TFicheMainBase>();
    fiche->ControleAcquisition()->PremierAffichage();
    TPlatineADDA* p = PlatineADDAExistante();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Present());
    p->SetVitesse(50);
    InstalleCrochetsQt();
    int pressions = 0;
    bool enAcquisition = false;
    QTimer echap;
    echap.setInterval(10);
    QObject::connect(&echap, &QTimer::timeout, [&] {
        if (p->MachineConvertion() != MC_EnCours || pressions > 0) return;
        ++pressions;
        enAcquisition = fiche->fFlag_Acquisition;
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(fiche.get(), &appui);
        QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(fiche.get(), &relache);
    });
    echap.start();
    EXPECT_TRUE(ActionAcquisitionPlatine());
    echap.stop();
    RetireCrochetsQt();
    EXPECT_EQ(pressions, 1);
    EXPECT_TRUE(enAcquisition);
    EXPECT_EQ(p->MachineConvertion(), MC_Idle);
    EXPECT_FALSE(fiche->fFlag_Acquisition);
    EXPECT_EQ(p->CompteurPointOK(), 0);
    int32_t resultats = -1, mesures = -1;
    OleCheck(p->CourbeCAN()->NbData(&resultats));
    OleCheck(p->CourbeEA0()->NbData(&mesures));
    EXPECT_EQ(resultats, 0);
    // A whole conversion measures nine points.
    EXPECT_GE(mesures, 1);
    EXPECT_LT(mesures, 9);
}

} // namespace
