// The modes of the menu "Exécuter": the frequency meter takes input 4 for itself, true RMS and the
// wattmeter set the timing aside and give it back unchanged; the XY page turns true RMS off; the
// wattmeter takes its two inputs; the titration measures against a volume in litres.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"

#include <QAction>

namespace {

class PanneauModes : public PanneauFenetre {};

TEST_F(PanneauModes, FrequencemetreReserveLEntree4) {
    QAction* mode = controle->Modefrquencemtre1;
    ASSERT_NE(mode, nullptr);
    if (!mode->isVisible()) GTEST_SKIP() << "fréquencemètre absent de cette édition";
    IManagerAcquisition* m = outilscarte::Manager();
    ASSERT_NE(m, nullptr);
    const bool huit = outilscarte::NombreEntree() > 4;
    Entrees({0, 7});
    mode->trigger();
    ASSERT_TRUE(controle->ModeFrequencemetre());
    WordBool frequence = WB_FALSE;
    OleCheck(m->Get_ModeFrequence(&frequence));
    EXPECT_TRUE(frequence);
    EXPECT_TRUE(f->PanelEA[3]->isChecked());
    EXPECT_TRUE(f->PanelEA[3]->isHidden());
    if (huit) {
        EXPECT_TRUE(f->PanelEA[7]->isHidden());
        EXPECT_FALSE(f->PanelEA[7]->isChecked());
    }
    EXPECT_TRUE(f->PanelEA[0]->isChecked());

    mode->trigger();
    EXPECT_FALSE(controle->ModeFrequencemetre());
    OleCheck(m->Get_ModeFrequence(&frequence));
    EXPECT_FALSE(frequence);
    EXPECT_FALSE(f->PanelEA[3]->isHidden());
    EXPECT_FALSE(f->PanelEA[3]->isChecked());
    EXPECT_EQ(f->PanelEA[7]->isHidden(), !huit);
}

TEST_F(PanneauModes, TRMSEtWattmetreRendentLaCadence) {
    int essayes = 0;
    for (QAction* mode : {controle->AcquisitionTRMS1, controle->WattJoule1}) {
        ASSERT_NE(mode, nullptr);
        SCOPED_TRACE(mode->text().toStdString());
        if (!mode->isVisible()) continue;
        ++essayes;
        Entrees({0});
        PointsEtTe("200", "2 ms");
        const QString points = f->EditNbPoint->text();
        const QString te = f->bsSkinTempsEditTe->text();
        mode->trigger();
        EXPECT_TRUE(f->EditNbPoint->text().isEmpty());
        EXPECT_FALSE(f->CasePeriodique->isEnabled());
        if (mode == controle->AcquisitionTRMS1) {
            WordBool trms = WB_FALSE;
            OleCheck(outilscarte::Manager()->Get_PasApas_TRMS(&trms));
            EXPECT_TRUE(trms);
        }
        mode->trigger();
        EXPECT_EQ(f->EditNbPoint->text(), points);
        EXPECT_EQ(f->bsSkinTempsEditTe->text(), te);
        EXPECT_TRUE(f->CasePeriodique->isEnabled());
    }
    if (essayes == 0) GTEST_SKIP() << "ni TRMS ni wattmètre dans cette édition";
}

// The XY page offers no true RMS: a ticked "Acquisition TRMS" is unticked with a warning, the
// timing it had set aside comes back, and the item returns with the other pages.
TEST_F(PanneauModes, TRMSQuitteAvecLaPageXY) {
    QAction* trms = controle->AcquisitionTRMS1;
    ASSERT_NE(trms, nullptr);
    if (!trms->isVisible()) GTEST_SKIP() << "TRMS absent de cette édition";
    Entrees({0, 1});
    PointsEtTe("200", "2 ms");
    const QString points = f->EditNbPoint->text();
    ASSERT_NEAR(f->EditDureeTotal->Value(), 0.4, 1e-9);
    trms->trigger();
    ASSERT_TRUE(controle->AcquisitionTRMSActif());
    // True RMS needs at least 5 s.
    EXPECT_NEAR(f->EditDureeTotal->Value(), 5, 1e-9);
    EXPECT_EQ(f->TypeCadencementActuel(false), 6);
    Vus.clear();
    Page(f->TS_XY);
    ASSERT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_XY);
    EXPECT_NE(std::find(Vus.begin(), Vus.end(),
                        std::to_string(static_cast<int>(TTypeDialogue::Avertissement)) +
                            ":Le mode TRMS est désactivé en acquisition XY."),
              Vus.end());
    EXPECT_FALSE(trms->isChecked());
    EXPECT_FALSE(trms->isEnabled());
    WordBool pasAPasTRMS = WB_TRUE;
    OleCheck(outilscarte::Manager()->Get_PasApas_TRMS(&pasAPasTRMS));
    EXPECT_FALSE(pasAPasTRMS);
    EXPECT_EQ(f->EditNbPoint->text(), points);
    EXPECT_NEAR(f->EditDureeTotal->Value(), 0.4, 1e-9);

    Page(f->TS_Temporelle);
    EXPECT_TRUE(trms->isEnabled());
    EXPECT_FALSE(trms->isChecked());
    EXPECT_EQ(f->TypeCadencementActuel(false), 2);
}

} // namespace

namespace {

// The wattmeter on the Q7 box takes input 3 (the voltage) and input 4 (the current, without a
// current sensor on inputs 5 to 8): both active and locked; switched off, released and inactive.
TEST_F(PanneauModes, WattmetrePrendLesEntreesTensionEtCourant) {
    QAction* watt = controle->WattJoule1;
    ASSERT_NE(watt, nullptr);
    if (!watt->isVisible()) GTEST_SKIP() << "wattmètre absent de cette édition";
    Entrees({0});
    watt->trigger();
    ASSERT_FALSE(f->CaseWattmetre->isHidden());
    f->CaseWattmetre->click();
    EXPECT_TRUE(controle->Parametre().Wattmetre);
    for (int i : {2, 3}) {
        EXPECT_TRUE(f->PanelEA[static_cast<size_t>(i)]->isChecked()) << "entrée " << i;
        EXPECT_FALSE(f->PanelEA[static_cast<size_t>(i)]->isEnabled()) << "entrée " << i;
    }
    WordBool w = WB_FALSE;
    OleCheck(outilscarte::Manager()->Get_Wattmetre(&w));
    EXPECT_TRUE(w);

    f->CaseWattmetre->click();
    EXPECT_FALSE(controle->Parametre().Wattmetre);
    for (int i : {2, 3}) {
        EXPECT_FALSE(f->PanelEA[static_cast<size_t>(i)]->isChecked()) << "entrée " << i;
        EXPECT_TRUE(f->PanelEA[static_cast<size_t>(i)]->isEnabled()) << "entrée " << i;
    }
    EXPECT_TRUE(f->PanelEA[0]->isChecked());
}

// "Titrage" without a pH meter or conductimeter warns, and still measures against a volume in
// litres (the unit "Litre" of the list); unticked, the abscissa typed before comes back.
TEST_F(PanneauModes, TitrageSansPHMetreAvertitEtPasseAuVolume) {
    Entrees({0});
    Page(f->TS_PasAPas);
    ASSERT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_PasAPas);
    f->EditNomAbscisse->setText("Temps");
    if (!f->CaseTitrage->isEnabled()) GTEST_SKIP() << "titrage absent de cette édition";
    const int unite = f->EditUniteAbscisse->currentIndex();
    Vus.clear();
    f->CaseTitrage->click();
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].find("Attention, le mode Titrage est prévu pour fonctionner avec un pH-mètre ou un "
                          "conductimètre. \r\nSans ce type d'appareil , l'utilisation de ce mode peut retourner "
                          "des résultats incohérents."),
              std::string::npos)
        << Vus[0];
    EXPECT_EQ(f->EditNomAbscisse->text(), "Volume");
    EXPECT_EQ(f->IDFUniteAbscisse(), "{CD467925-0F2C-4E8E-8DA1-41236D6D1DCA}");
    EXPECT_FALSE(f->EditUniteAbscisse->isEnabled());
    f->CaseTitrage->click();
    EXPECT_EQ(f->EditNomAbscisse->text(), "Temps");
    EXPECT_EQ(f->EditUniteAbscisse->currentIndex(), unite);
    EXPECT_TRUE(f->EditUniteAbscisse->isEnabled());
}

} // namespace
