// The graphs following the acquisition take the run's range from the main window's acquisition panel.
#include "tests/app/panneau_environnement.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/main/fichegraphique.h"
#include "app/main/managerplandetravail.h"

namespace {

class PanneauPlan : public PanneauFenetre {
protected:
    std::pair<double, double> X(TFrameGraphique2D* g) {
        double xmin, xmax, a, b, c, d;
        bool y2;
        g->RecuperePlage(xmin, xmax, a, b, c, d, y2);
        return {xmin, xmax};
    }
};

TEST_F(PanneauPlan, LesGraphesPrennentLaDureeEtLePreTrigDuPanneau) {
    fiche->CreationPlanDeTravail();
    TManagerPlanDeTravail* plan = fiche->ManagerPlanDeTravail();
    ASSERT_NE(plan, nullptr);
    TFrameGraphique2D* g = plan->FournirGraphique(0)->FrameGraphique2D1;
    g->AffectePlage(-1, 1, -5, 5, -5, 5, false, false);
    Entrees({0});
    PointsEtTe("100", "10 ms");
    const double duree = f->EditDureeTotal->Value();
    ASSERT_GT(duree, 0);

    // A change in the panel reaches the empty graph, whose abscissa is time.
    g->FeuilleGraphique->FAbscisseTemporel = true;
    controle->ModifierCalibrageAuto();
    EXPECT_TRUE(g->FeuilleGraphique->CalibrageAutoAbscisse());
    EXPECT_DOUBLE_EQ(X(g).first, 0);
    EXPECT_DOUBLE_EQ(X(g).second, duree);
    // A lengthened run: three durations.
    plan->ModifierCalibrageAuto(3);
    EXPECT_DOUBLE_EQ(X(g).second, 3 * duree);

    // Half the run before the trigger once an input is the trigger source.
    f->PanelSynchro->setHidden(false);
    f->bsSkinComboBoxPreTrig->setHidden(false);
    ASSERT_GE(f->ComboBoxSynchro->count(), 3);
    f->ComboBoxSynchro->setCurrentIndex(2);
    f->bsSkinComboBoxPreTrig->setCurrentIndex(2);
    controle->ModifierCalibrageAuto();
    EXPECT_DOUBLE_EQ(X(g).first, -duree / 2);
    EXPECT_DOUBLE_EQ(X(g).second, duree / 2);
    // No source: from zero again.
    f->ComboBoxSynchro->setCurrentIndex(0);
    controle->ModifierCalibrageAuto();
    EXPECT_DOUBLE_EQ(X(g).first, 0);
    EXPECT_DOUBLE_EQ(X(g).second, duree);
}

} // namespace
