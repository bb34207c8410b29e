// The card and its box: the simulated Q7 box seen as a plugged box, an unplug during a run that ends
// it with a clear message and keeps the points, a replug that makes it usable again, and the kinds
// of the maker's USB devices.
#include "tests/app/panneau_environnement.h"

#include <QTimer>

namespace {

TEST(PanneauDetection, TypesDesBoitiersUSB) {
    struct Cas {
        uint16_t vendeur, produit;
        const char* description;
        int32_t type;
    };
    const Cas cas[] = {
        {0x0403, 0x6001, "Kalto-Q7", IC_KaltoQ7},   {0x0403, 0x6001, "Kalto-Q7-B", IC_KaltoQ7B},
        {0x0403, 0x6001, "FT232R USB UART", 0},     {0x04B4, 0x1004, "", IC_KaltoRX4},
        {0x04B4, 0x8613, "", IC_KaltoRX4},          {0x1234, 0x6001, "Kalto-Q7", 0},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(TDetectionUSB::TypeDepuisUSB(k.vendeur, k.produit, k.description), k.type) << k.description;
}

class PanneauCarte : public PanneauFenetre {};

TEST_F(PanneauCarte, BoitierSimuleVuBrancheEtPlageParDefaut) {
    EXPECT_EQ(IndexCarteCourante(), IC_KaltoQ7);
    EXPECT_TRUE(controle->Carte().Detection().Vu(IC_KaltoQ7));
    EXPECT_TRUE(controle->CartePresente());
    EXPECT_TRUE(f->isEnabled());
    // The default box is a "Q7+" model: new graphs get -10..10.
    EXPECT_DOUBLE_EQ(ReglagesGraphe().PlageCapteurMinDefaut, -10);
    EXPECT_DOUBLE_EQ(ReglagesGraphe().PlageCapteurMaxDefaut, 10);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(PanneauCarte, DebrancherPendantUneMesurePuisRebrancher) {
    TDetectionUSB& d = controle->Carte().Detection();
    Entrees({0, 1});
    PointsEtTe("3000", "1 ms");
    ASSERT_EQ(f->TypeCadencementActuel(false), 2);
    QTimer::singleShot(400, [&d] { d.BoitierSimule(BS_Debrancher); });
    std::string message;
    try {
        controle->ActionAcquisition(false);
    } catch (const std::exception& ex) {
        message = ex.what();
    }
    EXPECT_EQ(message, "Le boîtier d'acquisition a été débranché pendant l'acquisition. Les points déjà mesurés "
                       "sont conservés.");
    EXPECT_FALSE(fiche->AcqusitionEnCours);
    EXPECT_TRUE(fiche->menuBar()->isEnabled());
    const int32_t gardes = NbPoints(IDFCourbe(0));
    EXPECT_GT(gardes, 0);
    EXPECT_LT(gardes, 3000);
    EXPECT_TRUE(Attends([&] { return !controle->CartePresente(); }));
    controle->SurveilleEtatCarte();
    EXPECT_FALSE(f->isEnabled());

    // Plugged back: usable again without restarting.
    d.BoitierSimule(BS_Rebrancher);
    EXPECT_TRUE(Attends([&] { return controle->CartePresente(); }));
    controle->SurveilleEtatCarte();
    EXPECT_TRUE(f->isEnabled());
    Entrees({0, 1});
    PointsEtTe("100", "1 ms");
    f->CaseAjout->click();
    controle->ActionAcquisition(false);
    EXPECT_EQ(NbPoints(IDFCourbe(0)), 100);
}

} // namespace
