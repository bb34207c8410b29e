// The main window's curve list opening the property windows: a double click on a curve or a constant
// opens its window, elsewhere nothing; deleting a block of curves also drops their spreadsheet columns.
#include "app/processing/fichetableur.h"
#include "tests/app/liste_courbes_environnement.h"
#include "tests/app/proprietes_environnement.h"

namespace {

using ListeCourbesProprietes = EnvironnementListeCourbes<EnvironnementProprietes>;

TEST_F(ListeCourbesProprietes, LeDoubleClicOuvreLaFenetreDeCeQuiEstDessous) {
    const ComPtr<ICourbe2D> u = Courbe("U", {0, 1}, {1, 2});
    const ComPtr<ICourbe2D> v = Courbe("V", {0, 1}, {3, 4});
    TFrameGraphique2D* g = Frame();
    ComPtr<IAffichage> a;
    OleCheck(affichages->PlaceCourbe(Idf(u), Idf(v), 7, g->Get_IDF() + "¤0", WB_TRUE, WB_FALSE, WB_FALSE, WB_FALSE,
                                     a.Put()));
    OleCheck(constantes->AjouteConstante("k", 2.5));
    Taille(600);
    // Without this check the "représentation" case could pass on an empty row, which opens no
    // window either.
    ASSERT_EQ(liste->InfoGestion(TG_Representation).NbElement, 1);
    struct Cas {
        const char* nom;
        QPoint point;
        std::string courbe, constante;
    };
    // Curves are listed in the order of their creation, so row 1 is V, and row 4 lies past the two
    // curves. An empty expected name means that the window must not open.
    const std::vector<Cas> cas = {
        {"courbe", Ligne(TG_Courbe, 1), "V", ""},
        {"constante", Ligne(TG_Constante, 0), "", "k"},
        {"représentation", Ligne(TG_Representation, 0), "", ""},
        {"vide", Ligne(TG_Courbe, 4), "", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::string courbe, constante;
        // Both windows are awaited in every case, so a wrong one opening is seen too: its name
        // would fill the string expected to stay empty. The strings are new at each turn and keep
        // nothing of the previous case.
        QuandModal<TFicheProprieteCourbe>(
            [&](TFicheProprieteCourbe* f) { courbe = f->EditNomY->text().toStdString(); });
        QuandModal<TFicheProprieteConstante>(
            [&](TFicheProprieteConstante* f) { constante = f->EditNom->text().toStdString(); });
        liste->Flicker_DblClick(c.point.x(), c.point.y());
        FinAttentes();
        EXPECT_EQ(courbe, c.courbe);
        EXPECT_EQ(constante, c.constante);
    }
}

TEST_F(ListeCourbesProprietes, SupprimerUnBlocRetireAussiLesColonnesDuTableur) {
    std::vector<std::string> idf;
    for (int i = 0; i < 4; ++i) idf.push_back(Texte(Courbe("C" + std::to_string(i), {0, 1}, {1, 2})));
    auto tableur = std::make_unique<TFicheTableur>();
    // The columns are read back from this object below, so it must be the one that Instance()
    // gives to the rest of the program.
    ASSERT_EQ(TFicheTableur::Instance(), tableur.get());
    // One column a line, X or Y followed by the curve's identifier: both columns of C0, then the
    // ordinates of C1 and C3. C2 has no column.
    tableur->SetListeCourbe("X" + idf[0] + "\r\nY" + idf[0] + "\r\nY" + idf[1] + "\r\nY" + idf[3] + "\r\n");
    Taille(600);
    QPoint p = Ligne(TG_Courbe, 0);
    // The first move with Shift sets one end of the block and the second stretches it to row 1,
    // which selects C0 and C1.
    liste->Flicker_MouseMove(p.x(), p.y(), Qt::ShiftModifier);
    p = Ligne(TG_Courbe, 1);
    liste->Flicker_MouseMove(p.x(), p.y(), Qt::ShiftModifier);
    liste->Flicker_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(Questions, (std::vector<std::string>{"Voulez vous supprimer ces courbes ?"}));
    // The X and Y columns of C0 and the Y column of C1 are gone; the column of C3, outside the
    // block, stays as it was.
    EXPECT_EQ(tableur->GetListeCourbe(), "Y" + idf[3] + "\r\n");
}

} // namespace
