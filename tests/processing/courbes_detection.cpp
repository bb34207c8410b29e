// Curve operations that detect or extract features: peaks, level crossings, compression, periods,
// tangent, control polygon, sorted unique points.
#include "processing/courbes/detectioncourbes.h"
#include "processing/courbes/traitementcourbe2d.h"
#include "tests/processing/courbes_document.h"
#include "tests/processing/noyaux_outils.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double kPi = std::numbers::pi;

class CourbesDetection : public DocumentCourbes {
public:
    ComPtr<TTraitementCourbe2D> t = TExceptionCOM::Create<TTraitementCourbe2D>();

    // amplitude·sin(2π·f·x) at n points of step pas from 0.
    ComPtr<ICourbe2D> Sinus(int n, double pas, double f, double amplitude = 1, double phase = 0) {
        std::vector<double> x = Suite(n, 0, pas), y;
        for (double v : x)
            y.push_back(amplitude * std::sin(2 * kPi * f * v + phase));
        return Courbe(x, y);
    }
};

TEST_F(CourbesDetection, CretesDUnSinus) {
    // Amplitude 2, 1 Hz, 4 periods sampled at 100 points per period: crests at 0.25 + k.
    auto s = Sinus(400, 0.01, 1, 2);
    auto d = Vide();
    OleCheck(t->CreteMaxi(s.Get(), d.Get(), 1));
    std::vector<double> x = X(d), y = Y(d);
    ASSERT_EQ(x.size(), 4u);
    for (size_t k = 0; k < x.size(); ++k) {
        EXPECT_NEAR(x[k], 0.25 + k, 1e-9);
        EXPECT_NEAR(y[k], 2, 1e-9);
    }
    OleCheck(t->CreteMini(s.Get(), d.Get(), 1));
    x = X(d);
    y = Y(d);
    ASSERT_GE(x.size(), 3u);
    EXPECT_NEAR(x[0], 0.75, 1e-9);
    EXPECT_NEAR(y[0], -2, 1e-9);
}

TEST_F(CourbesDetection, SeuilAutomatiqueParBlocs) {
    // A quarter of the range: one crest per period, a small offset wave changing nothing.
    std::vector<double> x = Suite(10000, 0, 0.001), y;
    for (double v : x)
        y.push_back(std::sin(2 * kPi * 2 * v) + 0.1 * v);
    std::vector<double> sx(x.size()), sy(x.size());
    EXPECT_EQ(DetecteCretes(10000, x.data(), y.data(), NAN, true, sx.data(), sy.data()), 20);

    // 50 000 points: two fifths of each block's range, so a weaker second half keeps its peaks
    // where a threshold on the whole range would lose them.
    x = Suite(50000, 0, 0.001);
    y.clear();
    for (size_t i = 0; i < x.size(); ++i)
        y.push_back((i < 20000 ? 10 : 1) * std::sin(2 * kPi * x[i]));
    sx.resize(x.size());
    sy.resize(x.size());
    const int k = DetecteCretes(50000, x.data(), y.data(), NAN, true, sx.data(), sy.data());
    // Block 0 (range 20): 20 crests. Block 1 still measures over values 1 .. 20000, so its small
    // crests stay below the threshold until block 2 (range 2) releases the one held and finds 10.
    EXPECT_EQ(k, 31);
    EXPECT_NEAR(sy[k - 1], 1, 1e-6);
}

TEST_F(CourbesDetection, FranchissementsDeNiveau) {
    auto s = Sinus(400, 0.01, 1, 1, 0.1);
    auto d = Vide();
    OleCheck(t->Seuil(Variable(s, false).Get(), Variable(s, true).Get(), d.Get(), 0, WB_TRUE, WB_TRUE));
    std::vector<double> x = X(d), y = Y(d);
    ASSERT_EQ(x.size(), 8u);
    for (size_t k = 0; k < x.size(); ++k) {
        EXPECT_NEAR(x[k], 0.5 * (k + 1) - 0.1 / (2 * kPi), 2e-4) << k;
        EXPECT_EQ(y[k], 0);
    }
    auto seuls = Courbe({9, 9, 9}, {0, 0, 0});
    OleCheck(
        t->SeuilOnlyX(Variable(s, false).Get(), Variable(s, true).Get(), seuls.Get(), 0, WB_TRUE, WB_TRUE));
    EXPECT_EQ(Y(seuls), x);

    // A sample on the level is one crossing; rising only, falling only.
    struct Cas {
        std::vector<double> y;
        bool montant, descendant;
        std::vector<double> attendu;
    } cas[] = {
        {{-1, 0, 1}, true, false, {1}},
        {{-1, 0, 1}, false, true, {}},
        {{1, 0, -1, -1, 0, 1}, true, true, {1, 4}},
        {{-2, 2, -2}, true, false, {0.5}},
        {{-2, 2, -2}, false, true, {1.5}},
    };
    for (const Cas& c : cas) {
        std::vector<double> xs = Suite(static_cast<int>(c.y.size()), 0, 1), sortie(c.y.size());
        const int k = DetecteSeuils(static_cast<int>(c.y.size()), xs.data(), c.y.data(), 0, c.montant,
                                    c.descendant, sortie.data());
        sortie.resize(static_cast<size_t>(k));
        EXPECT_EQ(sortie, c.attendu);
    }
    auto plat = Courbe({0, 1, 2}, {0, 0, 0});
    EXPECT_EQ(Echec(t->Seuil(Variable(plat, false).Get(), Variable(plat, true).Get(), d.Get(), 0, WB_TRUE,
                             WB_TRUE)),
              "Opération impossible à effectuer");
}

TEST_F(CourbesDetection, CompressionParAngle) {
    auto droite = Courbe(Suite(10, 0, 1), Suite(10, 0, 1));
    auto d = Vide();
    OleCheck(t->CompressionParAngle(droite.Get(), d.Get(), 0, 0));
    EXPECT_EQ(X(d), (std::vector<double>{0, 8}));
    ASSERT_EQ(Y(d).size(), 2u);
    EXPECT_NEAR(Y(d)[1], 8, 1e-12);

    // A corner is kept.
    auto coude = Courbe(Suite(21, 0, 1), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    OleCheck(t->CompressionParAngle(coude.Get(), d.Get(), 0, 0));
    EXPECT_LT(X(d).size(), 8u);
    EXPECT_GE(X(d).size(), 3u);

    auto constante = Courbe(Suite(5, 0, 1), {2, 2, 2, 2, 2});
    EXPECT_EQ(Echec(t->CompressionParAngle(constante.Get(), d.Get(), 0, 0)),
              "Opération impossible à effectuer");
}

TEST_F(CourbesDetection, ExtractionDePeriodes) {
    auto d = Vide();
    struct Cas {
        double periodes;
        bool une;
        size_t points;
        bool fermetureSurLaCourbe;
    } cas[] = {
        {2.5, false, 200, true}, // 2 whole periods of 100 points
        {2.5, true, 100, true},
        {0.8, false, 80, false}, // still one period: the curve up to its last but one point
    };
    for (const Cas& c : cas) {
        auto s = Sinus(static_cast<int>(c.periodes * 100) + 1, 0.01, 1);
        OleCheck(t->ExtrairePeriode(s.Get(), d.Get(), ToWordBool(c.une), 1));
        std::vector<double> x = X(d), y = Y(d);
        ASSERT_EQ(x.size(), c.points) << c.periodes;
        // Evenly spaced from the first point, the closing point on the curve.
        const double pas = (x.back() - x.front()) / static_cast<double>(x.size() - 1);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], i * pas, 1e-9);
        if (c.fermetureSurLaCourbe) {
            EXPECT_NEAR(y.back(), std::sin(2 * kPi * x.back()), 2e-3) << c.periodes;
        }
    }
    auto s = Sinus(50, 0.01, 1);
    OleCheck(t->ExtrairePeriode(s.Get(), d.Get(), WB_FALSE, NAN));
    EXPECT_EQ(Y(d), Y(s));
    EXPECT_EQ(Echec(t->ExtrairePeriode(s.Get(), d.Get(), WB_FALSE, 0)), "Opération impossible à effectuer");
}

TEST_F(CourbesDetection, ExtractionFermeeEntreSesVoisins) {
    // Coarse steps: the closing abscissa falls between two samples and its ordinate lies on the
    // segment joining them.
    std::vector<double> x = {0, 1, 2, 3, 4, 5}, y = {0, 10, 20, 30, 40, 50};
    std::vector<double> sx(6), sy(6);
    const int k = ExtrairePeriodes(6, x.data(), y.data(), true, 1 / 3.5, sx.data(), sy.data());
    ASSERT_EQ(k, 4);
    EXPECT_NEAR(sy[3] / sx[3], 10, 1e-9);
}

// The block of whole periods of equally spaced samples: the largest count nearest to a whole number
// of periods, found from a frequency measured roughly (as the automatic measures give it).
TEST_F(CourbesDetection, EchantillonsDesPeriodesEntieres) {
    enum Forme { Sinus, Carre };
    struct Cas {
        const char* nom;
        int n;
        double te, x0, f;
        Forme forme;
        double mesure, bruit;
        int attendu;
    } cas[] = {
        {"50 Hz, 1000 samples of 1 ms", 1000, 1e-3, 0, 50, Sinus, 1, 0, 1000},
        {"62.5 Hz, 1024 samples of 1 ms", 1024, 1e-3, 0, 62.5, Sinus, 1, 0, 1024},
        {"50 Hz at 6 ms, measured 0.3 % high", 1000, 6e-3, 0, 50, Sinus, 1.003, 0, 1000},
        {"50 Hz at 8 ms, measured 0.3 % low", 1000, 8e-3, 0, 50, Sinus, 0.997, 0, 1000},
        {"45.3 Hz, 1 ms: 45 periods are 993.4 samples", 1000, 1e-3, 0, 45.3, Sinus, 1, 0, 993},
        {"47.3 Hz at 6 ms: 283 periods are 997.2 samples", 1000, 6e-3, 0, 47.3, Sinus, 1.002, 0, 997},
        {"abscissas from 10000 s", 1000, 2e-3, 1e4, 50, Sinus, 0.998, 0, 1000},
        {"noise of 4 % of the swing", 1000, 4e-3, 0, 50, Sinus, 1.002, 0.04, 1000},
        {"square wave at 1.7 ms, measured 0.3 % high", 1000, 1.7e-3, 0, 50, Carre, 1.003, 0, 1000},
        {"1.3 periods", 65, 1e-3, 0, 20, Sinus, 1, 0, 50},
        {"0.6 period: all the samples", 30, 1e-3, 0, 20, Sinus, 1, 0, 30},
    };
    for (const Cas& c : cas) {
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> bruit(-1, 1);
        std::vector<double> x(static_cast<size_t>(c.n)), y(x.size());
        for (int i = 0; i < c.n; ++i) {
            x[i] = c.x0 + i * c.te;
            const double phase = c.f * i * c.te + 0.07;
            y[i] = (c.forme == Sinus ? 5 * std::sin(2 * kPi * phase)
                                     : (phase - std::floor(phase) < 0.5 ? 5 : -5)) +
                   10 * c.bruit * bruit(gen);
        }
        EXPECT_EQ(EchantillonsPeriodesEntieres(c.n, x.data(), y.data(), c.f * c.mesure), c.attendu) << c.nom;
    }
    std::vector<double> x = Suite(100, 0, 1e-3), y(100, 1);
    EXPECT_EQ(EchantillonsPeriodesEntieres(100, x.data(), y.data(), NAN), 100);
    for (const double f : {0.0, -50.0, HUGE_VAL})
        EXPECT_EQ(MessageLeve([&] { EchantillonsPeriodesEntieres(100, x.data(), y.data(), f); }),
                  "Opération impossible à effectuer")
            << f;
}

TEST_F(CourbesDetection, TangenteEtDeriveeAuPoint) {
    std::vector<double> x = Suite(6, 0, 1), y;
    for (double v : x)
        y.push_back(v * v);
    auto s = Courbe(x, y);
    double pente = 0, b = 0;
    OleCheck(t->Tangente(s.Get(), 2, &pente, &b, WB_FALSE));
    EXPECT_NEAR(pente, 4, 1e-12);
    EXPECT_NEAR(b, -4, 1e-12);
    double v = 0;
    OleCheck(t->DeriveePoint(s.Get(), 0, 3, &v));
    EXPECT_NEAR(v, 6, 1e-12);
    OleCheck(t->Tangente(s.Get(), -1, &pente, &b, WB_FALSE));
    EXPECT_TRUE(std::isnan(pente) && std::isnan(b));
    OleCheck(t->Tangente(s.Get(), 6, &pente, &b, WB_FALSE));
    EXPECT_TRUE(std::isnan(pente) && std::isnan(b));
    OleCheck(t->Tangente(s.Get(), 0, &pente, &b, WB_TRUE));
    EXPECT_EQ(pente, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(CourbesDetection, PolygoneDeBezier) {
    auto s = Courbe({0, 1, 2}, {0, 1, 0});
    auto d = Vide();
    OleCheck(t->Lissage_BezierEx(s.Get(), d.Get()));
    const std::vector<double> x = X(d), y = Y(d);
    const std::vector<double> ax = {0, 0.3375, 0.675, 1, 1.325, 1.6625, 2};
    const std::vector<double> ay = {0, 0.4125, 0.825, 1, 0.825, 0.4125, 0};
    ASSERT_EQ(x.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(x[i], ax[i], 1e-12) << i;
        EXPECT_NEAR(y[i], ay[i], 1e-12) << i;
    }
    auto deux = Courbe({0, 3}, {0, 6});
    OleCheck(t->Lissage_BezierEx(deux.Get(), d.Get()));
    EXPECT_EQ(X(d), (std::vector<double>{0, 1, 2, 3}));
}

TEST_F(CourbesDetection, PointsUniquesTries) {
    auto s = Courbe({1, 1, 2}, {5, 7, 1});
    auto d = Vide();
    OleCheck(t->ValidationUniqueTrie(s.Get(), d.Get()));
    EXPECT_EQ(X(d), (std::vector<double>{1, 2}));
    EXPECT_EQ(Y(d), (std::vector<double>{5, 1}));
    auto desordre = Courbe({3, 1, 2, 1}, {30, 10, 20, 11});
    OleCheck(t->ValidationUniqueTrie(desordre.Get(), d.Get()));
    EXPECT_EQ(X(d), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Y(d)[2], 30);
    // In place, as the document sorts its combined copies: the same points.
    OleCheck(t->ValidationUniqueTrie(desordre.Get(), desordre.Get()));
    EXPECT_EQ(X(desordre), X(d));
    EXPECT_EQ(Y(desordre), Y(d));
}

} // namespace
