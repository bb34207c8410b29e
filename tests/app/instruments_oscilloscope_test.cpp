// The oscilloscope edition's acquisition panel over in-process drivers.
#include "app/instruments/frameoscilloscope.h"
#include "application_test.h"
#include "instruments_banc.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <thread>

namespace {
// Builds the panel over the bench's drivers with no dialog: status texts go to `statut` and
// exceptions to `messages`. Tests add drivers and set the ports before Construit, then act through
// Choisit, Acquiert or the buttons.
class FrameOscilloscopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        // Paths that do not exist keep the machine's own serial ports out of the list, so the
        // counts depend only on TBancScopes::Ports.
        ContextePortsCOM().RacineSys = "/nonexistent";
        ContextePortsCOM().FichierSupplementaires = "/nonexistent";
    }
    void TearDown() override {
        // The frame goes before the manager it points to. The hook and the port settings are
        // global, so they are put back for the tests that follow.
        frame.reset();
        manager.reset();
        PiroxSetPumpHook(nullptr);
        ContextePortsCOM() = TContextePortsCOM{};
        ViderPortsCOM();
    }
    // The frame over the bench's drivers; warnings go to `messages`.
    void Construit() {
        manager = std::make_unique<TGestionPiloteScope>("Oscilloscope", false, &banc.Dll, nullptr);
        frame = std::make_unique<TFrameOscilloscope>(manager.get());
        frame->AfficheStatut = [this](const std::string& t) { statut = t; };
        // The frame gets this runner to execute its actions; an exception ends the action and
        // leaves its text in `messages`.
        frame->Executeur = [this](const std::function<void()>& f) {
            try {
                f();
            } catch (const std::exception& e) {
                messages.push_back(e.what());
            }
        };
    }
    void Choisit(int type, int port = -1) {
        frame->bsSkinComboBoxFamille->setCurrentIndex(type);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand to run the frame's handler. A negative port leaves the port box untouched.
        emit frame->bsSkinComboBoxFamille->activated(type);
        if (port >= 0) {
            frame->bsSkinComboBoxPort->setCurrentIndex(port);
            emit frame->bsSkinComboBoxPort->activated(port);
        }
    }
    void Acquiert() { frame->Executeur([this] { frame->Acquisition(); }); }

    TBancScopes banc;
    std::unique_ptr<TGestionPiloteScope> manager;
    std::unique_ptr<TFrameOscilloscope> frame;
    std::vector<std::string> messages;
    std::string statut;
};

// The pump hook is a plain function and cannot capture the test's frame, hence this global. It is
// null outside the re-entry test, where Reentre then does nothing.
TFrameOscilloscope* gFrameReentree = nullptr;
void Reentre() {
    if (gFrameReentree) gFrameReentree->Acquisition();
}
} // namespace

TEST_F(FrameOscilloscopeTest, ClearedFrameAndDriverChoices) {
    banc.Ajouter("SERIE").Memoire = false;
    auto& usb = banc.Ajouter("USB");
    usb.Usb = true;
    usb.AvantTransfert = true;
    TBancScopes::Ports(2);
    Construit();
    EXPECT_EQ(frame->bsSkinComboBoxFamille->count(), 2);
    EXPECT_EQ(frame->bsSkinComboBoxFamille->currentIndex(), -1);
    EXPECT_TRUE(frame->ChoixDonnees->isHidden());
    EXPECT_FALSE(frame->CaseAcquerirAvantTransfert->isEnabled());
    EXPECT_EQ(frame->bsSkinComboBoxPort->count(), 2);

    Choisit(1);
    EXPECT_TRUE(frame->bsSkinComboBoxPort->isHidden());
    EXPECT_TRUE(frame->LabelPort->isHidden());
    EXPECT_FALSE(frame->ChoixDonnees->isHidden());
    EXPECT_TRUE(frame->CaseAcquerirAvantTransfert->isEnabled());
    EXPECT_TRUE(frame->CaseAcquerirAvantTransfert->isChecked());
    // A USB oscilloscope is tested and transferred without any port.
    Acquiert();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(usb.Journal(), (std::vector<std::string>{"Present", "Set_AcquerirAvantTransfert(-1)", "Transferer(0,0,0)"}));
    EXPECT_EQ(statut, "USB");

    // Memory is ticked before going to the driver that has none, to show that the choice falls
    // back to the screen and is not merely hidden.
    frame->ChoixMemoire->setChecked(true);
    Choisit(0);
    EXPECT_FALSE(frame->bsSkinComboBoxPort->isHidden());
    EXPECT_TRUE(frame->ChoixDonnees->isHidden());
    EXPECT_TRUE(frame->ChoixEcran->isChecked());
    frame->Clear();
    EXPECT_EQ(manager->IndexChargement, -1);
    EXPECT_EQ(frame->bsSkinComboBoxFamille->currentIndex(), -1);
}

// Two acquisitions on one port need one presence test. Changing the port drops Ok, so the third
// tests again, this time on COM2. The three boxes ticked in between turn the arguments of
// Transferer from 0 to -1.
TEST_F(FrameOscilloscopeTest, PortChangeMakesTheNextAcquisitionTestAgain) {
    auto& s = banc.Ajouter("S");
    s.PortsQuiRepondent = {1, 2};
    TBancScopes::Ports(2);
    Construit();
    Choisit(0, 0);
    Acquiert();
    Acquiert();
    EXPECT_EQ(s.Nombre("Present"), 1);
    EXPECT_EQ(s.Nombre("Transferer(0,0,0)"), 2);
    Choisit(0, 1);
    EXPECT_FALSE(manager->Ok);
    frame->CaseAjouterCourbes->setChecked(true);
    frame->CaseNouvelleFenetre->setChecked(true);
    frame->ChoixMemoire->setChecked(true);
    Acquiert();
    EXPECT_EQ(s.Nombre("Present"), 2);
    EXPECT_EQ(s.Journal().back(), "Transferer(-1,-1,-1)");
    EXPECT_EQ(s.Port, 2);
}

TEST_F(FrameOscilloscopeTest, DriverWithoutMemoryChoiceTransfersTheScreenOnly) {
    auto& s = banc.Ajouter("S");
    s.Memoire = false;
    s.Usb = true;
    Construit();
    Choisit(0);
    // Ticked after the driver was chosen, so the reset made by that choice cannot explain the last
    // 0: the acquisition itself must ignore the box.
    frame->ChoixMemoire->setChecked(true);
    Acquiert();
    EXPECT_EQ(s.Journal().back(), "Transferer(0,0,0)");
}

TEST_F(FrameOscilloscopeTest, AcquisitionDuringATransferDoesNothing) {
    auto& s = banc.Ajouter("S");
    s.Usb = true;
    Construit();
    Choisit(0);
    // Messages the driver lets run during its transfer call the acquisition again.
    gFrameReentree = frame.get();
    PiroxSetPumpHook(&Reentre);
    // While the driver transfers, PiroxTraiterMessages runs the hook, which calls Acquisition on
    // the same frame. That inner call has to return without a second transfer, and the flag must
    // be down again once the outer one ends.
    s.PendantTransfert = [] { PiroxTraiterMessages(); };
    Acquiert();
    PiroxSetPumpHook(nullptr);
    gFrameReentree = nullptr;
    EXPECT_EQ(s.Nombre("Transferer(0,0,0)"), 1);
    EXPECT_FALSE(TFrameOscilloscope::TransfertEnCours());
}

TEST_F(FrameOscilloscopeTest, MessagesWhenNothingAnswersOrNoPortIsChosen) {
    auto& s = banc.Ajouter("S");
    s.PortsQuiRepondent = {};
    TBancScopes::Ports(2);
    Construit();
    // Nothing chosen: the search runs and finds nothing.
    Acquiert();
    EXPECT_EQ(messages, (std::vector<std::string>{"Aucun Oscilloscope trouvé"}));
    EXPECT_EQ(frame->bsSkinComboBoxFamille->currentIndex(), -1);
    // The status shows "---" when no oscilloscope was found, and the driver's name otherwise.
    EXPECT_EQ(statut, "---");
    EXPECT_EQ(s.Nombre("Transferer(0,0,0)"), 0);
    // A type but no port: the search fails inside the driver, silently; then the port is asked for.
    messages.clear();
    Choisit(0);
    // Makes the presence test raise. The driver's own error must not appear in `messages`; the
    // acquisition goes on to the missing port and reports that instead.
    s.PresenceLeve = true;
    Acquiert();
    EXPECT_EQ(messages, (std::vector<std::string>{"Aucun port sélectionné"}));
    // The search button swallows the driver's failure too.
    messages.clear();
    frame->BoutonAutoDetect->click();
    EXPECT_TRUE(messages.empty());
    // A failed search leaves the type chosen before it in place.
    EXPECT_EQ(frame->bsSkinComboBoxFamille->currentIndex(), 0);
}

// A answers on no port and B only on the third, so the search has to change both the driver and
// the port: index 1 and COM3. It leaves Ok set, and the acquisition that follows transfers from B.
TEST_F(FrameOscilloscopeTest, AutoDetectShowsWhatItFound) {
    banc.Ajouter("A").PortsQuiRepondent = {};
    auto& b = banc.Ajouter("B");
    b.PortsQuiRepondent = {3};
    TBancScopes::Ports(3);
    Construit();
    frame->BoutonAutoDetect->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(frame->bsSkinComboBoxFamille->currentIndex(), 1);
    EXPECT_EQ(frame->bsSkinComboBoxPort->currentText(), "COM3");
    EXPECT_TRUE(manager->Ok);
    EXPECT_EQ(statut, "B");
    Acquiert();
    EXPECT_EQ(b.Journal().back(), "Transferer(0,0,0)");
}
