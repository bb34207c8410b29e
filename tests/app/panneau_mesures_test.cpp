// Real runs of the acquisition library started from the panel over the simulated box: an XY run
// that only ends when stopped, stopped by another window through the program's own stop path, and a
// point-by-point run over a total duration.
#include "tests/app/panneau_environnement.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class PanneauMesures : public PanneauFenetre {};

TEST_F(PanneauMesures, MesureXYArreteeParUneAutreFenetre) {
    Entrees({0, 1});
    Page(f->TS_XY);
    ASSERT_EQ(f->TypeCadencementActuel(false), 4);
    f->bsSkinEditVariation->SetValue(0.01);
    // Another window asks the run to stop: no key press is synthesised.
    // Asked once the run is under way and has recorded a point, however long that takes on a loaded
    // machine; a run that records none is still stopped after a minute, so that the test ends.
    QTimer guet;
    QElapsedTimer attente;
    attente.start();
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if ((!fiche->AcqusitionEnCours || NbPoints(IDFCourbe(1)) <= 0) && attente.elapsed() < 60000) return;
        guet.stop();
        DemandeArretAcquisition();
    });
    guet.start(5);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    EXPECT_FALSE(fiche->AcqusitionEnCours);
    EXPECT_TRUE(fiche->menuBar()->isEnabled());
    EXPECT_GT(NbPoints(IDFCourbe(1)), 0);
    // A user stop is never reported as an error.
    for (const std::string& v : Vus) EXPECT_EQ(v.find("Arrêt"), std::string::npos) << v;
}

TEST_F(PanneauMesures, MesurePointParPointSurLaDureeTotale) {
    Entrees({0});
    f->EditNbPoint->clear();
    f->EditDureeTotal->SetValue(1);
    f->EditDureeTotal->DoExit();
    ASSERT_EQ(f->TypeCadencementActuel(false), 5);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    EXPECT_GE(NbPoints(IDFCourbe(0)), 2);
}

} // namespace
