// The nerve study of the physiology edition: its settings' text (round trip, hostile texts, ranges),
// the stimulation's sample indexes, and the frame in the main window on the simulated Q7 box: nothing
// happens while the mode is off; on, the panel gets its points and duration and output 0 its pulses.
#include "app/acquisition/framestimulationnerf.h"
#include "core/base/langue/messages.h"
#include "app/acquisition/parametreetudenerf.h"
#include "app/main/menuprincipal.h"
#include "tests/app/panneau_environnement.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises the nerve settings at two levels. The plain tests pass text through the parameter
// object and compare two objects by flattening each into one vector, booleans as 0 or 1, so that a
// single equality covers all the values listed. The window tests switch the mode on, edit the
// frame's boxes, then read back the acquisition panel and output 0. There SignalNerf, checked on
// its own with hand-worked indexes, serves as the reference for the samples expected on the
// output.
std::vector<double> Valeurs(const TParametreEtudeNerf& p) {
    return {p.TempsTotal,  p.AjouterLesCourbes ? 1.0 : 0.0, p.DelaiStimu1,      p.DureeStimu1,
            p.AmplitudeStimu1, p.DeuxiemeStimu ? 1.0 : 0.0, p.IntervalleStimu2, p.DureeStimu2,
            p.AmplitudeStimu2};
}

TEST(ParametreEtudeNerf, TexteSansChevronsEtRelu) {
    TParametreEtudeNerf p;
    const std::string defaut = p.GetDataText();
    EXPECT_EQ(defaut.find('<'), std::string::npos) << defaut;
    EXPECT_EQ(defaut.find('>'), std::string::npos) << defaut;
    // A search anchored at position 0 is a prefix test: the text has to open with this element.
    EXPECT_EQ(defaut.rfind("[ETUDE NERF", 0), 0u) << defaut;
    p.TempsTotal = 40;
    p.AjouterLesCourbes = true;
    p.DelaiStimu1 = 2.5;
    p.DureeStimu1 = 0.7;
    p.AmplitudeStimu1 = 4.25;
    p.DeuxiemeStimu = true;
    p.IntervalleStimu2 = 3.1;
    p.DureeStimu2 = 1.2;
    p.AmplitudeStimu2 = 6.5;
    const std::string texte = p.GetDataText();
    TParametreEtudeNerf relu;
    relu.SetDataText(texte);
    // The comparison is exact, and 0.7 or 3.1 has no exact binary form, so the text must carry
    // enough digits to give back the same double.
    EXPECT_EQ(Valeurs(relu), Valeurs(p)) << texte;
    // The defaults come back from their own text too.
    relu.SetDataText(defaut);
    // relu still holds the changed values, and an element left out of a text keeps its value. This
    // passes only if the default text also writes out the fields changed above, a false
    // DeuxiemeStimu included.
    EXPECT_EQ(Valeurs(relu), Valeurs(TParametreEtudeNerf()));
}

TEST(ParametreEtudeNerf, ValeursHorsBornesRamenees) {
    TParametreEtudeNerf p;
    // Well-formed numbers outside their range are brought to the nearest limit, not refused: 500
    // comes down to 100, -3 goes up to 0 and an interval of 0 goes up to 0.1. A decimal comma is
    // read like a point.
    p.SetDataText("[ETUDE NERF][TempsTotal]500[/TempsTotal][AmplitudeStimu1]-3[/AmplitudeStimu1]"
                  "[IntervalleStimu2]0[/IntervalleStimu2][DelaiStimu1]2,5[/DelaiStimu1]"
                  "[DeuxiemeStimu]True[/DeuxiemeStimu][/ETUDE NERF]");
    EXPECT_EQ(p.TempsTotal, 100);
    EXPECT_EQ(p.AmplitudeStimu1, 0);
    EXPECT_EQ(p.IntervalleStimu2, 0.1);
    EXPECT_EQ(p.DelaiStimu1, 2.5);
    EXPECT_TRUE(p.DeuxiemeStimu);
    // Elements left out keep their values.
    EXPECT_EQ(p.DureeStimu1, 0.5);
}

TEST(ParametreEtudeNerf, TextesHostilesSansEffet) {
    // A valid element, placed ahead of the faulty part in several cases: a reader that stored each
    // field as it went would already have changed TempsTotal by the time it threw.
    const std::string corps = "[TempsTotal]30[/TempsTotal]";
    // Each text has one reason to be refused. In the last one the padding alone is as long as
    // TailleMaxTexte, so the tags around it take the text over the limit.
    const struct {
        const char* nom;
        std::string texte;
    } cas[] = {
        {"entité", "[ETUDE NERF]" + corps + "[DelaiStimu1]&x;[/DelaiStimu1][/ETUDE NERF]"},
        {"DTD", "[!DOCTYPE a [[!ENTITY x \"9\"]]][ETUDE NERF]" + corps + "[/ETUDE NERF]"},
        {"instruction", "[?xml version=\"1.0\"?][ETUDE NERF]" + corps + "[/ETUDE NERF]"},
        {"élément inconnu", "[ETUDE NERF]" + corps + "[Commande]rm[/Commande][/ETUDE NERF]"},
        {"élément en double", "[ETUDE NERF]" + corps + corps + "[/ETUDE NERF]"},
        {"élément imbriqué", "[ETUDE NERF][TempsTotal][a]1[/a][/TempsTotal][/ETUDE NERF]"},
        {"nombre", "[ETUDE NERF][TempsTotal]trente[/TempsTotal][/ETUDE NERF]"},
        {"infini", "[ETUDE NERF][TempsTotal]inf[/TempsTotal][/ETUDE NERF]"},
        {"booléen", "[ETUDE NERF]" + corps + "[DeuxiemeStimu]peut-être[/DeuxiemeStimu][/ETUDE NERF]"},
        {"autre balise", "[AUTRE]" + corps + "[/AUTRE]"},
        {"non fermé", "[ETUDE NERF]" + corps},
        {"texte libre", "[ETUDE NERF]" + corps + "bonjour[/ETUDE NERF]"},
        {"trop long", "[ETUDE NERF]" + corps + std::string(TParametreEtudeNerf::TailleMaxTexte, ' ') +
                          "[/ETUDE NERF]"},
    };
    for (const auto& c : cas) {
        TParametreEtudeNerf p;
        EXPECT_THROW(p.SetDataText(c.texte), std::exception) << c.nom;
        // A refused text changes nothing: reading is all or nothing.
        EXPECT_EQ(Valeurs(p), Valeurs(TParametreEtudeNerf())) << c.nom;
        // EXPECT_THROW does not hand over the exception, so the text is read a second time to look
        // at its message.
        try {
            p.SetDataText(c.texte);
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("stimulation du nerf"), std::string::npos) << e.what();
        }
    }
}

TEST(ParametreEtudeNerf, IndexDesImpulsions) {
    // 101 points over 10 ms: one sample every 0.1 ms.
    TParametreEtudeNerf p;
    // The last argument is the sampling step in microseconds. The default delay of 1 ms gives
    // index 10, and 0.5 ms of pulse adds 5 samples, so E1 is 15.
    TSignalNerf s = SignalNerf(p, 101, 100);
    EXPECT_EQ(s.D1, 10);
    EXPECT_EQ(s.E1, 15);
    ASSERT_EQ(s.Y.size(), 101u);
    EXPECT_DOUBLE_EQ(s.X[100], 0.01);
    // The end index is exclusive: sample 14 is still at 3, sample 15 is back to 0.
    for (int i = 0; i < 101; ++i) EXPECT_EQ(s.Y[static_cast<size_t>(i)], i >= 10 && i < 15 ? 3.0 : 0.0) << i;
    p.DeuxiemeStimu = true;
    // An amplitude other than the first pulse's 3 tells the two pulses apart in the samples.
    p.AmplitudeStimu2 = 5;
    s = SignalNerf(p, 101, 100);
    EXPECT_EQ(s.D2, 30);
    EXPECT_EQ(s.E2, 35);
    for (int i = 0; i < 101; ++i) {
        const double attendu = i >= 10 && i < 15 ? 3.0 : i >= 30 && i < 35 ? 5.0 : 0.0;
        EXPECT_EQ(s.Y[static_cast<size_t>(i)], attendu) << i;
    }
}

class StimulationNerf : public PanneauFenetre {
protected:
    std::string Edition() const override { return "PiroxBio"; }
    void SetUp() override {
        PanneauFenetre::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this test the
        // next line could use a controle that was never set.
        if (HasFatalFailure()) return;
        nerf = controle->FrameStimulationNerf();
        ASSERT_NE(nerf, nullptr);
    }
    // "Etude des nerfs" enabled as the sensor detection does, then clicked.
    void ActiveMode() {
        controle->SetEtudeDesNerfPossible(true);
        fiche->MenuPrincipal()->Action("Impulsionnerveuse1")->trigger();
        ASSERT_TRUE(controle->EtudeDesNerfActif());
    }
    // Takes a copy of output 0 as it stands at the call, so it has to be called again after each
    // edit. With no data the vector is empty, hence the size checks before indexing.
    std::vector<double> SortieY() {
        ComPtr<ISorties> s;
        OleCheck(GetInstanceCarte()->Sorties(0, s.Put()));
        PSafeArray y = nullptr;
        OleCheck(s->Get_DataY(&y));
        if (!y) return {};
        return std::vector<double>(y->Data(), y->Data() + y->Size());
    }
    TFrameStimulationNerf* nerf = nullptr;
};

TEST_F(StimulationNerf, ModeArreteSansEffet) {
    EXPECT_FALSE(controle->EtudeDesNerfActif());
    EXPECT_FALSE(fiche->MenuPrincipal()->Action("Impulsionnerveuse1")->isEnabled());
    PointsEtTe("500", "10 ms");
    nerf->bsSkinSpinEditDelaiStimu1->setValue(7);
    nerf->bsSkinSpinEditDureeTotal->setValue(50);
    // With the mode on, an edit of the total duration writes 100 here, as the next test shows.
    EXPECT_EQ(f->EditNbPoint->text(), "500");
    // The controls were not read.
    EXPECT_EQ(nerf->Parametre().DelaiStimu1, 1);
    EXPECT_TRUE(nerf->isHidden());
}

TEST_F(StimulationNerf, ModeActifRegleLePanneauEtLaSortie) {
    ActiveMode();
    EXPECT_FALSE(nerf->isHidden());
    nerf->bsSkinSpinEditDureeTotal->setValue(20);
    EXPECT_EQ(f->EditNbPoint->text(), "100");
    // The frame counts in milliseconds, the panel in seconds.
    EXPECT_NEAR(f->EditDureeTotal->Value(), 0.02, 1e-12);
    EXPECT_EQ(nerf->Parametre().TempsTotal, 20);
    // 101 points over 20 ms: 0.2 ms a sample; the first pulse at 1 ms for 0.5 ms (rounded to 3 samples).
    nerf->bsSkinSpinEditDelaiStimu1->setValue(1);
    nerf->bsSkinSpinEditAmplitudeStimu1->setValue(2.5);
    const std::vector<double> y = SortieY();
    ASSERT_GE(y.size(), 101u);
    // The 101 samples are 100 steps of 200 microseconds, which make the 20 ms.
    const TSignalNerf attendu = SignalNerf(nerf->Parametre(), 101, 200);
    EXPECT_EQ(attendu.D1, 5);
    EXPECT_EQ(attendu.E1, 8);
    for (size_t i = 0; i < 101; ++i) EXPECT_EQ(y[i], attendu.Y[i]) << i;
    // The second pulse switched on reaches the output too.
    nerf->bsSkinGroupBoxStimu2->setChecked(true);
    const std::vector<double> y2 = SortieY();
    const TSignalNerf attendu2 = SignalNerf(nerf->Parametre(), 101, 200);
    ASSERT_GE(y2.size(), 101u);
    for (size_t i = 0; i < 101; ++i) EXPECT_EQ(y2[i], attendu2.Y[i]) << i;
    // The second pulse keeps its default amplitude of 3, distinct from the 2.5 given to the first,
    // so this value can only come from the second.
    EXPECT_EQ(y2[static_cast<size_t>(attendu2.D2)], 3.0);
    // Leaving the mode hides the frame.
    fiche->MenuPrincipal()->Action("Impulsionnerveuse1")->trigger();
    EXPECT_FALSE(controle->EtudeDesNerfActif());
    EXPECT_TRUE(nerf->isHidden());
}

TEST_F(StimulationNerf, DureeSaisieArrondieALaDizaine) {
    ActiveMode();
    QLineEdit* ligne = nerf->bsSkinSpinEditDureeTotal->findChild<QLineEdit*>();
    ASSERT_NE(ligne, nullptr);
    // With the old value selected, the typed digits replace it instead of being added to it.
    ligne->selectAll();
    for (const QString& t : {QString("4"), QString("7")}) {
        QKeyEvent k(QEvent::KeyPress, t == "4" ? Qt::Key_4 : Qt::Key_7, Qt::NoModifier, t);
        QCoreApplication::sendEvent(nerf->bsSkinSpinEditDureeTotal, &k);
    }
    // Typing only opens the edit; Return closes it and applies the value.
    EXPECT_TRUE(nerf->EditionEnCours);
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(nerf->bsSkinSpinEditDureeTotal, &entree);
    EXPECT_FALSE(nerf->EditionEnCours);
    // The typed 47 becomes 40, the ten below, where the nearest ten would be 50.
    EXPECT_EQ(nerf->bsSkinSpinEditDureeTotal->value(), 40);
    EXPECT_EQ(nerf->Parametre().TempsTotal, 40);
    EXPECT_NEAR(f->EditDureeTotal->Value(), 0.04, 1e-12);
}

TEST_F(StimulationNerf, ReglagesGardesAvecLeDocument) {
    ActiveMode();
    nerf->bsSkinSpinEditDelaiStimu1->setValue(2.5);
    nerf->bsSkinGroupBoxStimu2->setChecked(true);
    // Taken while the mode is on: the block carries the mode as well as the settings. Switching
    // off and calling Init afterwards ensures that what is found after Lire came from the block.
    const std::string bloc = controle->Parametre().GetDataXML(TParametreAcquisition::Tag);
    fiche->MenuPrincipal()->Action("Impulsionnerveuse1")->trigger();
    nerf->Init();
    ASSERT_FALSE(controle->EtudeDesNerfActif());
    controle->Lire(bloc);
    EXPECT_TRUE(controle->EtudeDesNerfActif());
    EXPECT_EQ(nerf->bsSkinSpinEditDelaiStimu1->value(), 2.5);
    EXPECT_TRUE(nerf->bsSkinGroupBoxStimu2->isChecked());

    // Hostile settings in a document: the frame keeps its values, the reading report lists the
    // settings among the damaged parts and says why.
    std::string hostile = bloc;
    // The block writes element names in capitals, while the hand-written texts above use mixed
    // case; both are read.
    const size_t debut = hostile.find("[DELAISTIMU1]");
    ASSERT_NE(debut, std::string::npos) << bloc;
    hostile.insert(debut, "[Inconnu]1[/Inconnu]");
    // Differs from the 2.5 held in the block, so a partial reading of the damaged settings would
    // show.
    nerf->bsSkinSpinEditDelaiStimu1->setValue(4);
    const std::string lu = controle->Lire(hostile);
    EXPECT_EQ(nerf->bsSkinSpinEditDelaiStimu1->value(), 4);
    EXPECT_EQ(lu.rfind(MsgLeReglageDesAcquistions() + "\r\n   - ", 0), 0u) << lu;
    // The same words as in the exception's message: the reason for the refusal reaches the report.
    EXPECT_NE(lu.find("stimulation du nerf"), std::string::npos) << lu;
}

} // namespace
