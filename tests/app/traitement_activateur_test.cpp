// The range selection activator on real graph frames: the tool switched on the graph that shows a
// window's source, its ends read back, masked, and a graph closed meanwhile.
#include "app/graph/selection.h"
#include "app/processing/activateurdeselection.h"
#include "core/base/texte/fctguid.h"
#include "tests/app/traitement_environnement.h"

#include <cmath>

namespace {

using ActivateurSelection = EnvironnementTraitement;

TEST_F(ActivateurSelection, OutilDuGrapheDeLaSource) {
    Frame();
    TFrameGraphique2D* frame = Frame();
    const auto u = Courbe("U", {0, 1, 2, 3, 4, 5}, {1, 3, 2, 5, 4, 6});
    Affiche(frame, u);
    TFicheTest* f = Fiche();
    f->PanelSourceDragDrop(Info(u));
    bool principale = false;
    const TGUID graphe = f->Memoire().FounirIDFGraphique(principale);
    EXPECT_EQ(GUIDToString(graphe), frame->Get_IDF());
    EXPECT_TRUE(principale);

    TActivateurDeSelection a;
    // Either GUID null: nothing happens, not even the remembered graph.
    a.ActiveSelection(TGUID{}, Idf(u), 1, 2, false);
    a.ActiveSelection(graphe, TGUID{}, 1, 2, false);
    EXPECT_TRUE(a.GetIDFGraphiqueSelectionActuel().IsNull());
    EXPECT_TRUE(std::isnan(a.XDebutReel()));
    EXPECT_FALSE(frames[0]->SelectionActive());

    a.ActiveSelection(graphe, Idf(u), 1.5, 4.25, false);
    EXPECT_EQ(a.GetIDFGraphiqueSelectionActuel(), graphe);
    EXPECT_TRUE(a.Actif(graphe));
    EXPECT_TRUE(frame->SelectionActive());
    EXPECT_FALSE(frames[0]->SelectionActive());
    EXPECT_DOUBLE_EQ(a.XDebutReel(), 1.5);
    EXPECT_DOUBLE_EQ(a.XFinReel(), 4.25);
    EXPECT_EQ(frame->FeuilleGraphique->Selection()->fCourbeLiee, Idf(u));

    // Masked: the tool goes off and back on.
    a.SetMasque(false);
    EXPECT_FALSE(frame->SelectionActive());
    a.SetMasque(true);
    EXPECT_TRUE(frame->SelectionActive());

    a.DesActiveSelection();
    EXPECT_FALSE(frame->SelectionActive());
    EXPECT_TRUE(a.GetIDFGraphiqueSelectionActuel().IsNull());
    EXPECT_TRUE(std::isnan(a.XFinReel()));
}

TEST_F(ActivateurSelection, GrapheFermeEntreTemps) {
    TFrameGraphique2D* frame = Frame();
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    Affiche(frame, u);
    const TGUID graphe = TFctGuid::StringToGuidSecurise(frame->Get_IDF());
    TActivateurDeSelection a;
    a.ActiveSelection(graphe, Idf(u), 0.5, 1.5, false);
    ASSERT_TRUE(a.Actif(graphe));
    frames.clear();
    EXPECT_TRUE(std::isnan(a.XDebutReel()));
    EXPECT_TRUE(std::isnan(a.XFinReel()));
    EXPECT_FALSE(a.Actif(graphe));
    EXPECT_NO_THROW(a.DesActiveSelection());
    EXPECT_TRUE(a.GetIDFGraphiqueSelectionActuel().IsNull());
    // Idle, the mask is only recorded.
    EXPECT_NO_THROW(a.SetMasque(true));
    EXPECT_TRUE(a.Masque());
}

} // namespace
