// The program's curve routines over a real document: a 2-D curve made of two variables, and the
// resampling of a user's curve for an output signal through the processing library.
#include "../chemins_construction.h"
#include "tests/document/aide_document.h"

#include "core/program/routines/routinescourbes.h"
#include "shared/traitement.h"
#include "shared/traitementcourbes.h"

#include <dlfcn.h>

namespace {

using TFctCreate = void (*)(IUnknown**);

// The processing library is loaded on first use, as only the resampling test needs it. The objects
// it creates run code that lives in that library, which fixes the order in TearDown: interfaces
// first, then the document, the library last.
class RoutinesCourbesTest : public DocumentTest {
public:
    void TearDown() override {
        traitement = nullptr;
        // The root was given the edition by Init, so it is told to clean up while the edition
        // still exists, before its own pointer is dropped.
        if (racine) OleCheck(racine->CleanBeforeNil());
        racine = nullptr;
        DocumentTest::TearDown();
        // Unloading earlier would remove the code that the remaining releases still have to call.
        if (dorvane) dlclose(dorvane);
    }
    // The first call loads the library, creates the root through its exported function, ties it to
    // the edition and asks it for the curve interface. Later calls return the same object.
    ITraitementCourbe2D& Traitement() {
        if (!traitement) {
            dorvane = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
            EXPECT_NE(dorvane, nullptr) << dlerror();
            auto creer = reinterpret_cast<TFctCreate>(dlsym(dorvane, "Fct_Create"));
            IUnknown* brut = nullptr;
            creer(&brut);
            racine = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
            OleCheck(racine->Init(edition.Get()));
            OleCheck(racine->CoTraitementCourbe2D(traitement.Put()));
        }
        return *traitement;
    }
    // The curve is created with as many points as there are ordinates; the abscissas and ordinates
    // are then written separately.
    ComPtr<ICourbe2D> Courbe(const std::string& nom, const std::vector<double>& x, const std::vector<double>& y) {
        auto c = Cree(nom, static_cast<int32_t>(y.size()));
        Remplit(X(c), x);
        Remplit(Y(c), y);
        return c;
    }

    void* dorvane = nullptr;
    ComPtr<ITraitement> racine;
    ComPtr<ITraitementCourbe2D> traitement;
};

} // namespace

// Passing u as both source curves, with its own two variables, is the case where the new curve
// inherits u's attributes. Each one is set to a distinctive value beforehand, so that a default
// could not pass for a copy.
TEST_F(RoutinesCourbesTest, TwoDimensionalCurveFromTheSameCurveKeepsItsSelectionAndClass) {
    auto u = Courbe("U", {0, 1, 2, 3}, {5, 6, 7, 8});
    const TGUID classe = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    OleCheck(u->Set_ClassDeCourbe(classe));
    OleCheck(u->Set_DebutSelection(1));
    OleCheck(u->Set_FinSelection(2));
    OleCheck(u->Set_PointZeroHisto(0.5));
    OleCheck(u->Set_Acquise(WB_TRUE));

    // The count is taken before and after because the new curve must belong to the caller alone
    // and not show up in the document's list.
    int32_t avant = 0;
    OleCheck(courbes->Get_NbElement(&avant));
    auto n = CreeCourbe2DDepuisCourbes1D(*edition.Get(), *u.Get(), *u.Get(), X(u).Get(), Y(u).Get());
    ASSERT_TRUE(n);
    int32_t apres = 0;
    OleCheck(courbes->Get_NbElement(&apres));
    EXPECT_EQ(apres, avant); // not added to the document

    EXPECT_EQ(Valeurs(X(n)), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(Valeurs(Y(n)), (std::vector<double>{5, 6, 7, 8}));
    std::string nom;
    OleCheck(Y(n)->Get_Nom(&nom));
    EXPECT_EQ(nom, "U");
    int32_t debut = 0, fin = 0;
    double zero = 0;
    TGUID c{};
    WordBool acquise = 0;
    OleCheck(n->Get_DebutSelection(&debut));
    OleCheck(n->Get_FinSelection(&fin));
    OleCheck(n->Get_PointZeroHisto(&zero));
    OleCheck(n->Get_ClassDeCourbe(&c));
    OleCheck(n->Get_Acquise(&acquise));
    EXPECT_EQ(debut, 1);
    EXPECT_EQ(fin, 2);
    EXPECT_DOUBLE_EQ(zero, 0.5);
    EXPECT_TRUE(c == classe);
    EXPECT_NE(acquise, 0);
    // A curve outside the document's list has to be told to let go of what it holds before its
    // pointer is released; the document will not do it.
    OleCheck(n->CleanBeforeDestroy());
}

// Here the abscissa is u's ordinate and the ordinate is v's, so a selection or class taken from u
// would no longer describe the points. They fall back to -1, NaN and the zero GUID.
TEST_F(RoutinesCourbesTest, TwoDimensionalCurveAcrossCurvesDropsSelectionAndClass) {
    auto u = Courbe("U", {0, 1, 2}, {5, 6, 7});
    auto v = Courbe("V", {0, 1, 2}, {1, 4, 9});
    OleCheck(u->Set_ClassDeCourbe({1, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}));
    OleCheck(u->Set_DebutSelection(1));
    // V against U: the ordinate is not u's own.
    auto n = CreeCourbe2DDepuisCourbes1D(*edition.Get(), *u.Get(), *v.Get(), Y(u).Get(), Y(v).Get());
    ASSERT_TRUE(n);
    EXPECT_EQ(Valeurs(X(n)), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(Valeurs(Y(n)), (std::vector<double>{1, 4, 9}));
    int32_t debut = 0;
    double zero = 0;
    // The GUID starts out non-zero, so a getter that left it untouched would fail the comparison
    // below. The 0 given to the other two variables serves the same end, as -1 and NaN are
    // expected.
    TGUID c{1, 0, 0, {}};
    OleCheck(n->Get_DebutSelection(&debut));
    OleCheck(n->Get_PointZeroHisto(&zero));
    OleCheck(n->Get_ClassDeCourbe(&c));
    EXPECT_EQ(debut, -1);
    EXPECT_TRUE(std::isnan(zero));
    EXPECT_TRUE(c == TGUID{});
    OleCheck(n->CleanBeforeDestroy());
    // Without both variables nothing is made.
    EXPECT_FALSE(CreeCourbe2DDepuisCourbes1D(*edition.Get(), *u.Get(), *v.Get(), nullptr, Y(v).Get()));
}

// A curve without abscissa values is spread over the duration: 5 values over 2 s sit at 0, 0.5, 1,
// 1.5 and 2; resampled onto 9 points it gives the straight line through them.
TEST_F(RoutinesCourbesTest, ResamplingSpreadsACurveWithoutAbscissaOverTheDuration) {
    // A curve counts as having no abscissa when its abscissa cells are NaN; the cells themselves
    // exist.
    const double nan = std::nan("");
    auto s = Courbe("S", {nan, nan, nan, nan, nan}, {0, 1, 2, 3, 4});
    auto d = Cree("D", 0);
    ReechantillonneCourbe(*edition.Get(), Traitement(), 2.0, 0, 9, *d.Get(), *s.Get());
    const auto x = Valeurs(X(d)), y = Valeurs(Y(d));
    ASSERT_EQ(x.size(), 9u);
    // Nine points over 2 s are 2/8 = 0.25 s apart, and the ordinates climb from 0 to 4 in steps of
    // 4/8 = 0.5.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(x[i], 0.25 * static_cast<double>(i), 1e-12) << i;
        EXPECT_NEAR(y[i], 0.5 * static_cast<double>(i), 1e-12) << i;
    }
    // The same values with their abscissas written out resample identically.
    auto t = Courbe("T", {0, 0.5, 1, 1.5, 2}, {0, 1, 2, 3, 4});
    auto e = Cree("E", 0);
    // The duration of 99 must have no effect, since T has its own abscissas; if it were used, the
    // points would be 99/8 = 12.375 apart instead of 0.25.
    ReechantillonneCourbe(*edition.Get(), Traitement(), 99.0, 0, 9, *e.Get(), *t.Get());
    EXPECT_TRUE(MemeValeurs(Valeurs(X(e)), x));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(e)), y));
    // The work curve is not left in the document.
    int32_t nb = 0;
    OleCheck(courbes->Get_NbElement(&nb));
    // The four curves are S, D, T and E, all created by the test itself.
    EXPECT_EQ(nb, 4);
}
