// The sheet's headers beside the skinned main window: the sizes measured for the sheet of the work
// plan, under the skin, are never given to a sheet drawn without it.
#include "app/main/managerplandetravail.h"
#include "app/processing/fichetableur.h"
#include "app/processing/grilletableur.h"
#include "tests/app/panneau_environnement.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include <utility>

namespace {

class TableurHabillage : public PanneauFenetre {
protected:
    // As the view's own headers, beside the grid's.
    static void PareillesQueLaVue(TGrilleTableur* grille, const char* quand) {
        for (QHeaderView* h : {grille->horizontalHeader(), grille->verticalHeader()}) {
            QHeaderView vue(h->orientation(), grille);
            vue.setModel(grille->model());
            vue.setSectionsClickable(true);
            vue.setHighlightSections(true);
            EXPECT_EQ(h->sizeHint(), vue.sizeHint()) << quand << (h == grille->verticalHeader() ? " lignes" : " colonnes");
        }
    }
};

TEST_F(TableurHabillage, EntetesDUnTableurSansHabillageMesuresSansLui) {
    fiche->resize(1200, 900);
    fiche->CreationPlanDeTravail();
    fiche->show();
    QApplication::processEvents();
    auto* plan = dynamic_cast<TFicheTableur*>(fiche->ManagerPlanDeTravail()->FournirTableur());
    ASSERT_NE(plan, nullptr);
    PareillesQueLaVue(plan->StringGridTableur, "plan de travail");
    // Made without the skin, as a window of a program that has none.
    const auto dialogue = std::exchange(TEnvironnementFenetres::FeuilleDialogue, {});
    const auto outils = std::exchange(TEnvironnementFenetres::FeuilleOutils, {});
    TFicheTableur nue;
    TEnvironnementFenetres::FeuilleDialogue = dialogue;
    TEnvironnementFenetres::FeuilleOutils = outils;
    nue.show();
    QApplication::processEvents();
    ASSERT_TRUE(nue.styleSheet().isEmpty());
    PareillesQueLaVue(nue.StringGridTableur, "sans habillage");
}

} // namespace
