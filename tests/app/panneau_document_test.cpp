// The panel's settings saved with the document under "BLOC-REGLAGE ACQUISITON" and shown again when
// the document is read.
#include "tests/app/panneau_environnement.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {

class PanneauDocument : public PanneauFenetre {};

TEST_F(PanneauDocument, ReglagesDuPanneauAllerRetour) {
    Entrees({0, 2});
    PointsEtTe("500", "2 ms");
    f->ComboBoxSynchro->setCurrentIndex(2);
    emit f->ComboBoxSynchro->activated(2);
    f->ComboBoxSens->setCurrentIndex(1);
    f->bsSkinEditSeuilSynchro->SetValue(1.5);
    f->bsSkinComboBoxPreTrig->setCurrentIndex(1);
    f->CaseAjout->click();
    // Output 1 set up but not active (an emitting output would hide the trigger).
    TFrameEmissionParam* s1 = e->Panneau(0);
    s1->BoutonsortieTriangle->click();
    s1->TrackBarMinimumSortie->setValue(-2);
    s1->TrackBarMaximumSortie->setValue(3);
    s1->TrackEditNbPeriodeSortie->setValue(4);

    const std::string doc = Chemin("reglages" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    EXPECT_NE(texte.find("<BLOC-REGLAGE ACQUISITON"), std::string::npos);

    fiche->Init(true, false);
    EXPECT_FALSE(f->PanelEA[2]->isChecked());
    EXPECT_EQ(s1->TypeSelectionne(), TS_Sinus);
    ASSERT_TRUE(fiche->Open(doc));

    EXPECT_TRUE(f->PanelEA[0]->isChecked());
    EXPECT_FALSE(f->PanelEA[1]->isChecked());
    EXPECT_TRUE(f->PanelEA[2]->isChecked());
    EXPECT_EQ(f->EditNbPoint->text(), "500");
    EXPECT_NEAR(f->bsSkinTempsEditTe->Value(), 2e-3, 1e-12);
    EXPECT_NEAR(f->EditDureeTotal->Value(), 1.0, 1e-9);
    EXPECT_EQ(f->TagSynchro, 0);
    EXPECT_EQ(f->DeclanchemantSelectionne(), TD_FrontDescendant);
    EXPECT_DOUBLE_EQ(f->bsSkinEditSeuilSynchro->Value(), 1.5);
    EXPECT_EQ(f->bsSkinComboBoxPreTrig->currentIndex(), 1);
    EXPECT_TRUE(f->CaseAjout->isChecked());
    EXPECT_FALSE(s1->CaseSortieActive->isChecked());
    EXPECT_EQ(s1->TypeSelectionne(), TS_Triangle);
    EXPECT_DOUBLE_EQ(s1->TrackBarMinimumSortie->value(), -2);
    EXPECT_DOUBLE_EQ(s1->TrackBarMaximumSortie->value(), 3);
    EXPECT_EQ(s1->TrackEditNbPeriodeSortie->value(), 4);
    EXPECT_EQ(f->TypeCadencementActuel(false), 2);
}

} // namespace
