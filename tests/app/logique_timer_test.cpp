// The logic lines and timer/counter windows over the main window, on the acquisition tests' card
// loaded as the RX4 kind with logic ports and a timer: port B's directions and values both ways, port C
// in expert mode only, the poll that writes nothing back, "Clear", no card or no logic port (disabled,
// never called), the timer's settings and results, and the timer menu offered only for a card with
// a timer in expert mode.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/fichelogique.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

class LogiqueTimer : public PanneauFenetre {
protected:
    void Carte(int32_t logiques, int32_t blocs, int32_t timers) {
        // Loaded once: a second load would drop the card our pointer holds.
        if (!fRX4) ChargeRX4();
        ASSERT_TRUE(Factice);
        OleCheck(Factice->RegleRessources(logiques, blocs, timers));
    }
    std::vector<std::string> Journal() {
        std::vector<std::string> j;
        OleCheck(Factice->Journal(&j));
        OleCheck(Factice->VideJournal());
        return j;
    }
    // The journal lines of the logic ports and timer only.
    std::vector<std::string> Appels() {
        std::vector<std::string> r;
        for (const std::string& l : Journal())
            if (l.rfind("L", 0) == 0 || l.rfind("T0.", 0) == 0) r.push_back(l);
        return r;
    }
    static std::vector<int> Cochees(const std::array<QCheckBox*, 8>& cases) {
        std::vector<int> r;
        for (int i = 0; i < 8; ++i)
            if (cases[static_cast<size_t>(i)]->isChecked()) r.push_back(i);
        return r;
    }
    TFicheLogique* Logique() {
        auto* w = dynamic_cast<TFicheLogique*>(GestionFiche().FicheParIndex(23));
        if (w) w->show();
        return w;
    }
    void TearDown() override {
        TFicheMainBase::ModeExpert = false;
        // The registry's windows go with the test (one of them holds a card of the test's own).
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
};

TEST_F(LogiqueTimer, PortBDirectionsEtValeurs) {
    Carte(2, 2, 0);
    TFicheLogique* w = Logique();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GroupBoxPortB->isEnabled());
    EXPECT_TRUE(w->GroupBoxPortC->isHidden());
    Journal();
    // Directions: each half its own block; value boxes usable only on an output half.
    w->CaseSensPortBBit03->click();
    EXPECT_EQ(Appels(), (std::vector<std::string>{"L0.Set_Direction(1)", "L1.Set_Direction(0)", "L0.Set_Valeur(0)",
                                                  "L1.Set_Valeur(0)"}));
    EXPECT_TRUE(w->CasePortBBit[0]->isEnabled());
    EXPECT_FALSE(w->CasePortBBit[4]->isEnabled());
    EXPECT_FALSE(w->CasePortBBit03Entree->isChecked());
    w->CaseSensPortBBit47->click();
    Journal();
    // Boxes to block values.
    struct Cas {
        std::vector<int> cases;
        int32_t bloc0, bloc1;
    };
    const Cas cas[] = {{{0, 2}, 5, 0}, {{0, 2, 7}, 5, 8}, {{1, 3, 4, 5, 6}, 10, 7}, {{}, 0, 0}};
    for (const Cas& k : cas) {
        for (int i = 0; i < 8; ++i)
            w->CasePortBBit[static_cast<size_t>(i)]->setChecked(std::count(k.cases.begin(), k.cases.end(), i) > 0);
        Journal();
        w->CasePortBBit[0]->click();
        w->CasePortBBit[0]->click();
        const std::vector<std::string> j = Appels();
        ASSERT_EQ(j.size(), 4u);
        EXPECT_EQ(j[2], "L0.Set_Valeur(" + std::to_string(k.bloc0) + ")");
        EXPECT_EQ(j[3], "L1.Set_Valeur(" + std::to_string(k.bloc1) + ")");
    }
    // Block values to boxes, by the poll, which writes nothing back.
    const Cas lus[] = {{{5, 6}, 0, 6}, {{0, 1, 7}, 3, 8}, {{0, 1, 2, 3, 4, 5, 6, 7}, 15, 15}};
    for (const Cas& k : lus) {
        OleCheck(Factice->RegleValeurLogique(0, k.bloc0));
        OleCheck(Factice->RegleValeurLogique(1, k.bloc1));
        Journal();
        w->Timer1Timer();
        EXPECT_EQ(Cochees(w->CasePortBBit), k.cases);
        EXPECT_TRUE(Appels().empty());
    }
    // A new document: both halves back to input.
    w->Clear();
    EXPECT_TRUE(w->CasePortBBit03Entree->isChecked());
    EXPECT_TRUE(w->CasePortBBit47Entree->isChecked());
    EXPECT_FALSE(w->CasePortBBit[0]->isEnabled());
    w->close();
}

TEST_F(LogiqueTimer, PortCEnModeExpertSeulement) {
    struct Cas {
        int32_t logiques, blocs;
        bool expert, visible, appels;
    };
    const Cas cas[] = {
        {3, 3, true, true, true}, {3, 3, false, false, false}, {3, 2, true, true, false}, {2, 2, true, false, false}};
    for (const Cas& k : cas) {
        Carte(k.logiques, k.blocs, 0);
        TFicheMainBase::ModeExpert = k.expert;
        TFicheLogique* w = Logique();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(!w->GroupBoxPortC->isHidden(), k.visible) << k.logiques << k.blocs << k.expert;
        if (k.visible) {
            Journal();
            for (int b : {0, 7}) w->CaseSensPortCBit[static_cast<size_t>(b)]->click();
            EXPECT_TRUE(w->CasePortCBit[0]->isEnabled());
            EXPECT_FALSE(w->CasePortCBit[3]->isEnabled());
            w->CasePortCBit[7]->setChecked(true);
            w->CasePortCBit[0]->click();
            const std::vector<std::string> j = Appels();
            if (k.appels) {
                EXPECT_NE(std::find(j.begin(), j.end(), "L2.Set_DirectionBitABit(129)"), j.end());
                EXPECT_EQ(j.back(), "L2.Set_Valeur(129)");
            } else {
                EXPECT_TRUE(j.empty()) << j.front();
            }
            w->Clear();
            for (QCheckBox* c : w->CaseSensPortCBit) EXPECT_FALSE(c->isChecked());
        }
        w->close();
        GestionFiche().Init();
    }
}

TEST_F(LogiqueTimer, SansCarteOuSansPortLogique) {
    // The card without logic port, then no card at all.
    Carte(0, 0, 0);
    for (bool sansCarte : {false, true}) {
        TFicheLogique* w = Logique();
        ASSERT_NE(w, nullptr);
        if (sansCarte) {
            w->FournisseurCarte = [] { return ComPtr<ICarte>(); };
            w->Configure();
        }
        EXPECT_FALSE(w->GroupBoxPortB->isEnabled());
        EXPECT_FALSE(w->GroupBoxPortC->isEnabled());
        Journal();
        w->CaseSensPortBBit03->click();
        w->CasePortBBit[1]->click();
        w->ValiderSensPortB();
        w->ValiderDataPortBWrite();
        w->ValiderSensPortC();
        w->ValiderDataPortCWrite();
        w->Timer1Timer();
        w->Clear();
        EXPECT_TRUE(Appels().empty());
        w->close();
    }
}

TEST(ResultatTimer, FrequencesEtAntiRebond) {
    struct Cas {
        double brut;
        bool compteur, freq, montant, descendant;
        double temps, attendu;
    };
    const Cas cas[] = {
        {2000, true, true, true, true, 1, 1000},       // both edges counted over 1 s
        {2000, true, true, true, false, 1, 2000},      // rising edges only
        {2000, true, true, false, true, 0.5, 4000},    // falling edges over half a second
        {2000, true, false, true, true, 1, 2000},      // the count itself
        {0.002, false, true, true, false, 1, 250},     // rising to falling edge: half a period
        {0.002, false, true, true, true, 1, 500},      // rising to rising edge
        {0.002, false, false, true, false, 1, 0.002},  // seconds
        {0, false, true, false, false, 1, 0},          // nothing measured
    };
    for (const Cas& k : cas)
        EXPECT_DOUBLE_EQ(ResultatTimer(k.brut, k.compteur, k.freq, k.montant, k.descendant, k.temps), k.attendu)
            << k.brut << ' ' << k.compteur << k.freq << k.montant << k.descendant;
    const double delais[] = {0, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(DelaiAntiRebond(i), delais[i]) << i;
}

TEST_F(LogiqueTimer, TimerCompteurEtChronometre) {
    Carte(0, 0, 1);
    auto* w = dynamic_cast<TFicheTimer*>(GestionFiche().FicheParIndex(24));
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_EQ(w->bsSkinComboBoxHysteresis->count(), 9);
    EXPECT_TRUE(w->bsSkinComboBoxHysteresis->itemText(8).isEmpty());
    // Counter: both edges over 1 s, 2000 counted, as a frequency.
    w->bsSkinPageControlMode->setCurrentIndex(1);
    EXPECT_EQ(w->RadioGroupRising->title().toStdString(), i18n::_("Compte les fronts montants"));
    EXPECT_EQ(w->ItemsFalling[1]->text().toStdString(), i18n::_("Non"));
    w->ItemsFalling[0]->setChecked(true);
    w->bsSkinCheckRadioBoxFreq->setChecked(true);
    w->bsSkinComboBoxHysteresis->setCurrentIndex(8);
    Journal();
    w->BoutonStart->click();
    EXPECT_FALSE(w->BoutonStart->isEnabled());
    EXPECT_TRUE(w->BoutonStop->isEnabled());
    EXPECT_EQ(w->bsSkinStdLabelResultat->text().toStdString(), i18n::_("En Cours..."));
    EXPECT_EQ(Appels(), (std::vector<std::string>{"T0.Set_Mode(1)", "T0.Set_Hysteresis(0.000000)",
                                                  "T0.Set_FrontMontant(1)", "T0.Set_FrontDescendant(1)",
                                                  "T0.Set_TempsComptage(1.000000)", "T0.RAZ", "T0.Depart"}));
    w->TimerAttenteFinTimer();
    EXPECT_TRUE(w->BoutonStop->isEnabled()); // not ready yet
    OleCheck(Factice->RegleTimer(WB_TRUE, 2000));
    w->TimerAttenteFinTimer();
    EXPECT_EQ(w->bsSkinStdLabelResultat->text().toStdString(), FloatToStr(1000));
    EXPECT_TRUE(w->BoutonStart->isEnabled());
    EXPECT_FALSE(w->BoutonStop->isEnabled());

    // Chronometer from a rising to a falling edge: 0.002 s as a frequency.
    w->bsSkinPageControlMode->setCurrentIndex(0);
    EXPECT_EQ(w->ItemsRising[0]->text().toStdString(), i18n::_("front montant"));
    w->ItemsRising[0]->setChecked(true);
    w->ItemsFalling[1]->setChecked(true);
    w->bsSkinComboBoxHysteresis->setCurrentIndex(3);
    OleCheck(Factice->RegleTimer(WB_FALSE, 0));
    Journal();
    w->BoutonStart->click();
    const std::vector<std::string> j = Appels();
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ(j[0], "T0.Set_Mode(0)");
    EXPECT_EQ(j[1], "T0.Set_Hysteresis(" + std::to_string(1e-5) + ")");
    EXPECT_EQ(j[2], "T0.Set_FrontMontant(1)");
    EXPECT_EQ(j[3], "T0.Set_FrontDescendant(1)");
    OleCheck(Factice->RegleTimer(WB_TRUE, 0.002));
    w->TimerAttenteFinTimer();
    EXPECT_EQ(w->bsSkinStdLabelResultat->text().toStdString(), FloatToStr(250));
    // "Arrete" while waiting.
    w->BoutonStart->click();
    Journal();
    w->BoutonStop->click();
    EXPECT_EQ(Appels(), (std::vector<std::string>{"T0.Arret"}));
    EXPECT_EQ(w->bsSkinStdLabelResultat->text().toStdString(), "---");
    EXPECT_TRUE(w->BoutonStart->isEnabled());
    w->close();
}

TEST_F(LogiqueTimer, MenuTimerSeulementAvecTimerEtExpert) {
    QAction* timer = fiche->MenuPrincipal()->Action("timer1");
    ASSERT_NE(timer, nullptr);
    struct Cas {
        bool factice;
        int32_t timers;
        bool expert, visible;
    };
    // The simulated Q7 box has no timer: hidden even in expert mode.
    const Cas cas[] = {{false, 0, true, false}, {true, 1, false, false}, {true, 1, true, true}, {true, 0, true, false}};
    for (const Cas& k : cas) {
        if (k.factice) Carte(0, 0, k.timers);
        TFicheMainBase::ModeExpert = k.expert;
        fiche->RepercuteOptionSurPirox(false, false);
        EXPECT_EQ(timer->isVisible(), k.visible) << k.factice << k.timers << k.expert;
    }
}

} // namespace
