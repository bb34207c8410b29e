/*
 * Runs a formula against curves and constants held by the real document library, with the
 * calculation engine taken from the processing library. SetUp loads both and fetches the curve and
 * constant lists; the test then fills them, has the engine write into a result curve, and reads
 * the values back through the document. TearDown drops the interfaces before Libere, since they
 * belong to objects of the loaded libraries.
 */
#include "tests/processing/bibliotheques_reelles.h"
#include "core/base/texte/fctguid.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/moteurcalcul.h"
#include "shared/traitement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Both libraries loaded as the program loads them, wired as the service hub wires them.
class FormuleDocumentReel : public ::testing::Test {
protected:
    void SetUp() override {
        bibliotheques.Charge(nullptr);
        // A fatal assertion inside Charge leaves Charge alone, so SetUp has to stop by itself
        // before using the interfaces.
        if (::testing::Test::HasFatalFailure()) return;
        edition = bibliotheques.edition;
        traitement = bibliotheques.traitement;
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Constantes(constantes.Put()));
        ASSERT_TRUE(courbes && constantes);
    }
    void TearDown() override {
        courbes = nullptr;
        constantes = nullptr;
        traitement = nullptr;
        edition = nullptr;
        bibliotheques.Libere();
    }
    ComPtr<ICourbe2D> Courbe(const std::string& nom, const std::vector<double>& y) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2D(nom, static_cast<int32_t>(y.size()), c.Put()));
        ComPtr<ICourbe1D> cy, cx;
        OleCheck(c->Get_Y(cy.Put()));
        OleCheck(c->Get_X(cx.Put()));
        for (size_t i = 0; i < y.size(); ++i) {
            OleCheck(cy->Set_Valeur(y[i], static_cast<int32_t>(i)));
            // The abscissa runs in tenths, 0, 0.1, 0.2, which keeps U.x distinct from the index in
            // the formula.
            OleCheck(cx->Set_Valeur(static_cast<double>(i) / 10, static_cast<int32_t>(i)));
        }
        return c;
    }

    TBibliothequesReelles bibliotheques;
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<ICourbes2D> courbes;
    ComPtr<IConstantes> constantes;
};

TEST_F(FormuleDocumentReel, CourbesEtConstantesDuDocument) {
    ComPtr<ICourbe2D> u = Courbe("U", {1, 2, 3, 4, 5});
    Courbe("V", {10, 20, 30});
    OleCheck(constantes->AjouteConstante("k", 2));
    ComPtr<ICourbe2D> r;
    OleCheck(courbes->CreationCourbe2D("R", 0, r.Put()));
    ComPtr<ICourbe1D> ry;
    OleCheck(r->Get_Y(ry.Put()));

    ComPtr<IMoteurCalcul> m;
    OleCheck(traitement->CoMoteurCalcul(m.Put()));
    OleCheck(m->ExecuteCourbe1D(ry.Get(), "k*U+V+U.x*10+U[k]"));
    int32_t n = 0;
    OleCheck(ry->Get_NbData(&n));
    // R was created empty; it takes the length of V, the shorter curve, and not the 5 points of U.
    ASSERT_EQ(n, 3);
    double v = 0;
    OleCheck(ry->Get_Valeur(2, &v));
    // Third point: k*U = 2*3, V = 30, U.x*10 = 0.2*10 = 2, and U[k] = U[2] = 2, because brackets
    // count from 1.
    EXPECT_DOUBLE_EQ(v, 2 * 3 + 30 + 2 + 2);

    OleCheck(m->Set_Formule("U[i-1]*U.max"));
    std::string dependances;
    OleCheck(m->FournirVariable(&dependances));
    TGUID idf;
    OleCheck(u->Get_IDF(&idf));
    // One entry for the shifted U[i-1] and one for U.max, both carrying the curve's identifier and
    // ended by a carriage return.
    EXPECT_EQ(dependances, "Y" + GUIDToString(idf) + "R-1\rY" + GUIDToString(idf) + "A-500\r");
}

} // namespace
