// The Q7 sensor mode windows over smart sensors plugged into the simulated box behind the main window:
// each family's item-to-mode table with the mode the sensor then holds, the question suppressed once
// after a change, the current mode chosen again, the force sensor's gauge, the calibration switch of
// the colorimeter, the pH or dissolved CO2 question, and the window closing by itself when its sensor
// leaves.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/fichechoixcptq7.h"
#include "core/program/typefonction.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

// Drives the sensor mode windows against a simulated box and checks what reaches the sensor. A
// test plugs a sensor into the slot, starts a choice that blocks in a modal window, and answers
// that window from a timer. It then compares the mode read back from the simulated sensor, the
// value returned by the choice and the flags left for the next detection. Those flags and the
// calibration states are global, so they are reset before each test and, where a loop reuses a
// family, between its cases.
constexpr int32_t kSlot = 1;
// Input 5. The choices and the calibration flags take the input, while ChoixModeFait, the
// simulated box and the ModeKRZ calls take the slot; mixing the two reads another entry.
constexpr int32_t kEntree = 4 + kSlot;

// Shared fixture: plugs simulated sensors, reads back their mode and answers the modal windows
// that a choice opens.
class ChoixModeCapteurQ7 : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        // A fatal failure in the base only leaves the base's own SetUp, so it has to be tested
        // here before the box is used.
        if (HasFatalFailure()) return;
        if (Boitier(BS_Etat, nullptr) != 1) GTEST_SKIP() << "pas de boîtier simulé";
        // These globals outlive a test; a flag left set would suppress the question the next test
        // waits for.
        ChoixModeFait = {};
        ModeEtalonnageVIRELMO = {};
        ModeEtalonnageBOLRIN = {};
        EtatReglageCO2 = 0;
        ValeurJauge = 5.0;
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there may be no control to
        // unplug from. The slot is emptied before the base takes its part down.
        if (controle) Brancher(CS_Aucun);
        // The hook set by the pH or CO2 test captures a local list by reference and must not
        // outlive it.
        TFicheChoix_pH_CO2::RenommeEntreeEtalonnagePH = nullptr;
        ChoixModeFait = {};
        PanneauFenetre::TearDown();
    }
    int32_t Boitier(int32_t action, void* contexte) { return controle->Carte().Detection().BoitierSimule(action, contexte); }
    // Plugs a sensor into the slot and lets the card identify it; its identifier.
    int32_t Brancher(int32_t genre, int32_t mode = -1) {
        // The mode of -1 leaves the sensor on the one its kind starts with: a plain PAVRI shows
        // item 0, which is mode 2, and CS_Conductivite starts on mode 1.
        TDemandeCapteurSimule d{kSlot, genre, 0.0, mode};
        EXPECT_EQ(Boitier(BS_Capteur, &d), 1);
        outilscarte::IDFCapteur(0);
        return outilscarte::IDFCapteur(kEntree);
    }
    // Asks the simulated sensor itself, so a test sees the mode that arrived and not the one the
    // window believes it sent. An empty slot gives -2.
    int32_t ModeSimule() {
        TDemandeCapteurSimule d{kSlot, CS_Aucun, 0.0};
        return Boitier(BS_ModeCapteur, &d);
    }

    // Runs a choice; each modal window it opens is handed to the action of its object name (then
    // closed if still open). The object names seen, in order.
    std::vector<std::string> Pendant(const std::function<void()>& choix,
                                     const std::map<std::string, std::function<void(QDialog&)>>& actions) {
        // The choice blocks in the window's own event loop, where the timer keeps ticking; that is
        // what lets the test act on a window before the choice returns.
        std::vector<std::string> vues;
        QTimer t;
        t.setInterval(10);
        QObject::connect(&t, &QTimer::timeout, [&] {
            // Windows live on the stack: one may take the address of the last one, not its mark.
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A window being closed may still be the active one for a tick, and one already
            // handled may still be open; neither is counted again.
            if (!d || d->property("vu").toBool() || !d->isVisible()) return;
            // The mark is set before the action, which may itself run events. As a property it
            // disappears with the window, unlike a remembered address.
            d->setProperty("vu", true);
            const std::string nom = d->objectName().toStdString();
            vues.push_back(nom);
            // A window without an action is still recorded, then rejected, so an unexpected one
            // shows up in the list instead of hanging the test.
            if (auto it = actions.find(nom); it != actions.end()) it->second(*d);
            // Only when the action left it open; after a click on OK the window is no longer the
            // active one.
            if (QApplication::activeModalWidget() == d) d->reject();
        });
        t.start();
        choix();
        t.stop();
        return vues;
    }
    // The item chosen in the mode window, then OK; the item shown at opening and the caption kept.
    std::function<void(QDialog&)> ChoisitItem(int item, int* montre = nullptr, std::string* titre = nullptr) {
        // The pointers are copied, not what they point to, so the caller's variables must live
        // until the window has been answered.
        return [=](QDialog& d) {
            // The cast is unchecked: use this action only under the name FicheChoixCptQ7.
            auto& f = static_cast<TFicheChoixCptQ7&>(d);
            // Read before the item is changed, as this is the item the window chose from the
            // sensor's mode.
            if (montre) *montre = f.ItemIndex();
            if (titre) *titre = f.windowTitle().toStdString() + " | " + f.fRadioGroup->objectName().toStdString();
            // A negative item keeps the selection found at opening, including none at all.
            if (item >= 0) f.SetItemIndex(item);
            f.bsSkinButton1->click();
        };
    }
};

TEST_F(ChoixModeCapteurQ7, ChaqueFamilleEnvoieLeModeDeLItem) {
    // One family per case: the mode the sensor is plugged with, the item the window must open on,
    // the item then chosen and the mode that must arrive. A NOSK plugged in mode 2 opens on item
    // 1, and choosing item 0 sends mode 0.
    struct Cas {
        const char* nom;
        int32_t genre;
        int32_t modeBranche;
        std::function<bool()> choix;
        TChoixModeQ7 famille;
        int itemMontre;
        int item;
        int32_t modeEnvoye;
        const char* titre;
    };
    const Cas cas[] = {
        {"GRUMAX", CS_GRUMAX, -1, [] { return TFicheChoixCptQ7::ChoixGRUMAX(kEntree); }, CMQ_GRUMAX, 0, 1, 1,
         "GRUMAX-Q7 | bsSkinRadioGroupGRUMAX"},
        {"KRZ", CS_Conductance, -1, [] { return TFicheChoixCptQ7::ChoixKRZ(kEntree); }, CMQ_KRZ, 0, 1, 1,
         "KRZ-Q7 | RadioGroupKRZ"},
        {"FROV", CS_FROV, -1, [] { return TFicheChoixCptQ7::ChoixFrov(kEntree); }, CMQ_Frov, 0, 1, 1,
         "FROV-Q7 | RadioGroupFrov"},
        {"VIRELMO sans bascule", CS_VIRELMO, -1, [] { return TFicheChoixCptQ7::ChoixVIRELMO(kEntree, false); },
         CMQ_VIRELMO, 0, 1, 1, "VIRELMO-Q7 | bsSkinRadioGroupVIRELMOQ7"},
        {"DUMI", CS_DUMI, -1, [] { return TFicheChoixCptQ7::ChoixDUMI(kEntree); }, CMQ_DUMI, 0, 1, 1,
         "Dumi-Q7 | RadioGroupDUMI"},
        {"NOSK ± 0.5 A", CS_NOSK, -1, [] { return TFicheChoixCptQ7::ChoixNOSK05_5(kEntree); }, CMQ_NOSK05_5, 0, 1, 2,
         "NOSK 0.5/5 A | RadioGroupNOSK05_5"},
        {"NOSK depuis 2", CS_NOSK, 2, [] { return TFicheChoixCptQ7::ChoixNOSK05_5(kEntree); }, CMQ_NOSK05_5, 1, 0, 0,
         "NOSK 0.5/5 A | RadioGroupNOSK05_5"},
        {"HAVRIM EPHY", CS_HAVRIM, -1, [] { return TFicheChoixCptQ7::ChoixECG(kEntree); }, CMQ_ECG, 0, 1, 3,
         "HAVRIM-Q7 | RadioGroupECG"},
        {"KIVO rédox", CS_KIVO, -1, [] { return TFicheChoixCptQ7::ChoixKIVO(kEntree); }, CMQ_KIVO, 0, 1, 1,
         "KIVO-Q7 | RadioGroupKIVO"},
        {"BOLRIN sans bascule", CS_BOLRIN, -1, [] { return TFicheChoixCptQ7::ChoixBolrin(kEntree, false); },
         CMQ_BOLRIN, 0, 1, 2, "Bolrin-Q7 | RadioGroupBOLRIN"},
        {"PAVRI O2", CS_PAVRI, -1, [] { return TFicheChoixCptQ7::ChoixPavri(kEntree); }, CMQ_Pavri, 0, 1, 4,
         "Pavri-Q7 | RadioGroupPavri"},
        {"PAVRI O2 dissous", CS_PAVRI, 4, [] { return TFicheChoixCptQ7::ChoixPavri(kEntree); }, CMQ_Pavri, 1, 0, 2,
         "Pavri-Q7 | RadioGroupPavri"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Emptying the slot first makes each case a fresh insertion, even when the kind is the
        // same as before, as with the two NOSK.
        Brancher(CS_Aucun);
        Brancher(c.genre, c.modeBranche);
        // Starts at -2 because -1 is a real answer, meaning that no item is selected.
        int montre = -2;
        std::string titre;
        bool change = false;
        const auto vues = Pendant([&] { change = c.choix(); }, {{"FicheChoixCptQ7", ChoisitItem(c.item, &montre, &titre)}});
        EXPECT_EQ(vues, std::vector<std::string>{"FicheChoixCptQ7"});
        EXPECT_EQ(titre, c.titre);
        EXPECT_EQ(montre, c.itemMontre);
        EXPECT_EQ(ModeSimule(), c.modeEnvoye);
        EXPECT_TRUE(change);
        // The change leaves this mark, which the next call uses up.
        EXPECT_TRUE(ChoixModeFait[c.famille][kSlot]);
        // The detection after the re-enumeration asks nothing, once.
        bool encore = true;
        // An empty action map still records windows, so an empty list proves that none opened.
        EXPECT_TRUE(Pendant([&] { encore = c.choix(); }, {}).empty());
        EXPECT_FALSE(encore);
        EXPECT_FALSE(ChoixModeFait[c.famille][kSlot]);
    }
    // The conductimeter's input is told it works in conductimeter mode.
    WordBool krz = WB_FALSE;
    // Read after the other families have gone through the same slot: the mark set by the KRZ case
    // is still there.
    OleCheck(outilscarte::Acquisition()->Get_ModeKRZ(kSlot, &krz));
    EXPECT_NE(krz, WB_FALSE);
}

TEST_F(ChoixModeCapteurQ7, LeModeActuelOuAucunItemNeChangeRien) {
    // The mode the sensor has, then a mode of none of the window's items (kept on OK).
    struct Cas {
        const char* nom;
        int32_t modeBranche;
        int item;
    };
    // Mode 3 belongs to neither DUMI item, so the window opens with nothing selected; OK then
    // leaves the sensor on mode 3.
    for (const Cas& c : {Cas{"mode actuel", 1, 1}, Cas{"mode hors de la fenêtre", 3, -1}}) {
        SCOPED_TRACE(c.nom);
        Brancher(CS_Aucun);
        Brancher(CS_DUMI, c.modeBranche);
        int montre = -2;
        // Starts true, so that the false expected below has to come from the choice.
        bool change = true;
        EXPECT_EQ(Pendant([&] { change = TFicheChoixCptQ7::ChoixDUMI(kEntree); },
                          {{"FicheChoixCptQ7", ChoisitItem(c.item, &montre)}})
                      .size(),
                  1u);
        EXPECT_EQ(montre, c.item);
        EXPECT_FALSE(change);
        EXPECT_EQ(ModeSimule(), c.modeBranche);
        // Nothing was sent, so there is no repeated detection to silence.
        EXPECT_FALSE(ChoixModeFait[CMQ_DUMI][kSlot]);
        // Asked again next time.
        EXPECT_EQ(Pendant([&] { TFicheChoixCptQ7::ChoixDUMI(kEntree); }, {{"FicheChoixCptQ7", ChoisitItem(-1)}}).size(), 1u);
    }
}

// The conductimeter's window opens on the mode the sensor holds, whichever way it was plugged; each
// item sends its mode and the input is always told it works in conductimeter mode.
TEST_F(ChoixModeCapteurQ7, ConductimetreMontreSonModeActuel) {
    // The identifier depends on the mode held and not on the kind plugged: CS_Conductance in mode
    // 1 and CS_Conductivite both answer 1057.
    struct Cas {
        const char* nom;
        int32_t genre;
        int32_t modeBranche;
        int32_t identifiant;
        int itemMontre;
        int item;
        bool change;
    };
    const Cas cas[] = {
        {"conductance, garde", CS_Conductance, -1, 801, 0, 0, false},
        {"conductance, passe en conductivité", CS_Conductance, 0, 801, 0, 1, true},
        {"branché en conductivité, garde", CS_Conductance, 1, 1057, 1, 1, false},
        {"conductivité, passe en conductance", CS_Conductivite, -1, 1057, 1, 0, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The cases that change the mode leave their mark set, which would suppress the window of
        // the next case.
        ChoixModeFait = {};
        Brancher(CS_Aucun);
        // Cleared on purpose: the choice must set it again even in the cases where the mode stays
        // the same.
        OleCheck(outilscarte::Acquisition()->Set_ModeKRZ(kSlot, WB_FALSE));
        EXPECT_EQ(Brancher(c.genre, c.modeBranche), c.identifiant);
        int montre = -2;
        // Starts at the opposite of what is expected, so a choice that never ran fails the check.
        bool change = !c.change;
        Pendant([&] { change = TFicheChoixCptQ7::ChoixKRZ(kEntree); },
                {{"FicheChoixCptQ7", ChoisitItem(c.item, &montre)}});
        EXPECT_EQ(montre, c.itemMontre);
        EXPECT_EQ(ModeSimule(), TFicheChoixCptQ7::ModeDeLItem(CMQ_KRZ, c.item));
        EXPECT_EQ(change, c.change);
        WordBool krz = WB_FALSE;
        OleCheck(outilscarte::Acquisition()->Get_ModeKRZ(kSlot, &krz));
        EXPECT_NE(krz, WB_FALSE);
    }
}

TEST_F(ChoixModeCapteurQ7, JaugeDuCapteurDeForce) {
    // The gauge value decides the mode: 10 gives mode 0 and 5 gives mode 1. Each case is plugged
    // in the other mode, so that the choice has something to change.
    struct Cas {
        double jauge;
        int32_t modeBranche;
        int32_t mode;
    };
    for (const Cas& c : {Cas{10.0, 1, 0}, Cas{5.0, 0, 1}}) {
        SCOPED_TRACE(c.jauge);
        // The previous case changed the mode: its question is not skipped here.
        ChoixModeFait = {};
        Brancher(CS_Aucun);
        Brancher(CS_MOLK, c.modeBranche);
        double montre = 0;
        bool change = false;
        Pendant([&] { change = TFicheChoixCptQ7::ChoixMOLK(kEntree); },
                {{"FicheChoixCptQ7", [&](QDialog& d) {
                      auto& f = static_cast<TFicheChoixCptQ7&>(d);
                      // For this family the group shown is a panel with a number field, not a list
                      // of items, so the gauge is set through the field.
                      EXPECT_EQ(f.fRadioGroup->objectName(), "PanelMOLK");
                      montre = f.NumericEditValeurJauge->value();
                      f.NumericEditValeurJauge->setValue(c.jauge);
                      f.bsSkinButton1->click();
                  }}});
        // The field opens on the gauge of the mode plugged: 5 for mode 1, then 10 for mode 0.
        EXPECT_EQ(montre, c.jauge == 10.0 ? 5.0 : 10.0);
        EXPECT_EQ(ValeurJauge, c.jauge);
        EXPECT_EQ(ModeSimule(), c.mode);
        EXPECT_TRUE(change);
    }
}

TEST_F(ChoixModeCapteurQ7, BasculePourEtalonnage) {
    // With its argument true, each choice must bring the sensor to mode 0 and note in the family's
    // array, by input, that it was switched for calibration.
    struct Cas {
        const char* nom;
        int32_t genre;
        std::function<bool(bool)> choix;
        TChoixModeQ7 famille;
        std::array<bool, 8>* restauration;
        const char* message;
    };
    const Cas cas[] = {
        {"VIRELMO", CS_VIRELMO, [](bool b) { return TFicheChoixCptQ7::ChoixVIRELMO(kEntree, b); }, CMQ_VIRELMO,
         &ModeEtalonnageVIRELMO, "Le VIRELMO-Q7 va maintenant passer en mode Transmittance"},
        {"BOLRIN", CS_BOLRIN, [](bool b) { return TFicheChoixCptQ7::ChoixBolrin(kEntree, b); }, CMQ_BOLRIN,
         &ModeEtalonnageBOLRIN, "Le BOLRIN-Q7 va maintenant passer en mode Ethanol Dissous"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Brancher(CS_Aucun);
        // Both start on the mode of their item 1, away from mode 0, so the switch is visible in
        // the mode read back.
        Brancher(c.genre, c.genre == CS_VIRELMO ? 1 : 2);
        Vus.clear();
        bool change = true;
        // Should the mode window open, item 1 is the mode already held, so the move to mode 0
        // cannot come from the item.
        Pendant([&] { change = c.choix(true); }, {{"FicheChoixCptQ7", ChoisitItem(1)}});
        // False although the sensor did change mode: the switch is reported by the array and by
        // the message, not by the result.
        EXPECT_FALSE(change);
        EXPECT_EQ(ModeSimule(), 0);
        EXPECT_TRUE((*c.restauration)[kEntree]);
        EXPECT_TRUE(ChoixModeFait[c.famille][kSlot]);
        ASSERT_EQ(Vus.size(), 1u);
        EXPECT_NE(Vus[0].find(c.message), std::string::npos) << Vus[0];
        (*c.restauration)[kEntree] = false;
        // Both cases are left as if no switch had taken place, so the next one starts without
        // marks.
        ChoixModeFait = {};
    }
}

TEST_F(ChoixModeCapteurQ7, CapteurRetireFermeLaFenetreSansEnvoyerDeMode) {
    // Unplugged, or replaced by another sensor: the next tick closes the window.
    for (int32_t remplacant : {CS_Aucun, CS_Conductance}) {
        SCOPED_TRACE(remplacant);
        Brancher(CS_Aucun);
        Brancher(CS_DUMI);
        ChoixModeFait[CMQ_DUMI][kSlot] = false;
        bool change = false;
        bool fermee = false;
        Pendant([&] { change = TFicheChoixCptQ7::ChoixDUMI(kEntree); },
                {{"FicheChoixCptQ7", [&](QDialog& d) {
                      auto& f = static_cast<TFicheChoixCptQ7&>(d);
                      // Item 1 is selected but not confirmed: if closing sent it, the
                      // conductimeter would end in mode 1 instead of 0.
                      f.SetItemIndex(1);
                      // The tick is called by hand; with the sensor still in place it must leave
                      // the window open.
                      f.TimerFermetureAutoTimer();
                      EXPECT_TRUE(f.isVisible());
                      TDemandeCapteurSimule r{kSlot, remplacant, 0.0};
                      // Plugged without the identification that Brancher asks for, so the tick has
                      // to notice the change by itself.
                      Boitier(BS_Capteur, &r);
                      f.TimerFermetureAutoTimer();
                      fermee = !f.isVisible();
                      EXPECT_TRUE(f.fDeplug);
                  }}});
        EXPECT_TRUE(fermee);
        // True although no mode was sent: here the result does not mean that the sensor accepted a
        // mode.
        EXPECT_TRUE(change);
        // No mark either, so the next DUMI plugged into this slot is asked about.
        EXPECT_FALSE(ChoixModeFait[CMQ_DUMI][kSlot]);
        // The conductimeter that took the slot kept its own mode.
        EXPECT_EQ(ModeSimule(), remplacant == CS_Aucun ? -2 : 0);
    }
}

TEST_F(ChoixModeCapteurQ7, QuestionPhOuCO2SeulementAvecLaCle) {
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(Brancher(CS_KIVO), 820);
    std::vector<std::string> renommees;
    // Records each renaming as the input followed by its new name, in order.
    TFicheChoix_pH_CO2::RenommeEntreeEtalonnagePH = [&](int32_t e, const std::string& t) {
        renommees.push_back(std::to_string(e) + " " + t);
    };

    // Without the key: only the pH / redox window.
    r->SetValue(Fct_Conversion_pH_CO2, false);
    // Item 0 is the mode already held, so no mark is left and the following call asks again.
    auto vues = Pendant([] { TFicheChoixCptQ7::ChoixKIVO(kEntree); }, {{"FicheChoixCptQ7", ChoisitItem(0)}});
    EXPECT_EQ(vues, std::vector<std::string>{"FicheChoixCptQ7"});
    EXPECT_EQ(EtatReglageCO2, 0);

    // With it, pH kept: the question answers 2, then the pH / redox window.
    r->SetValue(Fct_Conversion_pH_CO2, true);
    vues = Pendant([] { TFicheChoixCptQ7::ChoixKIVO(kEntree); },
                   {{"FicheChoix_pH_CO2", [](QDialog& d) { d.findChild<QPushButton*>("bsSkinButton3")->click(); }},
                    {"FicheChoixCptQ7", ChoisitItem(0)}});
    EXPECT_EQ(vues, (std::vector<std::string>{"FicheChoix_pH_CO2", "FicheChoixCptQ7"}));
    EXPECT_EQ(EtatReglageCO2, 0);
    // The input is named even when pH is kept; the earlier call without the key added nothing to
    // the list.
    EXPECT_EQ(renommees, std::vector<std::string>{"5 Capteur de pH"});

    // Dissolved CO2 with the zero adjustment: mode 1 at once, no pH / redox window.
    bool change = false;
    vues = Pendant([&] { change = TFicheChoixCptQ7::ChoixKIVO(kEntree); },
                   {{"FicheChoix_pH_CO2",
                     [](QDialog& d) {
                         // Selects the zero adjustment, which the second window then offers.
                         d.findChild<QRadioButton*>("bsSkinRadioGroup1_1")->setChecked(true);
                         d.findChild<QPushButton*>("bsSkinButton3")->click();
                     }},
                    {"FicheChoixCptQ7", [](QDialog& d) {
                         auto& f = static_cast<TFicheChoixCptQ7&>(d);
                         // The same window class and object name serve for the zero adjustment;
                         // only the caption tells it from the pH and redox window.
                         EXPECT_EQ(f.windowTitle(), "Suivi CO2 dissous");
                         EXPECT_EQ(f.ItemIndex(), 0);
                         f.bsSkinButton1->click();
                     }}});
    EXPECT_EQ(vues, (std::vector<std::string>{"FicheChoix_pH_CO2", "FicheChoixCptQ7"}));
    EXPECT_EQ(EtatReglageCO2, 1);
    EXPECT_TRUE(change);
    EXPECT_EQ(ModeSimule(), 1);
    ASSERT_EQ(renommees.size(), 2u);
    EXPECT_EQ(renommees[1], "5 CO2 dissous");
    WordBool co2 = WB_FALSE;
    OleCheck(outilscarte::Manager()->Get_ModeCO2(1, &co2));
    EXPECT_NE(co2, WB_FALSE);
    // These two settings are not among those the fixture resets, so the test puts them back
    // itself.
    OleCheck(outilscarte::Manager()->Set_ModeCO2(1, WB_FALSE));
    r->SetValue(Fct_Conversion_pH_CO2, false);
}

TEST_F(ChoixModeCapteurQ7, ReglageCO2SansReglage) {
    // Both start at values the choice must replace: item 0 is proposed, and item 1 answers false,
    // for no zero adjustment.
    int items = -1;
    bool zero = true;
    Pendant([&] { zero = TFicheChoixCptQ7::ChoixReglageCO2(0); }, {{"FicheChoixCptQ7", [&](QDialog& d) {
                                                                        auto& f = static_cast<TFicheChoixCptQ7&>(d);
                                                                        items = f.ItemIndex();
                                                                        f.SetItemIndex(1);
                                                                        f.bsSkinButton1->click();
                                                                    }}});
    EXPECT_EQ(items, 0);
    EXPECT_FALSE(zero);
}

TEST_F(ChoixModeCapteurQ7, TableDesItemsEtDesModes) {
    // Items to modes and back for the families whose numbers differ.
    EXPECT_EQ(TFicheChoixCptQ7::ModeDeLItem(CMQ_NOSK05_5, 1), 2);
    // Mode 1 exists for neither NOSK item, and an unknown mode must give -1 rather than the
    // nearest item.
    EXPECT_EQ(TFicheChoixCptQ7::ItemDuMode(CMQ_NOSK05_5, 1), -1);
    EXPECT_EQ(TFicheChoixCptQ7::ModeDeLItem(CMQ_ECG, 1), 3);
    EXPECT_EQ(TFicheChoixCptQ7::ItemDuMode(CMQ_ECG, 3), 1);
    EXPECT_EQ(TFicheChoixCptQ7::ItemDuMode(CMQ_BOLRIN, 2), 1);
    EXPECT_EQ(TFicheChoixCptQ7::ModeDeLItem(CMQ_Pavri, 0), 2);
    EXPECT_EQ(TFicheChoixCptQ7::ItemDuMode(CMQ_Pavri, 0), -1);
    // No selection gives no mode, which is what lets OK keep a mode the window does not offer.
    EXPECT_EQ(TFicheChoixCptQ7::ModeDeLItem(CMQ_DUMI, -1), -1);
    // Every family with items, both ways: item k sends modes[k]; a mode of none of its items shows none.
    struct Famille {
        TChoixModeQ7 famille;
        std::array<int, 2> modes;
    };
    // The items differ from the modes in four families; for Pavri {2, 4}, item 0 sends 2 and item
    // 1 sends 4.
    const Famille familles[] = {{CMQ_GRUMAX, {0, 1}},   {CMQ_KRZ, {0, 1}},  {CMQ_Frov, {0, 1}}, {CMQ_VIRELMO, {0, 1}},
                                {CMQ_DUMI, {0, 1}},     {CMQ_NOSK05_5, {0, 2}}, {CMQ_ECG, {0, 3}}, {CMQ_KIVO, {0, 1}},
                                {CMQ_BOLRIN, {0, 2}},   {CMQ_Pavri, {2, 4}}};
    for (const Famille& f : familles) {
        SCOPED_TRACE(f.famille);
        for (int item = 0; item < 2; ++item) {
            EXPECT_EQ(TFicheChoixCptQ7::ModeDeLItem(f.famille, item), f.modes[static_cast<size_t>(item)]);
            EXPECT_EQ(TFicheChoixCptQ7::ItemDuMode(f.famille, f.modes[static_cast<size_t>(item)]), item);
        }
        // Each family here has two items, so index 2 is the first one out of range.
        EXPECT_EQ(TFicheChoixCptQ7::ModeDeLItem(f.famille, 2), -1);
        // Goes up to 4, the highest mode in the table; for Pavri, modes 0, 1 and 3 must all give
        // -1.
        for (int mode = 0; mode < 5; ++mode) {
            if (mode != f.modes[0] && mode != f.modes[1]) {
                EXPECT_EQ(TFicheChoixCptQ7::ItemDuMode(f.famille, mode), -1) << mode;
            }
        }
    }
    // Inputs without a smart sensor slot ask nothing.
    EXPECT_EQ(EmplacementCapteurQ7(2), -1);
    // Input 2 has no slot, so the choice returns without opening a window.
    EXPECT_TRUE(Pendant([] { TFicheChoixCptQ7::ChoixDUMI(2); }, {}).empty());
}

} // namespace
