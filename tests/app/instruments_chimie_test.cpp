// The chemistry edition's acquisition panel, its device choice and the manual titration, over
// in-process devices and an in-process acquisition manager.
#include "app/graph/tempsedit.h"
#include "app/instruments/editinstrument.h"
#include "app/instruments/ficheacquisitionchimiepasapas.h"
#include "app/instruments/frameacquisitionchim.h"
#include "app/main/questionneur.h"
#include "application_test.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "instruments_chimie_banc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Swaps the dots for the decimal separator in use, so an expected "0.5" reads "0,5" where the
// separator is a comma. Text without a dot comes back unchanged.
QString Sep(const char* texte) {
    QString t = texte;
    return t.replace('.', QChar(PiroxSeparateurDecimal()));
}

// Holds the bench, three driver managers over its one driver list, and the panel built on them.
// The tests add their drivers to `banc`, call Construit, then load drivers with Charge or straight
// through a manager. `banc` is declared first and so destroyed last, after the objects that point
// into it.
class ChimieTest : public TInstrumentsTest {
protected:
    // The frame goes first because it was built on raw pointers to the three managers.
    void TearDown() override {
        frame.reset();
        m0.reset();
        m1.reset();
        mc.reset();
        TInstrumentsTest::TearDown();
    }
    // m0 and m1 have the same label, so the same pH meter can be loaded as device 1 or device 2;
    // mc takes the burette. The journal is emptied last, so that what Clear logs does not shift
    // the entries a test expects.
    void Construit() {
        m0 = std::make_unique<TGestionPiloteAppareilSerie>("Appareils de chimie", true, &banc.Dll);
        m1 = std::make_unique<TGestionPiloteAppareilSerie>("Appareils de chimie", true, &banc.Dll);
        mc = std::make_unique<TGestionPiloteAppareilSerie>("Appareils de contrôle chimie", true, &banc.Dll);
        frame = std::make_unique<TFrameAcquisitionChim>(m0.get(), m1.get(), mc.get());
        frame->resize(300, 600);
        frame->ManagerAcquisitionPiroxChim = ComPtr<IManagerAcquisitionPiroxChim>(banc.Manager.Get());
        // Document messages go into the same journal as the driver and manager calls, which lets a
        // test check their order: "message 9 0.02" must come before the titration starts.
        frame->AvertirDocument = [this](int32_t type, const std::string& t) {
            banc.Journal->push_back("message " + std::to_string(type) + " " + t);
        };
        frame->Clear();
        banc.Journal->clear();
    }
    // A role's driver made current on COM1, its settings shown.
    void Charge(TGestionPiloteAppareilSerie& m, int index) {
        // The index counts within the manager's own list: with PH and BU both added, 0 is PH for
        // m0 and BU for mc. A failed ASSERT leaves only this helper, and the test goes on.
        ASSERT_TRUE(m.ChargePilote(index));
        m.AppareilSerie->Set_Port(1);
        // Both panels are refreshed because `m` may be either device's manager.
        frame->FrameConfigAppareil1->InfoDataToIHM(frame->AppareilChimie(0));
        frame->FrameConfigAppareil2->InfoDataToIHM(frame->AppareilChimie(1));
        frame->GestionParametreAcquisition();
        banc.Journal->clear();
    }
    // Turns a refusal raised by Acquisition into an entry of `messages`, so that a test compares
    // its text and can carry on with the same frame.
    void Acquiert() {
        try {
            frame->Acquisition();
        } catch (const std::exception& e) {
            messages.push_back(e.what());
        }
    }
    // Returns a copy: a journal kept in a local variable stays as it was when later calls add
    // entries or the bench journal is cleared.
    std::vector<std::string> Journal() const { return *banc.Journal; }

    TBancChimie banc;
    std::unique_ptr<TGestionPiloteAppareilSerie> m0, m1, mc;
    std::unique_ptr<TFrameAcquisitionChim> frame;
};

// The reference returned is to the bench's own driver, so a test can still change its behaviour
// once the frame is built, as with GroupeRefuse.
TChimieEssai& PHMetre(TBancChimie& banc) {
    auto& ph = banc.Ajouter("PH");
    // A group is given by its title, whether it is a single on/off box, its choices and its
    // current value. For radio buttons the value is the index of the choice, so 1 selects
    // "Potentiel"; for the on/off box 0 is ticked and -1 is not.
    ph.Groupes = {{"Grandeur", false, {"pH", "Potentiel"}, 1},
                  {"Calibre", false, {"1", "2", "3"}, 0},
                  {"", true, {"Agitation"}, -1}};
    return ph;
}
} // namespace

TEST_F(ChimieTest, GeneratedGroupsFollowTheDriverAndSendTheirValues) {
    auto& ph = PHMetre(banc);
    Construit();
    Charge(*m0, 0);
    QWidget* panel = frame->FrameConfigAppareil1->bsSkinPanelData;
    EXPECT_EQ(frame->FrameConfigAppareil1->bsSkinEdit1->text(), "pH-mètre Essai PH");
    // Leaves 5 pixels on each side of a group. The minimum width counts when it is larger than the
    // width the panel has at that moment.
    const int largeur = std::max(panel->width(), panel->minimumWidth()) - 10;
    // Groups are stacked 5 pixels apart: 5 + 60 + 5 = 70, then 70 + 80 + 5 = 155. Two radio
    // buttons take 60 and three take 80, which is 20 more for one more choice; the on/off group
    // takes 25.
    struct {
        const char* nom;
        int haut, hauteur;
    } const cas[] = {{"G0", 5, 60}, {"G1", 70, 80}, {"G2", 155, 25}};
    for (const auto& c : cas) {
        auto* g = panel->findChild<QGroupBox*>(c.nom);
        // Must be an ASSERT, since the next line dereferences the group.
        ASSERT_NE(g, nullptr) << c.nom;
        EXPECT_EQ(g->geometry(), QRect(5, c.haut, largeur, c.hauteur)) << c.nom;
    }
    auto* g0 = panel->findChild<QGroupBox*>("G0");
    EXPECT_EQ(g0->title(), "Grandeur");
    EXPECT_TRUE(g0->findChildren<QRadioButton*>().at(1)->isChecked());
    auto* onOff = panel->findChild<QGroupBox*>("G2")->findChild<QCheckBox*>();
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->text(), "Agitation");
    EXPECT_FALSE(onOff->isChecked());
    EXPECT_TRUE(panel->findChild<QGroupBox*>("G2")->isFlat());

    // A click sends every group: an on/off group 0 when ticked; then the display is prepared.
    onOff->click();
    // Only the box was clicked, yet groups 0 and 1 send their unchanged values 1 and 0 as well. In
    // PreparerAffichage the first three arguments are the burette, device 1 and device 2, with
    // "nil" for one that is not loaded.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"PH.Set_ValeurGroupe(0,1)", "PH.Set_ValeurGroupe(1,0)",
                                                   "PH.Set_ValeurGroupe(2,0)", "PreparerAffichage(nil,PH,nil,0,0,-1)"}));
    banc.Journal->clear();
    onOff->click();
    EXPECT_EQ(Journal().at(2), "PH.Set_ValeurGroupe(2,-1)");

    // A group the driver refuses does not stop the others.
    ph.GroupeRefuse = 0;
    banc.Journal->clear();
    g0->findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"PH.Set_ValeurGroupe(0,0)", "PH.Set_ValeurGroupe(1,0)",
                                                   "PH.Set_ValeurGroupe(2,-1)", "PreparerAffichage(nil,PH,nil,0,0,-1)"}));
    EXPECT_EQ(ph.Groupes[2].Valeur, -1);
}

// The burette decides the captions and whether the volume can be typed. The box matters only when
// there is a burette: unticked, it also opens the flow and pause fields. The first two rows differ
// only by the box and expect the same panel.
TEST_F(ChimieTest, TitrationFieldsFollowTheBuretteAndTheBox) {
    PHMetre(banc);
    banc.Ajouter("BU", true);
    Construit();
    struct Cas {
        bool burette, coche;
        const char* caseTexte;
        bool volume, debit;
        const char* libelles[3];
        const char* nom;
    } const cas[] = {
        {false, true, " Assistance au titrage", false, false, {"Manuel", "Manuel", "Manuelle"}, "Titrage manuel"},
        {false, false, " Assistance au titrage", false, false, {"Manuel", "Manuel", "Manuelle"}, "Titrage manuel"},
        {true, true, " Débit optimisé", true, false, {"Automatique", "Automatique", "Automatique"}, "Essai BU"},
        {true, false, " Débit optimisé", true, true, {"Manuel", "Manuel", "Manuelle"}, "Essai BU"},
    };
    for (const auto& c : cas) {
        if (c.burette)
            mc->ChargePilote(0);
        else
            mc->DeChargePilote();
        frame->bsSkinCheckRadioBoxDebitAuto->setChecked(c.coche);
        // Called by hand once the burette and the box are set, so that the checks below read a
        // panel worked out from both.
        frame->GestionParametreAcquisition();
        SCOPED_TRACE(std::string(c.caseTexte) + (c.coche ? " coche" : ""));
        EXPECT_EQ(frame->bsSkinCheckRadioBoxDebitAuto->text().toStdString(), c.caseTexte);
        // isHidden gives the field's own state, whereas isVisible would also be false whenever the
        // frame itself is not shown.
        EXPECT_EQ(!frame->bsSkinEditVolumeTotal->isHidden(), c.volume);
        EXPECT_EQ(frame->LabelVolumeAuto->isHidden(), c.volume);
        EXPECT_EQ(!frame->bsSkinEditDebit->isHidden(), c.debit);
        EXPECT_EQ(!frame->bsSkinComboBoxPause->isHidden(), c.debit);
        EXPECT_EQ(frame->LabelPauseAuto->isHidden(), c.debit);
        // The captions are compared even in the rows where the label is hidden, so their text has
        // to follow the mode there too.
        EXPECT_EQ(frame->LabelVolumeAuto->text().toStdString(), c.libelles[0]);
        EXPECT_EQ(frame->LabelDebitAuto->text().toStdString(), c.libelles[1]);
        EXPECT_EQ(frame->LabelPauseAuto->text().toStdString(), c.libelles[2]);
        EXPECT_EQ(frame->bsSkinEditBurette->text().toStdString(), c.nom);
    }
}

// One frame goes through a refusal, an automatic titration, a fixed-flow titration and a kinetics
// run. Each part starts from the fields and boxes the one before left, so moving a part changes
// the values expected after it.
TEST_F(ChimieTest, AcquisitionsReachTheManagerWithTheirArguments) {
    PHMetre(banc);
    banc.Ajouter("BU", true);
    Construit();
    EXPECT_EQ(frame->bsSkinEditVolumeTotal->text(), "20");
    EXPECT_EQ(frame->bsSkinEditDebit->text(), Sep("0.5"));
    EXPECT_EQ(frame->PagesAcquisition->currentWidget(), frame->TS_Titration);
    EXPECT_TRUE(frame->bsSkinCheckRadioBoxDebitAuto->isChecked());

    // No device: nothing starts.
    Acquiert();
    EXPECT_EQ(messages, (std::vector<std::string>{"Vous devez sélectionner un appareil pour lancer l'acquisition"}));
    EXPECT_TRUE(Journal().empty());

    Charge(*m0, 0);
    mc->ChargePilote(0);
    frame->GestionParametreAcquisition();
    // Burette, box ticked: only the volume, in litres for the graphs' abscissa.
    banc.Journal->clear();
    Acquiert();
    // The groups are sent again before the run. The document gets 20 / 1000 = 0.02 while the
    // manager gets the 20 as typed.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"PH.Set_ValeurGroupe(0,1)", "PH.Set_ValeurGroupe(1,0)",
                                                   "PH.Set_ValeurGroupe(2,-1)", "message 9 0.02",
                                                   "TitrageAutomatique(BU,PH,nil,20,0)"}));
    // Box unticked: volume and flow corrected by the manager and written back, pause "10 s" as 10.
    frame->bsSkinCheckRadioBoxDebitAuto->setChecked(false);
    frame->GestionParametreAcquisition();
    frame->bsSkinComboBoxPause->setCurrentText("10 s");
    // This box gives the last argument of the runs below: -1 when ticked, where the automatic
    // titration above had 0.
    frame->CaseAjout->setChecked(true);
    // The corrections differ from the typed 20 and 0.5, so the journal tells which pair each call
    // used: AjusterTitrage gets the typed one and TitrageDebitFixe the corrected one. Message 9 is
    // sent before the correction and still says 0.02, not 0.025.
    banc.Manager->VolumeCorrige = 25;
    banc.Manager->DebitCorrige = 0.4;
    banc.Journal->clear();
    Acquiert();
    const auto j = Journal();
    // Three group values, the message, the adjustment and the run make six; the ASSERT protects
    // the indexing below.
    ASSERT_EQ(j.size(), 6u);
    EXPECT_EQ(j[3], "message 9 0.02");
    EXPECT_EQ(j[4], "AjusterTitrage(BU,20,0.5)");
    EXPECT_EQ(j[5], "TitrageDebitFixe(BU,PH,nil,25,0.4,10,-1)");
    EXPECT_EQ(frame->bsSkinEditVolumeTotal->text(), "25");
    EXPECT_EQ(frame->bsSkinEditDebit->text(), Sep("0.4"));
    // Kinetics: times corrected and written back, message 9 with "0" before the run.
    frame->PagesAcquisition->setCurrentWidget(frame->TS_Cinetique);
    // Changing page is enough to prepare the display again, without an acquisition.
    EXPECT_EQ(Journal().back(), "PreparerAffichage(BU,PH,nil,-1,-1,0)");
    banc.Manager->IntervalleCorrige = 10;
    banc.Journal->clear();
    Acquiert();
    const auto k = Journal();
    // The first three entries are the group values, skipped below; with fewer entries `begin() +
    // 3` would go past the end.
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(k.begin() + 3, k.end()),
              (std::vector<std::string>{"AjusterCinetique(60,5)", "message 9 0", "Cinetique(PH,nil,60,10,-1)"}));
    EXPECT_DOUBLE_EQ(frame->EditDureeIntervalle->Value(), 10);
    // The one message is still the refusal from the start: none of the three runs added another.
    EXPECT_TRUE(messages.size() == 1);
}

// The volume is tried with the box ticked, the flow with it unticked, because the flow is read
// only in that mode. The volume is put back to 20 before the second try, so that the flow is the
// only invalid field left.
TEST_F(ChimieTest, InvalidFieldsNameThemselves) {
    PHMetre(banc);
    banc.Ajouter("BU", true);
    Construit();
    Charge(*m0, 0);
    mc->ChargePilote(0);
    frame->GestionParametreAcquisition();
    frame->bsSkinEditVolumeTotal->setText("");
    Acquiert();
    frame->bsSkinCheckRadioBoxDebitAuto->setChecked(false);
    frame->GestionParametreAcquisition();
    frame->bsSkinEditVolumeTotal->setText("20");
    frame->bsSkinEditDebit->setText("abc");
    Acquiert();
    EXPECT_EQ(messages, (std::vector<std::string>{"Le champ \"Volume total\" n'est pas valide",
                                                  "Le champ \"Débit\" n'est pas valide"}));
    // "Titrage" occurs in the names of the adjustment and of both kinds of run, so this one search
    // shows that neither try reached any of them. Group values may still have been sent.
    for (const auto& l : Journal()) EXPECT_EQ(l.find("Titrage"), std::string::npos) << l;
    EXPECT_EQ(frame->bsSkinEditDebit->text(), "abc");
}

TEST_F(ChimieTest, WithoutBuretteTheManualTitrationOpens) {
    PHMetre(banc);
    Construit();
    Charge(*m0, 0);
    frame->bsSkinCheckRadioBoxDebitAuto->setChecked(false);
    // Starts at true so that the false expected below can only have been read from the dialog.
    bool assistance = true;
    EXPECT_TRUE(PendantFenetreModale<TFicheAcquisitionChimiePasAPas>(
        [this] { Acquiert(); }, [&](TFicheAcquisitionChimiePasAPas& f) { assistance = f.fAssistance; }));
    EXPECT_FALSE(assistance);
    // The third argument is 0 because the box for adding was left unticked; TitrageManuelTest
    // passes true for it and gets -1.
    EXPECT_EQ(Journal().back(), "DebuterTitrageManuel(PH,nil,0,0.1)");
}

// Each call of `valide` follows one more choice, so the checks are met in turn: no device, no
// port, then COM1, where the driver does not answer. Only COM2 is in PortsQuiRepondent, and
// choosing it accepts the dialog.
TEST_F(ChimieTest, DeviceChoiceChecksTheChoiceAndCancelUnloads) {
    auto& ph = PHMetre(banc);
    ph.PortsQuiRepondent = {2};
    Construit();
    TFicheChoixAppareilChimie f(*m1, 1, false);
    EXPECT_EQ(f.ListeAppareil->count(), 1);
    EXPECT_EQ(f.ListePort->count(), 2);
    auto valide = [&] {
        try {
            f.Valider();
        } catch (const std::exception& e) {
            messages.push_back(e.what());
        }
    };
    valide();
    f.ListeAppareil->setCurrentRow(0);
    valide();
    f.ListePort->setCurrentRow(0);
    valide();
    EXPECT_EQ(messages, (std::vector<std::string>{"Vous devez sélectionner un appareil",
                                                  "Vous devez sélectionner un port de communication",
                                                  "L'appareil sélectionné n'a pas été trouvé sur ce port"}));
    EXPECT_NE(f.result(), QDialog::Accepted);
    f.ListePort->setCurrentRow(1);
    valide();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(m1->IndexChargement, 0);
    EXPECT_EQ(ph.Port, 2);

    // The choice opened again shows the current driver and port; cancelling leaves no driver.
    TFicheChoixAppareilChimie g(*m1, 1, false);
    EXPECT_EQ(g.ListeAppareil->currentRow(), 0);
    EXPECT_EQ(g.ListePort->currentItem()->text(), "COM2");
    g.BoutonPasAppareil->click();
    EXPECT_EQ(m1->IndexChargement, -1);
    // The dialog worked on m1 directly, and the frame, built on the same manager, sees the device
    // gone without being refreshed.
    EXPECT_EQ(frame->AppareilChimie(1), nullptr);
}

// Goes through the panel's own button instead of Charge, so the rebuilding of the groups is the
// frame's work. PH comes third in PreparerAffichage because it was chosen for device 2.
TEST_F(ChimieTest, DeviceButtonRebuildsThatDevicesSettings) {
    PHMetre(banc);
    Construit();
    EXPECT_TRUE(PendantFenetreModale<TFicheChoixAppareilChimie>(
        [this] { frame->FrameConfigAppareil2->BoutonAppareil->click(); },
        [](TFicheChoixAppareilChimie& f) {
            f.ListeAppareil->setCurrentRow(0);
            f.ListePort->setCurrentRow(0);
            f.BoutonOK->click();
        }));
    EXPECT_EQ(frame->FrameConfigAppareil2->bsSkinEdit1->text(), "pH-mètre Essai PH");
    EXPECT_NE(frame->FrameConfigAppareil2->bsSkinPanelData->findChild<QGroupBox*>("G2"), nullptr);
    EXPECT_EQ(Journal().back(), "PreparerAffichage(nil,nil,PH,0,0,0)");
}

// The device choice opens over the active window: that window freed while the choice is shown frees
// the choice with it, and the click comes back with nothing chosen.
TEST_F(ChimieTest, DeviceChoiceFreedWithTheWindowItOpenedOver) {
    PHMetre(banc);
    Construit();
    const QString avant = frame->FrameConfigAppareil2->bsSkinEdit1->text();
    // The QPointer becomes null when the dialog is destroyed, which is how the end of the test
    // sees that it is gone.
    QPointer<QDialog> dessous = new QDialog;
    dessous->show();
    dessous->activateWindow();
    // The window system may activate a window some time after the request, so events are processed
    // until it does, for at most 100 rounds. Without this the choice could open over another
    // window.
    for (int i = 0; i < 100 && QApplication::activeWindow() != dessous; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), dessous.data());
    bool enfant = false;
    EXPECT_TRUE(PendantFenetreModale<TFicheChoixAppareilChimie>(
        [this] { frame->FrameConfigAppareil2->BoutonAppareil->click(); },
        [&](TFicheChoixAppareilChimie& f) {
            // The parent has to be read before the delete: deleting the parent destroys `f` too,
            // and `f` must not be used afterwards.
            enfant = f.parentWidget() == dessous;
            delete dessous;
        }));
    EXPECT_TRUE(enfant);
    EXPECT_FALSE(dessous);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(frame->FrameConfigAppareil2->bsSkinEdit1->text(), avant);
}

// ---- Manual titration

class TitrageManuelTest : public ChimieTest {
protected:
    // Builds the dialog directly on the manager and on device 1, with no second device. It is
    // opened with show, which returns at once, so the test can drive the fields itself.
    void Ouvre(bool assistance) {
        PHMetre(banc);
        Construit();
        Charge(*m0, 0);
        fiche = std::make_unique<TFicheAcquisitionChimiePasAPas>(banc.Manager.Get(), frame->AppareilChimie(0), nullptr,
                                                                 true, assistance);
        fiche->show();
    }
    void TearDown() override {
        if (fiche) {
            // The answer is set before reject, so that a confirmation question gets a yes and does
            // not keep the dialog open. The dialog is then freed before the base class frees the
            // frame and the managers whose device it was given.
            reponses = {reponse::Oui};
            fiche->reject();
            fiche.reset();
        }
        ChimieTest::TearDown();
    }
    // Qt ignores click on a disabled button, so a text that disables it records no point.
    void Tape(const QString& texte) {
        fiche->bsSkinEditVolume->setText(texte);
        fiche->bsSkinButtonAcquerir->click();
    }
    std::unique_ptr<TFicheAcquisitionChimiePasAPas> fiche;
};

// The manager gets the running total, not the volume just typed: 2 mL gives 0.002, then 2 + 3.5 =
// 5.5 mL gives 0.0055. Without assistance the typed volume stays in its field for the next point.
TEST_F(TitrageManuelTest, VolumesCumulateInMillilitresAndReachTheManagerInLitres) {
    Ouvre(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"DebuterTitrageManuel(PH,nil,-1,0.1)"}));
    EXPECT_EQ(fiche->bsSkinButtonAcquerir->text(), "Acquérir");
    EXPECT_EQ(fiche->bsSkinLabelVolumeTitre->text(), "Volume titré cumulé (en mL) ");
    EXPECT_EQ(fiche->bsSkinEditVolumeDejaTitre->text(), "0");
    EXPECT_FALSE(fiche->BoutonRecommencer->isEnabled());
    Tape(Sep("2"));
    EXPECT_EQ(fiche->bsSkinEditVolumeDejaTitre->text(), Sep("2.00"));
    Tape(Sep("3.5"));
    EXPECT_EQ(fiche->bsSkinEditVolumeDejaTitre->text(), Sep("5.50"));
    EXPECT_EQ(fiche->bsSkinEditVolume->text(), Sep("3.5"));
    EXPECT_EQ(Journal().at(1), "AcquerirPointTitrage(PH,nil,0.002)");
    EXPECT_EQ(Journal().at(2), "AcquerirPointTitrage(PH,nil,0.0055)");
    EXPECT_TRUE(fiche->BoutonRecommencer->isEnabled());
    EXPECT_TRUE(fiche->bsSkinButtonAcquerir->isEnabled());
    fiche->BoutonRecommencer->click();
    // The total shown after a restart does not follow from the typed volumes: 5.50 less 3.5 would
    // leave 2.00.
    EXPECT_EQ(fiche->bsSkinEditVolumeDejaTitre->text(), Sep("1.25"));
    EXPECT_EQ(fiche->bsSkinEditVolume->text(), Sep("3.5"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(TitrageManuelTest, EmptyVolumeDisablesTheButtonAndEnterDoesNothing) {
    Ouvre(false);
    fiche->bsSkinEditVolume->setText("");
    EXPECT_FALSE(fiche->bsSkinButtonAcquerir->isEnabled());
    // sendEvent does not take ownership, so this event can live on the stack and be sent again
    // further down.
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(fiche->bsSkinEditVolume, &entree);
    // The single entry is the DebuterTitrageManuel written on opening.
    EXPECT_EQ(Journal().size(), 1u);
    // The keys: digits and the separator only, "." and "," both becoming the separator.
    for (const char* k : {"1", "a", ",", "-", "5"}) {
        // The key code is 0, so only the text of the event can tell the keys apart. "a" and "-"
        // are dropped and the comma becomes the separator, leaving 1.5, which Enter records as
        // 0.0015 litres.
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, k);
        QCoreApplication::sendEvent(fiche->bsSkinEditVolume, &e);
    }
    EXPECT_EQ(fiche->bsSkinEditVolume->text(), Sep("1.5"));
    EXPECT_TRUE(fiche->bsSkinButtonAcquerir->isEnabled());
    QCoreApplication::sendEvent(fiche->bsSkinEditVolume, &entree);
    EXPECT_EQ(Journal().back(), "AcquerirPointTitrage(PH,nil,0.0015)");
}

// Opening starts nothing here: the first click takes the field as the burette's graduation and
// starts the titration with it. That 0.05 is passed on in millilitres, unlike the volumes of the
// points. The field then goes back to 0 and the same button records points.
TEST_F(TitrageManuelTest, AssistedStartTurnsCommencerIntoAcquerir) {
    Ouvre(true);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(fiche->bsSkinButtonAcquerir->text(), "Commencer");
    EXPECT_EQ(fiche->bsSkinLabelVolume->text(), "Graduation minimum (en mL)");
    EXPECT_EQ(fiche->bsSkinEditVolume->text(), Sep("0.1"));
    EXPECT_TRUE(fiche->bsSkinEditVolumeDejaTitre->isHidden());
    EXPECT_TRUE(fiche->BoutonRecommencer->isHidden());
    EXPECT_EQ(fiche->bsSkinLabelVolumeTitre->text(), "Indiquer la précision de votre burette");
    Tape(Sep("0.05"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"DebuterTitrageManuel(PH,nil,-1,0.05)"}));
    EXPECT_EQ(fiche->bsSkinButtonAcquerir->text(), "Acquérir");
    EXPECT_EQ(fiche->bsSkinLabelVolume->text(), "Volume à titrer (en mL)");
    EXPECT_EQ(fiche->bsSkinLabelVolumeTitre->text(), "Volume titré cummulé (en mL) ");
    EXPECT_EQ(fiche->bsSkinEditVolume->text(), "0");
    EXPECT_FALSE(fiche->bsSkinEditVolumeDejaTitre->isHidden());
    Tape(Sep("1"));
    // The manager's proposal becomes the next volume.
    EXPECT_EQ(fiche->bsSkinEditVolume->text(), Sep("0.50"));
    EXPECT_EQ(fiche->bsSkinEditVolumeDejaTitre->text(), Sep("1.00"));
}

TEST_F(TitrageManuelTest, ConversionErrorRecordsNoPointAndNoKeepsItGoing) {
    Ouvre(false);
    // The total is read back from this field for the addition, so a text that is not a number
    // makes the next point fail before the manager is called.
    fiche->bsSkinEditVolumeDejaTitre->setText("abc");
    Tape("2");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("abc"), std::string::npos) << messages[0];
    EXPECT_EQ(Journal().size(), 1u);
    // The field and the button must be usable again after the failure, or the titration could not
    // go on.
    EXPECT_TRUE(fiche->bsSkinEditVolume->isEnabled());
    EXPECT_TRUE(fiche->bsSkinButtonAcquerir->isEnabled());
    messages.clear();
    reponses = {reponse::Non};
    fiche->BoutonTerminer->click();
    // The question goes into `messages` as well, which is why the conversion error was cleared
    // first.
    EXPECT_EQ(messages, (std::vector<std::string>{"Voulez vous vraiment terminer le titrage manuel ?"}));
    EXPECT_TRUE(fiche->isVisible());
    reponses = {reponse::Oui};
    fiche->BoutonTerminer->click();
    EXPECT_FALSE(fiche->isVisible());
    EXPECT_EQ(fiche->result(), QDialog::Accepted);
}
