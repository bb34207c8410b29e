// The stepper-motor module edition: its settings (points and period by command and duration, typed
// sequences, channel words of the signal sets, the motor states in turn), the frame following the
// board's switches, and in the main window on the stub board the run's preparation and the document
// block read back.
#include "app/acquisition/framekordavi.h"
#include "core/base/langue/messages.h"
#include "app/acquisition/parametrekordavi.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/app/carte_factice_homr.h"
#include "tests/core/config_environnement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// FournirSequence turns typed text into one hexadecimal digit per motor state. Semicolons and line
// breaks both separate entries, surrounding spaces are ignored, and an entry that isn't an integer
// is dropped without stopping the rest: "x" vanishes from the third case, and "2.5" gives no
// state.
TEST(ParametreKORDAVI, SequencesTapees) {
    TParametreKORDAVI p;
    const struct {
        const char* texte;
        // Expected states, one hexadecimal digit each. A value above 15 keeps its low four bits:
        // in "5;10;17", 10 becomes A and 17 becomes 1, hence "5A1".
        const char* etats;
    } cas[] = {
        {"3;6;12;9", "36C9"},
        {"5;10;17", "5A1"},
        {"1\n2\r\nx\n\n  4 ;8", "1248"},
        {"", ""},
        {"a;b;2.5", ""},
    };
    for (const auto& c : cas) {
        p.Sequence = c.texte;
        EXPECT_EQ(p.FournirSequence(), c.etats) << c.texte;
    }
    p.Sequence = "5;10;17";
    p.CommandeMoteur = CM_Sequence;
    // With a typed sequence the number of steps recorded is its number of states, three here; in
    // automatic command it is the step count setting, 48 by default.
    EXPECT_EQ(p.NombreDePasAcquis(), 3);
    EXPECT_EQ(p.SequenceMoteur(), "5A1");
    p.CommandeMoteur = CM_Automatique;
    EXPECT_EQ(p.NombreDePasAcquis(), 48);
    const struct {
        TModeAutomatique mode;
        TSensRotation sens;
        // Each digit is a four-bit pattern. Two-phase has two bits set (3, 6, C, 9), single-phase
        // one (1, 2, 4, 8), and half-step alternates the two kinds, hence eight states.
        // Anticlockwise is the clockwise string read backwards: 36C9 becomes 9C63.
        const char* etats;
    } auto_[] = {{MA_BiPhase, SR_Horaire, "36C9"},  {MA_DemiPas, SR_Horaire, "13264C89"},
                 {MA_MonoPhase, SR_Horaire, "1248"}, {MA_BiPhase, SR_AntiHoraire, "9C63"},
                 {MA_DemiPas, SR_AntiHoraire, "98C46231"}};
    for (const auto& a : auto_) {
        p.ModeAutomatique = a.mode;
        p.SensRotation = a.sens;
        EXPECT_EQ(p.SequenceMoteur(), a.etats);
    }
}

// VoieActive gives a word with one bit per recorded signal. ActiveSignaux replaces the whole
// selection instead of adding to it, so the order of the calls below matters: each expected word
// shows nothing left over from the set before.
TEST(ParametreKORDAVI, MotsDesJeuxDeSignaux) {
    TParametreKORDAVI p;
    EXPECT_EQ(p.VoieActive(), 0);
    p.ActiveSignaux(0);
    EXPECT_EQ(p.VoieActive(), 1 + 8 + 16 + 128 + 256 + 2048 + 4096 + 8192 + 32768);
    p.ActiveSignaux(1);
    EXPECT_EQ(p.VoieActive(), 1 + 2 + 4 + 16 + 32 + 256 + 512 + 4096 + 8192);
    p.ActiveSignaux(2);
    // 53248 is 4096 + 16384 + 32768, three signals.
    EXPECT_EQ(p.VoieActive(), 53248);
    // A signal can be switched on by itself over a set; it adds its own bit, 64, and leaves the
    // others.
    p.SignauxUVitesse = true;
    EXPECT_EQ(p.VoieActive(), 53248 + 64);
    // An index of -1 selects no set and also clears the signal switched on by hand just above.
    p.ActiveSignaux(-1);
    EXPECT_EQ(p.VoieActive(), 0);
}

TEST(ParametreKORDAVI, BlocDuDocument) {
    TParametreKORDAVI p;
    p.CommandeMoteur = CM_Sequence;
    p.ModeAutomatique = MA_DemiPas;
    p.SensRotation = SR_AntiHoraire;
    p.NombrePas = 100;
    p.NombrePasMinute = 300;
    p.IndexTempsAcquisition = 3;
    p.ActiveSignaux(1);
    // The line break inside the sequence has to survive the XML block: the text is compared as
    // typed, not as the states it gives.
    p.Sequence = "3;6\n12";
    p.AjouterLesCourbes = true;
    TParametreKORDAVI lu;
    lu.SetDataXML(TParametreKORDAVI::Tag, p.GetDataXML(TParametreKORDAVI::Tag));
    EXPECT_EQ(lu.CommandeMoteur, CM_Sequence);
    EXPECT_EQ(lu.ModeAutomatique, MA_DemiPas);
    EXPECT_EQ(lu.SensRotation, SR_AntiHoraire);
    EXPECT_EQ(lu.NombrePas, 100);
    EXPECT_EQ(lu.NombrePasMinute, 300);
    EXPECT_EQ(lu.IndexTempsAcquisition, 3);
    EXPECT_EQ(lu.VoieActive(), p.VoieActive());
    EXPECT_EQ(lu.Sequence, p.Sequence);
    EXPECT_TRUE(lu.AjouterLesCourbes);
}

class FrameKORDAVISeule : public ::testing::Test {
protected:
    // The frame is made of Qt widgets, which need an application object before the first one is
    // constructed.
    void SetUp() override { AssureApplication(); }
};

TEST_F(FrameKORDAVISeule, PointsEtPeriodeParCommande) {
    TFrameKORDAVI f;
    // Computer command: 10 points a step, a tenth of a step each.
    f.SetModePC(true);
    // 48 steps of 10 points. The period is in microseconds: 50000 is a tenth of a half-second
    // step, that is 120 steps a minute.
    EXPECT_EQ(f.Nb(), 480);
    EXPECT_EQ(f.Te(), 50000);
    // Both entries lie outside their ranges, and end at 4 steps and 600 steps a minute. That makes
    // 4 × 10 = 40 points, and a step of 0.1 s gives a period of 10000 µs.
    f.bsSkinSpinEditNombrePas->setValue(2);
    f.bsSkinSpinEditNombrePasMinute->setValue(1000);
    f.IHTMToParametre();
    EXPECT_EQ(f.bsSkinSpinEditNombrePas->value(), 4);
    EXPECT_EQ(f.Parametre().NombrePasMinute, 600);
    EXPECT_EQ(f.Nb(), 40);
    EXPECT_EQ(f.Te(), 10000);
    // The typed sequence's steps.
    f.bsSkinPageControlCommandeMoteur->setCurrentIndex(1);
    f.bsSkinMemoSequence->setPlainText("3;6;12;9;1");
    f.IHTMToParametre();
    EXPECT_EQ(f.Parametre().CommandeMoteur, CM_Sequence);
    // Five typed states at 10 points each; the step count field no longer has a part in it, so it
    // is hidden.
    EXPECT_EQ(f.Nb(), 50);
    // isHidden tells whether the widget itself was hidden. isVisible would be false in either
    // case, since the frame is never shown in this test.
    EXPECT_TRUE(f.bsSkinSpinEditNombrePas->isHidden());
    // An autonomous motor: a recording time.
    f.SetModePC(false);
    f.bsSkinComboBoxTempsAcquisition->setCurrentIndex(3);
    // 501 points bound 500 intervals of 0.12 s, a recording of 60 s. The motor's speed isn't used
    // here.
    EXPECT_EQ(f.Nb(), 501);
    EXPECT_EQ(f.Te(), 120000);
    EXPECT_FALSE(f.bsSkinMemo1->isHidden());
    EXPECT_TRUE(f.bsSkinPageControlCommandeMoteur->isHidden());
}

TEST_F(FrameKORDAVISeule, EtatsDuMoteurEnBoucle) {
    TFrameKORDAVI f;
    f.Sequence = "36C9";
    f.InitEtatSuivant();
    // Autonomous motor: no state.
    EXPECT_EQ(f.fournirEtatSuivant(), 0);
    f.SetModePC(true);
    std::vector<int32_t> etats;
    // Six calls on four states, to go past the end: after 9 the sequence starts again at 3. The
    // states come out as numbers, so C is 12.
    for (int i = 0; i < 6; ++i) etats.push_back(f.fournirEtatSuivant());
    EXPECT_EQ(etats, (std::vector<int32_t>{3, 6, 12, 9, 3, 6}));
    // Rewinds to the first state; without it the next call would go on from the third, 12.
    f.InitEtatSuivant();
    EXPECT_EQ(f.fournirEtatSuivant(), 3);
    f.Sequence.clear();
    EXPECT_EQ(f.fournirEtatSuivant(), 0);
}

TEST_F(FrameKORDAVISeule, ModeBiphaseEtJeux) {
    TFrameKORDAVI f;
    QAction bascule(nullptr);
    // The frame only borrows this action. It is declared after the frame and so destroyed before
    // it, which is why the pointer is put back to null at the end of the test.
    f.EtudedelaBascule1 = &bascule;
    f.SetModeBiphase(true);
    f.ActiveSignauxDeBascule();
    EXPECT_TRUE(f.CheckBoxUD1->isChecked());
    EXPECT_TRUE(f.CheckBoxUCLR->isChecked());
    EXPECT_TRUE(bascule.isEnabled());
    // Out of two-phase mode the five flip-flop boxes are unticked and disabled, the menu item too.
    f.SetModeBiphase(false);
    for (QCheckBox* c : {f.CheckBoxUCLR, f.CheckBoxUD1, f.CheckBoxUD2, f.CheckBoxUInverseur, f.CheckBoxUHorloge}) {
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    }
    EXPECT_FALSE(bascule.isEnabled());
    // Leaving two-phase mode unticks only the flip-flop boxes; this one, ticked by the same set,
    // stays.
    EXPECT_TRUE(f.CheckBoxUCommande[0]->isChecked());
    // A set shown now keeps its two-phase signals out.
    f.ActiveSignauxDeRotationMoteur();
    EXPECT_FALSE(f.CheckBoxUHorloge->isChecked());
    EXPECT_TRUE(f.CheckBoxUBobine[3]->isChecked());
    f.IHTMToParametre();
    EXPECT_FALSE(f.Parametre().SignauxUHorloge);
    f.EtudedelaBascule1 = nullptr;
}

// The memo filters keys as they are pressed: digits and semicolons go in, the letter and the space
// are dropped. sendEvent delivers at once and doesn't take ownership, so an event on the stack
// will do.
TEST_F(FrameKORDAVISeule, TouchesDeLaSequence) {
    TFrameKORDAVI f;
    for (const auto& [cle, texte] : std::vector<std::pair<int, QString>>{
             {Qt::Key_1, "1"}, {Qt::Key_A, "a"}, {Qt::Key_Semicolon, ";"}, {Qt::Key_2, "2"}, {Qt::Key_Space, " "}}) {
        QKeyEvent k(QEvent::KeyPress, cle, Qt::NoModifier, texte);
        QCoreApplication::sendEvent(f.bsSkinMemoSequence, &k);
    }
    EXPECT_EQ(f.bsSkinMemoSequence->toPlainText(), "1;2");
}

// The main window of the stepper-motor module over the acquisition tests' card answering as the board.
class ModuleKORDAVI : public FicheSurCarteFacticeHOMR {
protected:
    void SetUp() override {
        FicheSurCarteFacticeHOMR::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be tested here before controle is used.
        if (HasFatalFailure()) return;
        ASSERT_EQ(IndexCarteCourante(), IC_KaltoHOMR);
        k = controle->FrameKORDAVI();
        ASSERT_NE(k, nullptr);
    }
    TFrameKORDAVI* k = nullptr;
};

TEST_F(ModuleKORDAVI, PlatineSuivieEtAcquisitionPreparee) {
    // No board: its commands are disabled.
    fiche->LitEtatModuleMoteur();
    EXPECT_FALSE(k->GroupeCommande->isEnabled());
    // The third argument false leaves the board out of two-phase mode, so the flip-flop box and
    // menu item stay disabled; the later tests pass true to get them. The frame follows once
    // LitEtatModuleMoteur has read the board.
    OleCheck(factice->RegleHOMR(WB_TRUE, WB_TRUE, WB_FALSE));
    fiche->LitEtatModuleMoteur();
    EXPECT_TRUE(k->GroupeCommande->isEnabled());
    EXPECT_FALSE(k->bsSkinPageControlCommandeMoteur->isHidden());
    EXPECT_FALSE(k->CheckBoxUD1->isEnabled());
    EXPECT_FALSE(fiche->MenuPrincipal()->Action("EtudedelaBascule1")->isEnabled());
    // The menu's signal set, then a run prepared: the board gets the states, the engine the points.
    fiche->MenuPrincipal()->Action("Etudedutransitr1")->trigger();
    EXPECT_EQ(k->Parametre().VoieActive(), 53248);
    EXPECT_TRUE(k->CheckBoxVCE->isChecked());
    // Emptied so that the entries looked for below can only come from the preparation.
    OleCheck(factice->VideJournal());
    // Anticlockwise in the default two-phase stepping, so the board must receive 9C63 and not
    // 36C9.
    k->SensRotation[1]->setChecked(true);
    controle->PreparationAcquisitionKORDAVI();
    std::vector<std::string> journal;
    OleCheck(factice->Journal(&journal));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "HOMR.ChargeSequence(9C63)"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Set_NombreDePoint(480)"), journal.end());
    EXPECT_EQ(k->Sequence, "9C63");
    // The preparation leaves the frame at the start of the sequence just loaded.
    EXPECT_EQ(k->fournirEtatSuivant(), 9);
    double te = 0;
    ComPtr<IAcquisition> a;
    OleCheck(GetInstanceCarte()->Acquisition(a.Put()));
    OleCheck(a->Get_DureeEchantillonnage(&te));
    EXPECT_EQ(te, 50000);

    // A typed sequence without a single state: the run is refused before anything reaches the board.
    k->bsSkinPageControlCommandeMoteur->setCurrentIndex(1);
    k->bsSkinMemoSequence->setPlainText(";;");
    OleCheck(factice->VideJournal());
    try {
        controle->PreparationAcquisitionKORDAVI();
        ADD_FAILURE() << "run prepared";
    } catch (const std::exception& ex) {
        EXPECT_STREQ(ex.what(), "La séquence tapée ne contient aucun état du moteur : tapez des entiers séparés par "
                                "\";\", par exemple 3;6;12;9.");
    }
    // The vector still holds the first run's entries, so the check below also relies on Journal
    // replacing its content.
    OleCheck(factice->Journal(&journal));
    EXPECT_TRUE(journal.empty()) << ::testing::PrintToString(journal);
}

TEST_F(ModuleKORDAVI, BlocDuDocumentEtNouveau) {
    OleCheck(factice->RegleHOMR(WB_TRUE, WB_TRUE, WB_TRUE));
    fiche->LitEtatModuleMoteur();
    // The board has to be set and read first: a disabled action ignores trigger, and this one is
    // enabled only in two-phase mode.
    fiche->MenuPrincipal()->Action("EtudedelaBascule1")->trigger();
    k->bsSkinSpinEditNombrePas->setValue(100);
    const std::string doc = Chemin("module.pirox");
    ASSERT_TRUE(fiche->Save(doc, true));
    // Back to the defaults, no signal and 48 steps, so that the values found after Open can only
    // come from the document.
    fiche->Nouveau();
    EXPECT_EQ(k->Parametre().VoieActive(), 0);
    EXPECT_EQ(k->bsSkinSpinEditNombrePas->value(), 48);
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(k->bsSkinSpinEditNombrePas->value(), 100);
    EXPECT_TRUE(k->CheckBoxUD1->isChecked());
    EXPECT_EQ(k->Parametre().VoieActive(), 1 + 2 + 4 + 16 + 32 + 256 + 512 + 4096 + 8192);
}

// Settings of a document out of their ranges: brought into them, and the settings listed among the
// damaged parts of the reading report with each change; the run they give has points and a finite
// period.
TEST_F(ModuleKORDAVI, BlocHorsPlageRameneEtSignale) {
    OleCheck(factice->RegleHOMR(WB_TRUE, WB_TRUE, WB_TRUE));
    fiche->LitEtatModuleMoteur();
    const std::string ligne = MsgLeReglageDesAcquistions() + "\r\n";
    struct {
        const char* Cas;
        std::function<void(TParametreKORDAVI&)> Regle;
        std::string Corrections;
        int32_t Nb;
        // Expected period in microseconds, 6000000 divided by the steps a minute: 30 gives 200000,
        // 120 gives 50000, 600 gives 10000.
        double Te;
    } const cas[] = {
        {"valide", [](TParametreKORDAVI&) {}, "", 480, 50000},
        {"0 pas par minute", [](TParametreKORDAVI& p) { p.NombrePasMinute = 0; },
         "   - Nombre de pas par minute : 0 remplacé par 30\r\n", 480, 200000},
        {"-5 pas par minute", [](TParametreKORDAVI& p) { p.NombrePasMinute = -5; },
         "   - Nombre de pas par minute : -5 remplacé par 30\r\n", 480, 200000},
        {"1000 pas par minute", [](TParametreKORDAVI& p) { p.NombrePasMinute = 1000; },
         "   - Nombre de pas par minute : 1000 remplacé par 600\r\n", 480, 10000},
        {"0 pas", [](TParametreKORDAVI& p) { p.NombrePas = 0; }, "   - Nombre de pas : 0 remplacé par 4\r\n", 40, 50000},
        {"séquence vide",
         [](TParametreKORDAVI& p) {
             p.CommandeMoteur = CM_Sequence;
             p.Sequence.clear();
         },
         "   - Commande du moteur : Séquence (vide) remplacé par Automatique\r\n", 480, 50000},
        {"séquence sans état",
         [](TParametreKORDAVI& p) {
             p.CommandeMoteur = CM_Sequence;
             // Not an empty text, but one without a single state: it is treated and reported like
             // an empty sequence, and the run falls back to the 48 automatic steps.
             p.Sequence = "x;;y";
         },
         "   - Commande du moteur : Séquence (vide) remplacé par Automatique\r\n", 480, 50000},
        {"séquence tapée", [](TParametreKORDAVI& p) {
             p.CommandeMoteur = CM_Sequence;
             p.Sequence = "3;6";
         }, "", 20, 50000},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        TParametreKORDAVI source;
        // Writes straight into the fields of a separate object, so the block carries the
        // out-of-range value as it is.
        c.Regle(source);
        const std::string bloc = source.GetDataXML(TParametreKORDAVI::Tag);
        // Resets the settings so that a case doesn't start from those of the one before.
        controle->InitSpecifique();
        // The text returned is empty when nothing had to be changed; otherwise it is the settings'
        // heading followed by one line per correction.
        EXPECT_EQ(controle->OpenSpecifique(bloc), c.Corrections.empty() ? std::string() : ligne + c.Corrections);
        EXPECT_EQ(k->Nb(), c.Nb);
        EXPECT_DOUBLE_EQ(k->Te(), c.Te);
        EXPECT_GE(k->Parametre().NombrePas, 4);
        EXPECT_LE(k->Parametre().NombrePasMinute, 600);
    }

    // In a document: the report lists the settings, and the file is not replaced without a question.
    const std::string doc = Chemin("hors-plage.pirox");
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string contenu;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(doc, contenu, taille, bom));
    const std::string balise = "<NOMBREPASMINUTE>";
    const size_t p = contenu.find(balise);
    ASSERT_NE(p, std::string::npos);
    // Replaces what stands between the opening tag and the next "<", whatever its length. The
    // ASSERT above matters: with npos the start position would wrap round to a wrong place.
    contenu.replace(p + balise.size(), contenu.find('<', p + balise.size()) - p - balise.size(), "0");
    fichierblocs::EcritFichier(doc, {contenu}, true);
    // Drops earlier messages, since the whole list is compared below and must hold the reading
    // report alone.
    Messages.clear();
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(Messages, std::vector<std::string>{"Impossible de lire:\r\n" + ligne +
                                                 "   - Nombre de pas par minute : 0 remplacé par 30\r\n"});
    EXPECT_EQ(k->bsSkinSpinEditNombrePasMinute->value(), 30);
    EXPECT_FALSE(fiche->fEcrasementOk);
}

} // namespace
