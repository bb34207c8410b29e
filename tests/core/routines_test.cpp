// Curve routines, and curves received from another instance, on the real document library.
#include "core/program/chargeinterface.h"
#include "core/program/instances/courbesrecues.h"
#include "core/program/routines/routinescourbes.h"
#include "document_charge.h"
#include "shared/carte.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "tests/valeurs_courbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
class RoutinesDocument : public DocumentCharge, protected ValeursCourbe {};
} // namespace

TEST(Routines, RetourneNomSansIndexation) {
    // An index of 1 disappears and another one becomes a suffix after an underscore. The index
    // counts as a whole, so {12} is not taken for a 1, and with two groups each follows the rule:
    // a{1}{2} gives a_2.
    const std::pair<const char*, const char*> cas[] = {
        {"U{1}", "U"},    {"U{12}", "U_12"}, {"Toto{2}", "Toto_2"},
        {"Toto", "Toto"}, {"", ""},          {"a{1}{2}", "a_2"}};
    for (auto [nom, attendu] : cas)
        EXPECT_EQ(RetourneNomSansIndexation(nom), attendu) << nom;
}

TEST_F(RoutinesDocument, IndexNanToIndexSansNan) {
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->CreationCourbe2DEx("Y", "X", "", "", 5, false, true, c.Put()));
    ComPtr<ICourbe1D> x, y;
    OleCheck(c->Get_X(x.Put()));
    OleCheck(c->Get_Y(y.Put()));
    const double xs[] = {0, 0.1, 0.2, 0.3, 0.4}, ys[] = {0, NAN, 2, 3, 4};
    for (int32_t i = 0; i < 5; ++i) {
        OleCheck(x->Set_Valeur(xs[i], i));
        OleCheck(y->Set_Valeur(ys[i], i));
    }
    // One NaN, at index 1, comes before index 4, so the point is the fourth valid one: index 3.
    EXPECT_EQ(IndexNanToIndexSansNan(4, *c), 3);
    // The NaN moves to the first point, which leaves four valid values at 1 to 4; index 3 then
    // becomes 2.
    OleCheck(y->Set_Valeur(NAN, 0));
    OleCheck(y->Set_Valeur(1, 1));
    EXPECT_EQ(IndexNanToIndexSansNan(3, *c), 2);
    EXPECT_EQ(IndexNanToIndexSansNan(-1, *c), -1);
    // An index past the end gives the last valid point, 3 here, while -1 above comes back
    // unchanged.
    EXPECT_EQ(IndexNanToIndexSansNan(6, *c), 3);
}

// Two curves whose abscissas have 3 values and ordinates 2 become two 2-D curves of 3 points.
TEST_F(RoutinesDocument, CourbesRecuesDUneAutreInstance) {
    TCourbes_Pirox recues(2);
    const char* noms[2][2] = {{"t", "Uc"}, {"x", "Ur"}};
    for (size_t i = 0; i < 2; ++i) {
        NomCourbeVersTableau(noms[i][0], recues[i].X.Nom);
        NomCourbeVersTableau(noms[i][1], recues[i].Y.Nom);
        recues[i].X.Unite = "s";
        recues[i].Y.Unite = "V";
        // The last abscissa differs between the curves, 1 and 2, so that swapped data would show.
        recues[i].X.Data = {0, 0.5, 1.0 + static_cast<double>(i)};
        recues[i].Y.Data = {1.5, -2};
    }
    // The document may already hold curves: the new ones are looked up from this count onwards, in
    // the order received.
    int32_t avant = 0;
    OleCheck(courbes->Get_NbElement(&avant));
    CreeCourbesRecues(*courbes, recues);
    int32_t apres = 0;
    OleCheck(courbes->Get_NbElement(&apres));
    ASSERT_EQ(apres, avant + 2);
    for (int32_t i = 0; i < 2; ++i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->Get_Courbe(avant + i, c.Put()));
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        std::string nom;
        OleCheck(y->Get_Nom(&nom));
        EXPECT_EQ(nom, noms[i][1]);
        int32_t n = 0;
        OleCheck(c->NbData(&n));
        EXPECT_EQ(n, 3);
        EXPECT_EQ(Valeurs(c, true), (std::vector<double>{0, 0.5, 1.0 + i}));
        const auto ys = Valeurs(c, false);
        // Stops here on a wrong size, since the lines below index up to ys[2]. The ordinate that
        // was not received must be NaN, which equals nothing, itself included, so the values are
        // checked one by one instead of as a whole vector.
        ASSERT_EQ(ys.size(), 3u);
        EXPECT_EQ(ys[0], 1.5);
        EXPECT_EQ(ys[1], -2);
        EXPECT_TRUE(std::isnan(ys[2]));
    }
}

TEST(Routines, CreeDeclanchement) {
    const TDeclanchement aucun = CreeDeclanchement(-1, 0, 0, 0);
    EXPECT_EQ(aucun.Entree, -1);
    // Four different values, so that two arguments stored in each other's field would be noticed.
    const TDeclanchement d = CreeDeclanchement(2, -1, 25, 1.5);
    EXPECT_EQ(d.Entree, 2);
    EXPECT_EQ(d.Sens, -1);
    EXPECT_EQ(d.PreTrigger, 25);
    EXPECT_EQ(d.Niveau, 1.5);
}
