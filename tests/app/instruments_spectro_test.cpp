// The spectrometry edition's acquisition panel, its spectrophotometer choice, the sipper settings
// and the calibration series, over an in-process spectrophotometer and acquisition manager.
#include "app/graph/tempsedit.h"
#include "app/instruments/editinstrument.h"
#include "app/instruments/ficheacquisitionspectropasapas.h"
#include "app/instruments/ficheconcentrationdeduite.h"
#include "app/instruments/frameacquisitionspec.h"
#include "app/main/questionneur.h"
#include "application_test.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "instruments_spectro_banc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fixture that joins a real panel to the bench's doubles. A test adds its drivers, calls
// Construit, acts on the widgets, and then reads either the widgets or the journal. The flags at
// the end of the class take the place of the main window's menus and of the deduced concentration
// window.
class SpectroTest : public TInstrumentsTest {
protected:
    // The context holds raw pointers to the panel and to the driver manager, so it is emptied
    // first. The panel goes next, because it was built on the driver manager.
    void TearDown() override {
        ContexteSpectro() = TContexteSpectro{};
        frame.reset();
        gestion.reset();
        TInstrumentsTest::TearDown();
    }
    // The panel over the first spectrophotometer of the bench (made current when asked).
    void Construit(bool charge = true) {
        // Works on the bench's driver list, so tests add their drivers before this call.
        gestion = std::make_unique<TGestionPiloteAppareilSerie>("Spectrophotomètre", false, &banc.Dll);
        // Row 0 is the first driver added. Without this step the drivers are listed but none is
        // current.
        if (charge) {
            EXPECT_TRUE(gestion->ChargePilote(0));
        }
        frame = std::make_unique<TFrameAcquisitionSpec>(gestion.get());
        frame->ManagerAcquisitionPiroSpec = ComPtr<IManagerAcquisitionPiroSpec>(banc.Manager.Get());
        // The callbacks capture the fixture: the panel writes the menu states into its flags and
        // reads them back from there.
        frame->ActiverConcentrationDeduite = [this](bool e) { menuConcentration = e; };
        frame->ConcentrationDeduiteActive = [this] { return menuConcentration; };
        frame->ActiverSpectrographie = [this](bool e) { menuSpectrographie = e; };
        // Evaluated at every call, so a test can open or close the window by changing the flag and
        // refreshing the panel.
        frame->FicheConcentrationDeduiteVisible = [this] { return concentrationVisible; };
        // Windows built without arguments, such as TFicheSipper, find the panel and the instrument
        // here. It can be filled only once both exist.
        ContexteSpectro() = TContexteSpectro{frame.get(), gestion.get(), banc.Manager.Get()};
        frame->Chargement = false;
        frame->Clear();
        // Building the panel may already have called the driver; the tests start from an empty
        // journal.
        banc.Journal->clear();
    }
    // The panel's acquisition; the message of the error it raises ("" when none).
    std::string Acquiert() {
        // The panel reports refusals as exceptions. Turning them into text lets a test compare the
        // message and go on.
        try {
            frame->Acquisition();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    // Returns copies of the journal lines that start with the given text, in call order.
    // "Acquerir" thus matches the spectrum, kinetics and concentration calls alike.
    std::vector<std::string> Appels(const std::string& debut) const {
        std::vector<std::string> r;
        for (const auto& l : *banc.Journal)
            if (l.rfind(debut, 0) == 0) r.push_back(l);
        return r;
    }

    // Declared before the two pointers and so destroyed after them, since both use its drivers and
    // its manager.
    TBancSpectro banc;
    std::unique_ptr<TGestionPiloteAppareilSerie> gestion;
    std::unique_ptr<TFrameAcquisitionSpec> frame;
    bool menuConcentration = false, menuSpectrographie = false, concentrationVisible = false;
};

// Checks the reader of the capabilities record on its own, with values that would come out wrong
// if an offset, a width or a sign were misread.
TEST(CapacitesSpectro, FieldsReadAtTheirOffsets) {
    // The bytes not written below are expected to read as false, which the EXPECT_FALSE lines rely
    // on.
    TCapacitesSpectro c;
    uint8_t* o = c.Octets;
    o[0] = 1;
    // 7 and not 1: any non-zero byte has to count as true.
    o[2] = 7;
    o[4] = 1;
    // Little-endian integers, the maximum signed.
    const int32_t max = -2, min = 190, pas = 260, intervalle = 70000, positions = 8;
    // The values need more than one byte: 260 is 04 01, and 70000 is 70 11 01. A reader that took
    // one byte would find 4 for the first. -2 is FE FF FF FF and comes out negative only if read
    // as signed.
    for (int k = 0; k < 4; ++k) {
        o[5 + k] = static_cast<uint8_t>(static_cast<uint32_t>(max) >> (8 * k));
        o[9 + k] = static_cast<uint8_t>(static_cast<uint32_t>(min) >> (8 * k));
        o[13 + k] = static_cast<uint8_t>(static_cast<uint32_t>(pas) >> (8 * k));
        o[17 + k] = static_cast<uint8_t>(static_cast<uint32_t>(intervalle) >> (8 * k));
        o[28 + k] = static_cast<uint8_t>(static_cast<uint32_t>(positions) >> (8 * k));
    }
    // One byte from each pair, 22 for the holder and 27 for the sipper, proves that the two bytes
    // of a pair are read separately.
    o[22] = 1;
    o[27] = 1;
    o[49] = 1;
    const TCapacitesLues l = LitCapacites(c);
    EXPECT_TRUE(l.MesureAbsorbance);
    EXPECT_FALSE(l.MesureTransmission);
    EXPECT_TRUE(l.CalibrationLongueurOnde);
    EXPECT_TRUE(l.LigneDeBasePrecedente);
    EXPECT_EQ(l.LongueurOndeMax, -2);
    EXPECT_EQ(l.LongueurOndeMin, 190);
    EXPECT_EQ(l.PasMin, 260);
    EXPECT_EQ(l.IntervalleMin, 70000);
    EXPECT_FALSE(l.SpectreParDefaut);
    EXPECT_TRUE(l.PorteCuveA);
    EXPECT_FALSE(l.PorteCuveB);
    EXPECT_FALSE(l.SipperA);
    EXPECT_TRUE(l.SipperB);
    EXPECT_EQ(l.NbPositions, 8);
    EXPECT_TRUE(l.SpectreTempsReel);
}

// The panel is built once; the driver's fields are then changed and the panel refreshed, to follow
// each capability to its widgets.
TEST_F(SpectroTest, FrameFollowsTheInstrumentsCapabilities) {
    TSpectroEssai& s = banc.Ajouter("SP-1");
    Construit();
    // The brand and the model, joined by a space.
    EXPECT_EQ(frame->bsSkinEditSpectro->text().toStdString(), "Essai SP-1");
    EXPECT_TRUE(menuConcentration);
    EXPECT_TRUE(menuSpectrographie);
    EXPECT_TRUE(frame->Pages->isEnabled());
    // Start, end and step default to the instrument's range; the hints follow it.
    EXPECT_EQ(frame->EditDebut->text(), "340");
    EXPECT_EQ(frame->EditFin->text(), "1000");
    EXPECT_EQ(frame->EditPas->text(), "1");
    EXPECT_EQ(frame->EditDebut->toolTip().toStdString(), "Valeur possible : 340 à 999 nm");
    EXPECT_EQ(frame->EditFin->toolTip().toStdString(), "Valeur possible : 341 à 1000 nm");
    EXPECT_EQ(frame->bsSkinEditLo->toolTip().toStdString(), "Valeur possible : 340 à 1000 nm");
    EXPECT_EQ(frame->EditPas->toolTip().toStdString(), "Pas minimum : 1 nm");
    EXPECT_EQ(frame->EditDureeIntervalle->toolTip().toStdString(), "Intervalle minimum : 2 s");
    // One position: both holder groups stay hidden even with the holder's conditions.
    s.PorteCuve = true;
    // Changing a field notifies nobody, so each group of changes is followed by an explicit
    // refresh.
    s.Sipper = true;
    frame->GestionParametreAcquisition(false);
    EXPECT_TRUE(frame->GroupeReference->isHidden());
    EXPECT_TRUE(frame->GroupeEchantillon->isHidden());
    // The sipper's button depends on the capability and not on the number of positions.
    EXPECT_FALSE(frame->BoutonSipper->isHidden());
    // Four positions: shown, named by the driver, selected as it says.
    s.Positions = 4;
    s.Reference = 3;
    frame->GestionParametreAcquisition(false);
    EXPECT_FALSE(frame->GroupeReference->isHidden());
    EXPECT_FALSE(frame->GroupeEchantillon->isHidden());
    // Asserted because a button is fetched by its id below.
    ASSERT_EQ(frame->BoutonsReference->buttons().size(), 4);
    // Button ids count from 0 and positions from 1: reference 3 ticks id 2, and the sample's
    // default position 2 ticks id 1.
    EXPECT_EQ(frame->BoutonsReference->checkedId(), 2);
    EXPECT_EQ(frame->BoutonsEchantillon->checkedId(), 1);
    // Id 3 stands for position 4, whose name comes from Get_NomPosition.
    EXPECT_EQ(frame->BoutonsReference->button(3)->text().toStdString(), "Cuve 4");
    // Without live spectrum nor default range, the menu goes off and 500, 600, 5 come back; a
    // missing measure box is hidden.
    s.TempsReel = false;
    s.ParDefaut = false;
    s.Transmission = false;
    frame->AfficheNomSpectro();
    frame->GestionParametreAcquisition(false);
    EXPECT_FALSE(menuSpectrographie);
    EXPECT_EQ(frame->EditDebut->text(), "500");
    EXPECT_EQ(frame->EditFin->text(), "600");
    EXPECT_EQ(frame->EditPas->text(), "5");
    // The transmission box disappears alone; absorbance is still offered by the instrument.
    EXPECT_TRUE(frame->CaseTransmission->isHidden());
    EXPECT_FALSE(frame->CaseAbsorbance->isHidden());
}

// The same panel with a driver listed but not loaded: having one available is not enough to open
// the pages.
TEST_F(SpectroTest, WithoutSpectrophotometerThePagesAndMenusAreOff) {
    banc.Ajouter("SP-1");
    Construit(false);
    EXPECT_EQ(frame->bsSkinEditSpectro->text(), "");
    EXPECT_FALSE(frame->Pages->isEnabled());
    EXPECT_FALSE(menuConcentration);
    EXPECT_FALSE(menuSpectrographie);
    // With no instrument the panel shows the spectrum page.
    EXPECT_EQ(frame->Pages->currentWidget(), frame->TS_Spectre);
    EXPECT_TRUE(frame->BoutonSipper->isHidden());
    // Nothing is acquired.
    EXPECT_EQ(Acquiert(), "");
    // The common prefix covers the three kinds of run at once.
    EXPECT_TRUE(Appels("Acquerir").empty());
}

// The panel asks CalibrationFacultative again whenever a wavelength is edited.
TEST_F(SpectroTest, CompulsoryCalibrationDisablesAndTicksItsBox) {
    TSpectroEssai& s = banc.Ajouter("SP-1");
    // Wavelengths from 700 on require the calibration; this is set before the panel first asks.
    s.CalibrationObligatoireDes = 700;
    Construit();
    // 750 is not below 700, so the driver answers that calibration is not optional, and the user
    // can no longer untick the box.
    frame->bsSkinEditLo->setText("750");
    EXPECT_FALSE(frame->CaseCalibreLo->isEnabled());
    EXPECT_TRUE(frame->CaseCalibreLo->isChecked());
    // Becoming optional again: enabled and unticked.
    frame->bsSkinEditLo->setText("650");
    EXPECT_TRUE(frame->CaseCalibreLo->isEnabled());
    EXPECT_FALSE(frame->CaseCalibreLo->isChecked());
    // The concentration page's box follows its own edit.
    frame->bsSkinEditLoConcentration->setText("800");
    EXPECT_FALSE(frame->CaseCalibreLoConcentration->isEnabled());
    EXPECT_TRUE(frame->CaseCalibreLoConcentration->isChecked());
    // The kinetics box still follows its own field, which holds 650.
    EXPECT_TRUE(frame->CaseCalibreLo->isEnabled());
}

// Follows the choice between the previous baseline and a new one as the driver's answer changes.
TEST_F(SpectroTest, PreviousBaselineOfferedWhenTheDriverSaysItIsValid) {
    TSpectroEssai& s = banc.Ajouter("SP-1");
    Construit();
    // The driver starts by saying that no earlier baseline is valid, so computing it again is the
    // choice left.
    EXPECT_FALSE(frame->CaseLBPrecedante->isEnabled());
    EXPECT_TRUE(frame->CaseLBRecalcul->isChecked());
    s.LigneBaseValide = true;
    // The driver's new answer is noticed when a field changes, so the step is edited to trigger
    // the question. The text has to differ from the current one, hence 2 here and 3 below.
    frame->EditPas->setText("2");
    EXPECT_TRUE(frame->CaseLBPrecedante->isEnabled());
    EXPECT_TRUE(frame->CaseLBPrecedante->isChecked());
    s.LigneBaseValide = false;
    frame->EditPas->setText("3");
    // A choice that is no longer allowed must not stay ticked: the selection returns to the new
    // baseline.
    EXPECT_FALSE(frame->CaseLBPrecedante->isEnabled());
    EXPECT_TRUE(frame->CaseLBRecalcul->isChecked());
}

// Each refusal must come before the manager is asked to acquire anything.
TEST_F(SpectroTest, FieldErrorsAndMissingMeasuresStopTheRun) {
    banc.Ajouter("SP-1");
    Construit();
    frame->Pages->setCurrentWidget(frame->TS_Spectre);
    frame->EditDebut->setText("abc");
    EXPECT_EQ(Acquiert(), "Le champ \"Début\" n'est pas valide");
    // The message alone would not prove that the run stopped, so the journal is checked as well.
    EXPECT_TRUE(Appels("AcquerirSpectre").empty());
    frame->EditDebut->setText("400");
    frame->Pages->setCurrentWidget(frame->TS_Cinetique);
    frame->bsSkinEditLo->setText("");
    EXPECT_EQ(Acquiert(), "Le champ \"Longueur d'onde\" n'est pas valide");
    // Made valid again so that the missing measure is the one remaining reason to refuse.
    frame->bsSkinEditLo->setText("600");
    frame->CaseAbsorbance->setChecked(false);
    frame->CaseTransmission->setChecked(false);
    EXPECT_EQ(Acquiert(), "Aucune mesure (absorbance ou transmission) n'a été choisie");
    EXPECT_TRUE(Appels("AcquerirCinetique").empty());
}

// Three runs on one panel, one for each page, comparing what the manager and the driver receive.
// Corrections made by the manager have to reach both the acquisition and the fields.
TEST_F(SpectroTest, RunsReachTheManagerWithTheirArguments) {
    TSpectroEssai& s = banc.Ajouter("SP-1");
    s.PorteCuve = true;
    s.Positions = 4;
    Construit();
    frame->Pages->setCurrentWidget(frame->TS_Spectre);
    frame->EditDebut->setText("400");
    frame->EditFin->setText("700");
    frame->EditPas->setText("2");
    frame->CaseAjout->setChecked(true);
    // Id 2 is position 3, which is what the driver must receive below.
    frame->BoutonsReference->button(2)->setChecked(true);
    banc.Manager->DebutCorrige = 410;
    // The edits above may have reached the driver and the manager, so the journal is emptied just
    // before the run.
    banc.Journal->clear();
    ASSERT_EQ(Acquiert(), "");
    // The full sequence in order: measures chosen, display prepared, positions set, values
    // adjusted, spectrum acquired. The display is prepared with the typed 400 nm, 4e-07 in metres,
    // because the correction to 410 comes later; the acquisition then starts at 410. -1 stands for
    // true.
    EXPECT_EQ(*banc.Journal, (std::vector<std::string>{
                                 "Set_MesureAbsorbance(-1)", "Set_MesureTransmission(0)",
                                 "PreparerAffichage(0,-1,4e-07,7e-07,0,-1,{00000000-0000-0000-0000-000000000000})",
                                 "Set_PositionReference(3)", "Set_PositionEchantillon(2)", "AjusterSpectre(400,700,2)",
                                 "AcquerirSpectre(410,700,2,-1,0)"}));
    // The corrected start is written back.
    EXPECT_EQ(frame->EditDebut->text(), "410");
    // Kinetics: adjusted, then acquired with the calibration box and the wavelength.
    frame->Pages->setCurrentWidget(frame->TS_Cinetique);
    // Unticked, so the flag for adding to the existing curves reads 0 in the next calls.
    frame->CaseAjout->setChecked(false);
    // The typed duration is 60, which the manager will replace by 120.
    banc.Manager->DureeCorrigee = 120;
    banc.Journal->clear();
    ASSERT_EQ(Acquiert(), "");
    // The time axis still ends at 60, since the display is prepared before the adjustment.
    EXPECT_EQ(Appels("PreparerAffichage"), std::vector<std::string>{"PreparerAffichage(1,0,0,60,0,-1,{00000000-0000-0000-0000-000000000000})"});
    EXPECT_EQ(Appels("AjusterCinetique"), std::vector<std::string>{"AjusterCinetique(60,5)"});
    // In order: the corrected duration, the interval, no addition, the calibration box ticked, and
    // the wavelength.
    EXPECT_EQ(Appels("AcquerirCinetique"), std::vector<std::string>{"AcquerirCinetique(120,5,0,-1,600)"});
    // The corrected duration is written back to the field, as the start was for the spectrum.
    EXPECT_DOUBLE_EQ(frame->EditDureeTotal->Value(), 120);
    // The unit group reaches the manager; the concentration page opens the series, prepared first.
    frame->Pages->setCurrentWidget(frame->TS_Concentration);
    // A click is enough to have the display prepared again, without any run. The last such call is
    // the one compared, as changing the page may have logged others.
    frame->BoutonsConcentration->button(1)->click();
    EXPECT_EQ(Appels("PreparerAffichage").back(), "PreparerAffichage(2,0,0,1,0,0,{00000000-0000-0000-0000-000000000000})");
    EXPECT_FALSE(frame->GroupeEchantillon->isEnabled());
    banc.Journal->clear();
    // Set inside the second callback, it proves that the window was really opened and handled.
    bool vu = false;
    // Queued before the window opens, because its closing button asks for confirmation.
    reponses = {reponse::Oui};
    // The acquisition does not return while the window is open, so the checks and the closing
    // click are made from the second callback.
    ASSERT_TRUE(PendantFenetreModale<TFicheAcquisitionSpectroPasAPas>([&] { EXPECT_EQ(Acquiert(), ""); },
                                                                       [&](TFicheAcquisitionSpectroPasAPas& f) {
                                                                           vu = true;
                                                                           EXPECT_EQ(f.bsSkinLabelVolume->text().toStdString(),
                                                                                     "Concentration (en mol/L)");
                                                                           // Closing the window is what lets the acquisition
                                                                           // return.
                                                                           f.BoutonTerminer->click();
                                                                       }));
    EXPECT_TRUE(vu);
    // No line is in use for a series: its flag is 0 and its coefficients are 1 and 0. 600 is the
    // concentration page's wavelength.
    EXPECT_EQ(Appels("PreparerConcentration"), std::vector<std::string>{"PreparerConcentration(0,600,-1,0,0,1,0,0)"});
}

// The lock is applied when the panel is refreshed, not at the moment the window's state changes.
TEST_F(SpectroTest, DeducedConcentrationWindowLocksThePagesOnConcentration) {
    banc.Ajouter("SP-1");
    Construit();
    // Starts on another page, so that the move to the concentration page can be observed.
    frame->Pages->setCurrentWidget(frame->TS_Spectre);
    concentrationVisible = true;
    frame->GestionParametreAcquisition(false);
    EXPECT_FALSE(frame->Pages->isEnabled());
    EXPECT_EQ(frame->Pages->currentWidget(), frame->TS_Concentration);
    // Its closing unlocks them.
    concentrationVisible = false;
    frame->GestionParametreAcquisition(true);
    EXPECT_TRUE(frame->Pages->isEnabled());
    // Unlocking does not go back to the page shown before the window was opened.
    EXPECT_EQ(frame->Pages->currentWidget(), frame->TS_Concentration);
}

// Follows one window through its refusals in turn, then a second window that starts from the first
// one's result. Two drivers are needed: one on USB, one on a serial port that does not answer at
// first.
TEST_F(SpectroTest, SpectrophotometerChoice) {
    TSpectroEssai& usb = banc.Ajouter("SP-USB");
    TSpectroEssai& serie = banc.Ajouter("SP-RS");
    serie.Usb = false;
    serie.Repond = false;
    Construit(false);
    TFicheChoixAppareilSpec f(*gestion);
    ASSERT_EQ(f.ListeAppareil->count(), 2);
    EXPECT_EQ(f.ListeAppareil->item(0)->text().toStdString(), "Essai SP-USB");
    // Valider refuses by throwing; the message is returned, or an empty text when the choice is
    // accepted.
    auto valide = [&f]() -> std::string {
        try {
            f.Valider();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    };
    // Nothing is selected when no driver is current, so the instrument is the first thing asked
    // for.
    EXPECT_EQ(valide(), "Vous devez sélectionner un appareil");
    // A USB driver hides the ports.
    f.ListeAppareil->setCurrentRow(0);
    EXPECT_TRUE(f.FctUSB);
    EXPECT_TRUE(f.ListePort->isHidden());
    // A serial one asks for a port, then for its answer.
    f.ListeAppareil->setCurrentRow(1);
    EXPECT_FALSE(f.ListePort->isHidden());
    // The port is checked before the instrument is questioned.
    EXPECT_EQ(valide(), "Vous devez sélectionner un port de communication");
    // Rows count from 0 and ports from 1, so row 1 is port 2.
    f.ListePort->setCurrentRow(1);
    EXPECT_EQ(valide(), "L'appareil sélectionné n'a pas été trouvé sur ce port");
    // The port is given to the driver before it is asked whether it is present, so it stays set
    // even though the choice was refused.
    EXPECT_EQ(serie.Port, 2);
    serie.Repond = true;
    // The same selection is accepted as soon as the instrument answers, without choosing again.
    EXPECT_EQ(valide(), "");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(gestion->IndexChargement, 1);
    (void)usb;
    // "Pas d'appareil" leaves none.
    TFicheChoixAppareilSpec g(*gestion);
    // A new window opens on the driver and the port in use.
    EXPECT_EQ(g.ListeAppareil->currentRow(), 1);
    EXPECT_EQ(g.ListePort->currentItem()->text().toStdString(), "COM2");
    g.BoutonPasAppareil->click();
    // Both the rank and the current driver are cleared, so that neither can be used without the
    // other.
    EXPECT_EQ(gestion->IndexChargement, -1);
    EXPECT_EQ(gestion->AppareilSerie, nullptr);
}

// Follows the four settings from the driver to the fields when the window is shown, and back again
// through the buttons.
TEST_F(SpectroTest, SipperRangesAndValues) {
    TSpectroEssai& s = banc.Ajouter("SP-1");
    Construit();
    // Receives no argument: it finds the instrument in the context that Construit has filled.
    TFicheSipper f;
    const struct {
        QSpinBox* spin;
        int min, max, pas;
    } cas[] = {{f.EditAspiration, 100, 2000, 100},
               {f.EditVolumeMort, 100, 2000, 100},
               {f.EditDelai, 1, 6, 1},
               {f.EditRincage, 0, 5000, 100}};
    for (const auto& c : cas) {
        EXPECT_EQ(c.spin->minimum(), c.min) << c.spin->objectName().toStdString();
        EXPECT_EQ(c.spin->maximum(), c.max) << c.spin->objectName().toStdString();
        EXPECT_EQ(c.spin->singleStep(), c.pas) << c.spin->objectName().toStdString();
        // Until it is shown, each field rests at its minimum; the driver's values have not been
        // read yet.
        EXPECT_EQ(c.spin->value(), c.min) << c.spin->objectName().toStdString();
    }
    // Showing the window loads the driver's current settings, here the defaults of the double.
    f.show();
    EXPECT_EQ(f.EditAspiration->value(), 500);
    EXPECT_EQ(f.EditVolumeMort->value(), 300);
    EXPECT_EQ(f.EditDelai->value(), 3);
    EXPECT_EQ(f.EditRincage->value(), 1200);
    f.EditRincage->setValue(800);
    // Leaves just the button's own calls to compare.
    banc.Journal->clear();
    f.BoutonRincer->click();
    // The volume is sent before the rinse. In the other order the instrument would rinse with its
    // former 1200 and not the 800 just typed.
    EXPECT_EQ(*banc.Journal, (std::vector<std::string>{"Set_VolumeRincage(800)", "Rincer"}));
    EXPECT_TRUE(f.BoutonOK->isEnabled());
    f.EditAspiration->setValue(1000);
    f.EditDelai->setValue(6);
    banc.Journal->clear();
    // Accepting sends all four settings, including the dead volume of 300 that was not touched,
    // then closes the window.
    f.BoutonOK->click();
    EXPECT_EQ(*banc.Journal, (std::vector<std::string>{"Set_VolumeAspiration(1000)", "Set_VolumeMort(300)",
                                                      "Set_VolumeRincage(800)", "Set_DelaiMesure(6)"}));
    EXPECT_FALSE(f.isVisible());
    // The value has reached the instrument itself and not just the journal.
    EXPECT_EQ(s.Delai, 6);
}

// Drives the step-by-step window directly, without going through the panel's acquisition. Answers
// are queued before each click that asks a question.
TEST_F(SpectroTest, CalibrationSeriesPromptsWithTheUnitAndMeasuresTheTypedConcentration) {
    TSpectroEssai& s = banc.Ajouter("SP-1");
    Construit();
    // Unit button 1 is mol/L, the unit shown by the prompt below.
    frame->BoutonsConcentration->button(1)->setChecked(true);
    TFicheAcquisitionSpectroPasAPas f(*frame, banc.Manager.Get(), true);
    f.show();
    // No point has been taken, so there is none to redo.
    EXPECT_FALSE(f.BoutonRecommencer->isEnabled());
    // A measure needs a typed concentration first.
    EXPECT_FALSE(f.BoutonAcquerir->isEnabled());
    EXPECT_TRUE(f.GroupeEchantillon->isHidden());
    f.bsSkinEditVolume->setText("0.5");
    EXPECT_TRUE(f.BoutonAcquerir->isEnabled());
    EXPECT_EQ(f.Invite().toStdString(), "Changer de cuve : concentration 0.5 mol/L");
    // Cancel ends the step without a measure.
    reponses = {reponse::Annuler};
    f.BoutonAcquerir->click();
    EXPECT_TRUE(Appels("AcquerirConcentration").empty());
    reponses = {reponse::OK};
    // The typed concentration was kept after the cancellation, so the step can be repeated at
    // once.
    f.BoutonAcquerir->click();
    EXPECT_EQ(Appels("AcquerirConcentration"), std::vector<std::string>{"AcquerirConcentration(0.5)"});
    EXPECT_EQ(messages.back(), "Changer de cuve : concentration 0.5 mol/L");
    // The manager now counts one point and answers that it can be taken back.
    EXPECT_TRUE(f.BoutonRecommencer->isEnabled());
    EXPECT_TRUE(f.bsSkinEditVolume->isEnabled());
    f.BoutonRecommencer->click();
    // The manager hands back 0.126, shown with two decimals as 0.13. The comma is replaced so that
    // the check holds for either decimal separator.
    EXPECT_EQ(f.bsSkinEditVolume->text().replace(',', '.').toStdString(), "0.13");
    // The count has returned to 0 with the only point removed.
    EXPECT_FALSE(f.BoutonRecommencer->isEnabled());
    // "Non" to the closing question keeps the series going.
    reponses = {reponse::Non};
    f.BoutonTerminer->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(messages.back(), "Voulez vous vraiment terminer l'acquisiton ?");
    reponses = {reponse::Oui};
    f.BoutonTerminer->click();
    EXPECT_FALSE(f.isVisible());
    // With a cell holder, the prompt names the sample's position, chosen on the instrument.
    s.PorteCuve = true;
    s.Positions = 3;
    // The panel has to take in the new capabilities before the second window is built on it.
    frame->GestionParametreAcquisition(false);
    TFicheAcquisitionSpectroPasAPas g(*frame, banc.Manager.Get(), false);
    banc.Journal->clear();
    g.show();
    ASSERT_FALSE(g.GroupeEchantillon->isHidden());
    // Showing the window selects the sample's current position, 2 by default, and moves the holder
    // there.
    EXPECT_EQ(*banc.Journal, (std::vector<std::string>{"Set_PositionEchantillon(2)", "AllerPosition(2)"}));
    // Id 2 is position 3, named "Cuve 3" by the driver, which the prompt must now use.
    g.BoutonsEchantillon->button(2)->click();
    g.bsSkinEditVolume->setText("1");
    EXPECT_EQ(g.Invite().toStdString(), "Changer cuve Cuve 3: concentration 1 mol/L");
    reponses = {reponse::Oui};
    g.done(QDialog::Accepted);
}

// Format of the line's equation, the same text that the program's report prints.
TEST(ConcentrationDeduite, EquationText) {
    // A negative intercept brings its own sign, so no plus is written before it.
    EXPECT_EQ(TFicheConcentrationDeduite::TexteEquation(0.25, -0.01), "0.25*x-0.01");
    // A zero intercept is still written, with a plus sign.
    EXPECT_EQ(TFicheConcentrationDeduite::TexteEquation(0.25, 0), "0.25*x+0");
    EXPECT_EQ(TFicheConcentrationDeduite::TexteEquation(-1.5, 2), "-1.5*x+2");
}

} // namespace
