// Curve operations of derivation, integration, smoothing, interpolation, statistics and filters on
// curves of a document.
#include "../chemins_construction.h"
#include "processing/courbes/traitementcourbe2d.h"
#include "shared/traitement.h"
#include "tests/processing/courbes_document.h"

#include <cmath>
#include <functional>

namespace {

// GoogleTest builds a new fixture object for each test, so t is a fresh operation object every
// time and no test can depend on what another one left in it.
class CourbesOperations : public DocumentCourbes {
public:
    ComPtr<TTraitementCourbe2D> t = TExceptionCOM::Create<TTraitementCourbe2D>();
};

TEST_F(CourbesOperations, DeriveeDUneDroiteEtAbscissesRecopiees) {
    auto s = Courbe({0, 1, 2, 3}, {1, 3, 5, 7});
    auto d = Vide();
    // The last argument is a smoothing width: 0 is accepted on these four points, while the table
    // of messages shows 30 refused on ten points.
    OleCheck(t->Deriver(s.Get(), d.Get(), 0));
    EXPECT_EQ(X(d), (std::vector<double>{0, 1, 2, 3}));
    // The points lie on y = 2x + 1, so the slope is 2 at the two end points as well, and the loop
    // leaves none out.
    for (double v : Y(d))
        EXPECT_NEAR(v, 2, 1e-12);

    // The same from two variables, and the second derivative of a parabola.
    auto p = Courbe(Suite(9, 0, 0.5), {});
    std::vector<double> y;
    for (double x : X(p))
        y.push_back(3 * x * x);
    Remplir(Variable(p, false), y);
    // DeriverEx takes the ordinate variable first, then the abscissa: Variable(p, false) is the
    // one Remplir has just filled with 3x². d still holds the four points of the straight line and
    // is reused as it is.
    OleCheck(t->DeriverEx(Variable(p, false).Get(), Variable(p, true).Get(), d.Get(), 0));
    std::vector<double> dy = Y(d);
    // A centred difference is exact on a parabola: (3(x+h)² - 3(x-h)²)/2h = 6x. The first and last
    // points have a neighbour on one side only, so they are left out. Writing i + 1 < size avoids
    // the unsigned wrap that size - 1 would give on an empty result.
    for (size_t i = 1; i + 1 < dy.size(); ++i)
        EXPECT_NEAR(dy[i], 6 * X(p)[i], 1e-9);
    OleCheck(t->DeriveeSeconde(p.Get(), d.Get(), 0));
    std::vector<double> d2 = Y(d);
    // Two points are skipped at each end, one more than for the first derivative; the constant 6
    // is expected only between them.
    for (size_t i = 2; i + 2 < d2.size(); ++i)
        EXPECT_NEAR(d2[i], 6, 1e-9);
}

// The derivative and the Bézier smoothing read the source where it lies when the result is another
// curve: the same values as written over the source itself, the source untouched, a longer result
// brought to the source's length.
TEST_F(CourbesOperations, DeriveeEtBezierDepuisLesTableauxDeLaSource) {
    std::vector<double> x = Suite(40, 0, 0.25), y;
    for (double v : x)
        y.push_back(std::sin(v) + 0.1 * v * v);
    using Operation = std::function<HRESULT(ICourbe2D*, ICourbe2D*)>;
    // Both operations are brought to the same (source, result) signature, so the loop can run each
    // one with a separate result and then in place.
    const std::pair<const char*, Operation> cas[] = {
        {"dérivée", [&](ICourbe2D* s, ICourbe2D* d) { return t->Deriver(s, d, 0); }},
        {"Bézier", [&](ICourbe2D* s, ICourbe2D* d) { return t->Bezier(s, d, 4); }},
    };
    for (const auto& [nom, operation] : cas) {
        SCOPED_TRACE(nom);
        auto s = Courbe(x, y);
        // The result starts with 100 points against 40 in the source, and with other values, so
        // any old point left behind shows up in the comparisons below.
        auto d = Courbe(Suite(100, 5, 1), std::vector<double>(100, 3));
        ASSERT_EQ(Echec(operation(s.Get(), d.Get())), "");
        EXPECT_EQ(X(s), x);
        EXPECT_EQ(Y(s), y);
        auto surElleMeme = Courbe(x, y);
        ASSERT_EQ(Echec(operation(surElleMeme.Get(), surElleMeme.Get())), "");
        // Whole vectors are compared with exact equality, not a tolerance: reading the source
        // directly and writing over it must give identical doubles.
        EXPECT_EQ(X(d), X(surElleMeme));
        EXPECT_EQ(Y(d), Y(surElleMeme));
        EXPECT_EQ(Y(d).size(), x.size());
    }
}

TEST_F(CourbesOperations, MessagesDErreur) {
    auto trois = Courbe({0, 1, 2}, {0, 1, 2});
    auto dix = Courbe(Suite(10, 0, 1), Suite(10, 0, 1));
    // desordre goes back from 2 to 1, while egales only repeats 1. The first breaks the sort
    // order, the second is sorted but not strictly, and each has its own message.
    auto desordre = Courbe({0, 2, 1, 3}, {0, 1, 2, 3});
    auto egales = Courbe({0, 1, 1, 3}, {0, 1, 2, 3});
    auto d = Vide();
    // The call is held as a lambda so that it runs inside the loop, next to its name and expected
    // message. An empty message means that the call must succeed.
    struct Cas {
        const char* nom;
        std::function<HRESULT()> appel;
        std::string message;
    };
    // "validation au-delà" asks for points 0 to 99 of a curve of four and expects the sorting
    // message, not one about the point number. Both a missing source and a missing destination
    // give the same text.
    const Cas cas[] = {
        {"trois points", [&] { return t->Deriver(trois.Get(), d.Get(), 0); }, "Pas assez de points"},
        {"lissage 30", [&] { return t->Deriver(dix.Get(), d.Get(), 30); }, "Modulo trop grand"},
        {"Bézier 26", [&] { return t->Bezier(dix.Get(), d.Get(), 26); }, "Modulo trop grand"},
        {"non triées", [&] { return t->Integrer(desordre.Get(), d.Get()); },
         "Les données en X doivent être triées"},
        {"égales", [&] { return t->ValidationDonnees(0, 3, egales.Get(), 0); },
         "Les valeurs en X doivent être toutes différentes"},
        {"validation triée", [&] { return t->ValidationDonnees(0, 9, dix.Get(), 0); }, ""},
        {"validation au-delà", [&] { return t->ValidationDonnees(0, 99, desordre.Get(), 0); },
         "Les données en X doivent être triées"},
        {"pas de courbe", [&] { return t->Deriver(nullptr, d.Get(), 0); }, "Pas de courbe à traiter"},
        {"pas de destination", [&] { return t->Integrer(dix.Get(), nullptr); }, "Pas de courbe à traiter"},
        {"fréquence négative", [&] { return t->PasseBas1(dix.Get(), d.Get(), -1); },
         "La fréquence de coupure doit être positive"},
        {"un seul point interpolé", [&] { return t->InterpolationSegment(dix.Get(), d.Get(), 1, 0); },
         "Pas assez de points"},
        {"débit en volume", [&] { return t->DebitToVolume(dix.Get(), d.Get(), 1.6); },
         "Opération impossible à effectuer"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Echec(c.appel()), c.message) << c.nom;
}

TEST_F(CourbesOperations, IntegraleCumuleeEtUnite) {
    auto s = Courbe(Suite(5, 0, 1), Suite(5, 0, 1), "ms");
    auto d = Vide();
    OleCheck(t->Integrer(s.Get(), d.Get()));
    // Trapezoids of y = x with a step of 1 add 0.5, 1.5, 2.5 and 3.5, hence the running sums 0,
    // 0.5, 2, 4.5 and 8. The first point is 0, so the result has as many points as the source.
    EXPECT_EQ(Y(d), (std::vector<double>{0, 0.5, 2, 4.5, 8}));
    EXPECT_EQ(X(d), X(s));
    std::string unite;
    // The unit given to Courbe belongs to the abscissa, and the integral must carry it over to the
    // abscissa of its own result.
    OleCheck(Variable(d, true)->Get_Unite(&unite));
    EXPECT_EQ(unite, "ms");

    // Both bounds 0: the running integral, and 0 as value.
    auto e = Vide();
    // Starting from -1 shows that the call really writes 0 into v.
    double v = -1;
    OleCheck(t->IntegrerEx(Variable(s, false).Get(), Variable(s, true).Get(), e.Get(), 0, NAN, &v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(Y(e), Y(d));
}

TEST_F(CourbesOperations, IntegraleEntreBornesAvecLesIntervallesPartiels) {
    // y = x on 0 .. 4: the integral from a to b is (b² - a²)/2, partial intervals included.
    auto s = Courbe(Suite(5, 0, 1), Suite(5, 0, 1));
    // The expected values follow from (b² - a²)/2: from 0.5 to 2.5 gives (6.25 - 0.25)/2 = 3, and
    // from 3.5 to 1.5 gives (2.25 - 12.25)/2 = -5. Bounds outside the curve fall back to 0 and 4,
    // which gives 8.
    struct Cas {
        double b1, b2, attendu;
    } cas[] = {
        {0.5, 2.5, 3},                 // both bounds inside an interval
        {0.25, 0.75, 0.25},            // both in the first interval
        {0.5, 4, 7.875},               // the last abscissa lies in no half-open interval: the last point
        {3.5, 1.5, -5},                // reversed bounds
        {NAN, NAN, 8},                 // bounds outside: first and last points
        {-3, 10, 8},        {1, 3, 4}, // bounds on points: plain trapezoids
    };
    for (const Cas& c : cas) {
        // v goes back to NAN for each case, so a call that left it unwritten would fail the
        // comparison instead of passing on the previous value.
        double v = NAN;
        OleCheck(t->IntegrerEntreBornes(s.Get(), c.b1, c.b2, &v));
        EXPECT_NEAR(v, c.attendu, 1e-12) << c.b1 << " " << c.b2;
    }
    double v = NAN;
    auto d = Vide();
    // With real bounds, IntegrerEx gives the area between them in v, the same 3 as
    // IntegrerEntreBornes for this pair.
    OleCheck(t->IntegrerEx(Variable(s, false).Get(), Variable(s, true).Get(), d.Get(), 0.5, 2.5, &v));
    EXPECT_NEAR(v, 3, 1e-12);

    // Decreasing abscissas: the same area counted the other way.
    auto r = Courbe({4, 3, 2, 1, 0}, {4, 3, 2, 1, 0});
    // The points are those of y = x stored backwards. From 2.5 to 0.5 the integral is (0.25 -
    // 6.25)/2 = -3, so the sign follows the order of the bounds.
    OleCheck(t->IntegrerEntreBornes(r.Get(), 2.5, 0.5, &v));
    EXPECT_NEAR(v, -3, 1e-12);
}

TEST_F(CourbesOperations, SplinesPassentParLesPoints) {
    // The steps between abscissas are uneven, from 0.5 to 1.1, so a spline that assumed a constant
    // step would miss the points.
    std::vector<double> x = {0, 0.7, 1.5, 2, 3.1, 4}, y = {1, -2, 0.5, 3, 2, -1};
    auto s = Courbe(x, y);
    for (bool formeB : {true, false}) {
        // The destination already holds the source's abscissas, so r[i] is compared with the
        // source point of the same index. Its ordinates start at 0, a value absent from y, so an
        // ordinate left uncomputed fails.
        auto d = Courbe(x, std::vector<double>(x.size(), 0));
        OleCheck(formeB ? t->BCubicSpline(s.Get(), d.Get()) : t->NCubicSpline(s.Get(), d.Get()));
        std::vector<double> r = Y(d);
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(r[i], y[i], 1e-12) << formeB << " " << i;
    }
}

TEST_F(CourbesOperations, LissagesEtSourceIntacte) {
    std::vector<double> x = Suite(60, 0, 0.1), y;
    // The noise changes sign from one point to the next, so averaging neighbours cancels most of
    // it and leaves the sine.
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back(std::sin(x[i]) + (i % 2 ? 0.2 : -0.2));
    auto s = Courbe(x, y);
    auto d = Vide();
    OleCheck(t->SuperLissage(s.Get(), d.Get(), 3));
    EXPECT_EQ(X(s), x);
    EXPECT_EQ(Y(s), y) << "the source is never overwritten";
    // Closer to the sine than the noisy points (±0.2) on average.
    std::vector<double> l = Y(d), lx = X(d);
    // A fatal check, because the sums below index both vectors and divide by the size.
    ASSERT_EQ(l.size(), y.size());
    double ecart = 0;
    for (size_t i = 0; i < l.size(); ++i)
        ecart += std::fabs(l[i] - std::sin(lx[i]));
    EXPECT_LT(ecart / static_cast<double>(l.size()), 0.1);

    // Level 0 copies the abscissas and leaves the ordinates as they were.
    auto z = Courbe({9, 9}, {7, 7});
    // z starts with two points while the source has 60: the abscissas must take the source's
    // length even though no ordinate is computed.
    OleCheck(t->SuperLissage(s.Get(), z.Get(), 0));
    EXPECT_EQ(X(z), x);
    EXPECT_EQ(Y(z)[0], 7);

    // Bézier in place keeps the end points and the abscissa's name.
    auto b = Courbe(x, y);
    std::string avant;
    OleCheck(Variable(b, true)->Get_Nom(&avant));
    OleCheck(t->Bezier(b.Get(), b.Get(), 5));
    EXPECT_NEAR(Y(b).front(), y.front(), 1e-12);
    EXPECT_NEAR(Y(b).back(), y.back(), 1e-12);
    std::string apres;
    OleCheck(Variable(b, true)->Get_Nom(&apres));
    EXPECT_EQ(apres, avant);
}

TEST_F(CourbesOperations, Interpolations) {
    auto s = Courbe(Suite(11, 0, 1), Suite(11, 0, 2));
    auto d = Vide();
    // Five points over 0 to 10 are 10/4 = 2.5 apart, and y = 2x gives 0, 5, 10, 15 and 20.
    OleCheck(t->InterpolationSegment(s.Get(), d.Get(), 5, 0));
    EXPECT_EQ(X(d), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
    EXPECT_EQ(Y(d), (std::vector<double>{0, 5, 10, 15, 20}));

    // As many points as the source: an exact copy, whatever the smoothing.
    std::vector<double> bruit = {3, -1, 4, 1, -5, 9, 2, -6, 5, 3, -5};
    auto b = Courbe(Suite(11, 0, 1), bruit);
    // A smoothing of 6 would visibly change such irregular values; asking for the source's own 11
    // points must bypass it.
    OleCheck(t->InterpolationSegment(b.Get(), d.Get(), 11, 6));
    EXPECT_EQ(Y(d), bruit);

    // The last two arguments are point numbers, not abscissas, although the two coincide on this
    // curve. Three points from number 2 to number 6 fall on 2, 4 and 6; number 60 is past the last
    // point and is refused.
    OleCheck(t->InterpolationSegmentEx(s.Get(), d.Get(), 3, 0, 2, 6));
    EXPECT_EQ(X(d), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(Echec(t->InterpolationSegmentEx(s.Get(), d.Get(), 3, 0, 2, 60)), "Numéro de point incorrect");

    OleCheck(t->InterpolationSegmentSouple(s.Get(), d.Get()));
    // One point is added in the middle of each of the 10 intervals: 11 + 10 = 21 points, the
    // second at 0.5 and the last still the source's end point.
    ASSERT_EQ(X(d).size(), 21u);
    EXPECT_EQ(X(d)[1], 0.5);
    EXPECT_EQ(Y(d)[20], 20);
}

TEST_F(CourbesOperations, StatistiqueParBlocs) {
    std::vector<double> x = Suite(100, 1, 1), y;
    for (int i = 0; i < 100; ++i)
        y.push_back(i % 10 == 0 ? 10.0 : 0.0);
    auto s = Courbe(x, y);
    auto d = Vide();
    // Each block of 10 holds a single 10 and nine zeros, so its mean is 1. The point is placed at
    // the last abscissa of the block: 10, 20, up to 100.
    OleCheck(t->Statistique(s.Get(), d.Get(), 2, 10));
    std::vector<double> bx = X(d), by = Y(d);
    ASSERT_EQ(bx.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(bx[k], 10.0 * (k + 1));
        EXPECT_DOUBLE_EQ(by[k], 1);
    }
    double origine = NAN;
    OleCheck(d->Get_PointZeroHisto(&origine));
    EXPECT_EQ(origine, 1);
    // A last, shorter block still gives a point.
    OleCheck(t->Statistique(s.Get(), d.Get(), 1, 30));
    EXPECT_EQ(X(d).size(), 4u);
}

TEST_F(CourbesOperations, FiltresEtCourbeDUnPoint) {
    auto un = Courbe({0}, {1});
    auto d = Courbe({5, 6}, {7, 8});
    // One point gives no time step to filter with: the call succeeds and leaves the destination's
    // two points as they were.
    OleCheck(t->PasseBas1(un.Get(), d.Get(), 10));
    EXPECT_EQ(Y(d), (std::vector<double>{7, 8}));

    // A step through the first-order low-pass rises towards 1; a constant through the high-pass dies.
    std::vector<double> x = Suite(2000, 0, 0.001);
    auto echelon = Courbe(x, std::vector<double>(x.size(), 1), "s");
    OleCheck(t->PasseBas1(echelon.Get(), d.Get(), 10));
    ASSERT_EQ(Y(d).size(), x.size());
    EXPECT_NEAR(Y(d).back(), 1, 1e-3);
    OleCheck(t->PasseHaut1(echelon.Get(), d.Get(), 10));
    EXPECT_NEAR(Y(d).back(), 0, 1e-3);
    std::string unite;
    // Only the abscissa unit "s" was passed to Courbe, yet the filtered ordinate must read "V":
    // the ordinate's unit has to reach the result.
    OleCheck(Variable(d, false)->Get_Unite(&unite));
    EXPECT_EQ(unite, "V");
    OleCheck(t->PasseBas2(echelon.Get(), d.Get(), 10));
    EXPECT_NEAR(Y(d).back(), 1, 1e-3);
    OleCheck(t->PasseBande1(echelon.Get(), d.Get(), 5, 20));
    EXPECT_NEAR(Y(d).back(), 0, 1e-2);
}

} // namespace

namespace {

TEST(CourbesRacine, LaRacineDonneLesObjetsDeCourbe) {
    // RTLD_NOW resolves every symbol at loading, so a missing one fails here with the text of
    // dlerror and not in the middle of a later call.
    void* h = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto creer = reinterpret_cast<TFct_CreateTraitement>(dlsym(h, "Fct_Create"));
    ASSERT_NE(creer, nullptr);
    IUnknown* brut = nullptr;
    creer(&brut);
    ASSERT_NE(brut, nullptr);
    {
        // Attach takes over the reference that creer returned. The enclosing block makes racine
        // and the other pointers release their objects before dlclose; a release after it would
        // call code that is no longer mapped.
        ComPtr<ITraitement> racine = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        ASSERT_TRUE(racine);
        ITraitementCourbe2D* t1 = nullptr;
        ITraitementCourbe2D* t2 = nullptr;
        OleCheck(racine->CoTraitementCourbe2D(&t1));
        OleCheck(racine->CoTraitementCourbe2D(&t2));
        ComPtr<ITraitementCourbe2D> a = ComPtr<ITraitementCourbe2D>::Attach(t1),
                                    b = ComPtr<ITraitementCourbe2D>::Attach(t2);
        ASSERT_TRUE(a && b);
        // Each request must give a separate object, so two users of the root do not share one.
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_TRUE(a.As<ITraitementCourbe2D>());
        IMesuresAutomatiques* m = nullptr;
        OleCheck(racine->CoMesuresAutomatiques(&m));
        ComPtr<IMesuresAutomatiques> mesures = ComPtr<IMesuresAutomatiques>::Attach(m);
        ASSERT_TRUE(mesures);
        double v = 0;
        EXPECT_EQ(Echec(mesures->MaxFct(nullptr, &v)), "Pas de courbe à traiter");
        // Called while racine and the objects it gave are still held, before the end of the block
        // releases them.
        OleCheck(racine->CleanBeforeNil());
    }
    dlclose(h);
}

} // namespace
