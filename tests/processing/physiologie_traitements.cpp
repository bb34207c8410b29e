// Physiology processing on synthetic signals: heart and respiratory rates, cycle volumes, O2 and
// VO2 quantities, crests.
#include "processing/physiologie/traitementspecifique.h"
#include "tests/processing/courbes_document.h"

#include <cmath>
#include <numbers>

namespace {
using std::numbers::pi;

class Physiologie : public DocumentCourbes {
public:
    ComPtr<ITraitementSpecifique> t = TExceptionCOM::Create<TTraitementSpecifique>();

    // Narrow pulses (20 ms wide) at `bpm` beats per minute over `duree` seconds, sampled at fe.
    ComPtr<ICourbe2D> Pouls(double bpm, double duree, double fe) {
        const int n = static_cast<int>(std::lround(duree * fe)) + 1;
        std::vector<double> x(n), y(n);
        const double periode = 60 / bpm;
        for (int i = 0; i < n; ++i) {
            x[i] = i / fe;
            const double phase = std::fmod(x[i] + 0.3 * periode, periode) - 0.5 * periode;
            y[i] = 0.2 + 1.5 * std::exp(-0.5 * std::pow(phase / 0.02, 2)) + 0.02 * std::sin(2 * pi * 0.3 * x[i]);
        }
        return Courbe(x, y);
    }
    // Volume 0.5·(1 - cos(2π(t - 0.2)/4)): cycles of 1 over 4 s, a first minimum at 0.2 s.
    ComPtr<ICourbe2D> Volume() {
        std::vector<double> x(2001), y(2001);
        for (int i = 0; i <= 2000; ++i) {
            x[i] = i * 0.01;
            y[i] = 0.5 * (1 - std::cos(2 * pi * (x[i] - 0.2) / 4));
        }
        return Courbe(x, y);
    }
    ComPtr<ICourbe2D> O2(double taux, const std::string& unite) {
        auto c = Courbe({0, 10, 20}, {taux, taux, taux});
        OleCheck(Variable(c, false)->Set_Unite(unite));
        return c;
    }
    static std::string Unite(const ComPtr<ICourbe2D>& c) {
        std::string u;
        OleCheck(Variable(c, false)->Get_Unite(&u));
        return u;
    }
    static double Origine(const ComPtr<ICourbe2D>& c) {
        double o = 0;
        OleCheck(c->Get_PointZeroHisto(&o));
        return o;
    }
};

TEST_F(Physiologie, FrequenceCardiaqueDUnTrainDImpulsions) {
    // 72 beats per minute at 1 kHz (used as it is), 500 Hz (resampled to 1 kHz), and a 200-second
    // record at 500 Hz, which would need 200 001 points: 100 000 are used.
    struct Cas {
        double duree, fe;
    };
    for (const Cas c : {Cas{10, 1000}, Cas{10, 500}, Cas{200, 500}}) {
        auto s = Pouls(72, c.duree, c.fe), d = Vide();
        double moyenne = 0;
        OleCheck(t->FrequenceCardiaque(s.Get(), d.Get(), &moyenne, 1));
        const auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
        const size_t battements = static_cast<size_t>(c.duree * 72 / 60);
        ASSERT_GE(Y.size(), battements - 3) << c.duree << " " << c.fe;
        ASSERT_LE(Y.size(), battements);
        for (size_t i = 0; i < Y.size(); ++i)
            EXPECT_NEAR(Y[i], 72, 0.5) << i;
        EXPECT_NEAR(moyenne, 72, 0.1);
        EXPECT_EQ(Unite(d), kUniteBattementsParMinute);
        // The first beat is the origin (its pulse and the trough after it), the rates come at the
        // following beats.
        EXPECT_NEAR(Origine(d), 60 / 72.0 * 0.2 + 0.025, 0.01);
        EXPECT_NEAR(X[0] - Origine(d), 60 / 72.0, 0.01);
    }
    // Four beats per measure: one rate per four beats, still 72.
    auto s = Pouls(72, 10, 1000), d = Vide();
    double moyenne = 0;
    OleCheck(t->FrequenceCardiaque(s.Get(), d.Get(), &moyenne, 4));
    EXPECT_EQ(DocumentCourbes::Y(d).size(), 2u);
    EXPECT_NEAR(moyenne, 72, 0.1);
}

TEST_F(Physiologie, SansEvenementPasDeFrequence) {
    auto plat = Courbe(Suite(3001, 0, 0.001), std::vector<double>(3001, 0.4)), d = Vide();
    double moyenne = -1;
    OleCheck(t->FrequenceCardiaque(plat.Get(), d.Get(), &moyenne, 1));
    EXPECT_EQ(DocumentCourbes::Y(d).size(), 0u);
    EXPECT_EQ(moyenne, 0);
    moyenne = -1;
    OleCheck(t->FrequenceRespiratoire(plat.Get(), d.Get(), &moyenne, 1));
    EXPECT_EQ(DocumentCourbes::Y(d).size(), 0u);
    EXPECT_EQ(moyenne, 0);
    // One point cannot be resampled.
    auto un = Courbe({0}, {1});
    EXPECT_EQ(Echec(t->FrequenceCardiaque(un.Get(), d.Get(), &moyenne, 1)), "Pas assez de points");
    EXPECT_EQ(Echec(t->FrequenceCardiaque(nullptr, d.Get(), &moyenne, 1)), "Pas de courbe à traiter");
}

TEST_F(Physiologie, FrequenceRespiratoireDUnDebit) {
    // A flow of 15 cycles per minute sampled at 50 Hz for 60 s (resampled at 100 Hz).
    std::vector<double> x(3001), y(3001);
    for (int i = 0; i <= 3000; ++i) {
        x[i] = i * 0.02;
        y[i] = 0.8 * std::sin(2 * pi * 0.25 * x[i] + 1);
    }
    auto s = Courbe(x, y), d = Vide();
    double moyenne = 0;
    OleCheck(t->FrequenceRespiratoire(s.Get(), d.Get(), &moyenne, 1));
    const auto Y = DocumentCourbes::Y(d);
    ASSERT_GE(Y.size(), 12u);
    for (double f : Y)
        EXPECT_NEAR(f, 15, 0.2);
    EXPECT_NEAR(moyenne, 15, 0.05);
    EXPECT_EQ(Unite(d), kUniteCyclesParMinute);
}

TEST_F(Physiologie, VolumesParCycle) {
    auto v = Volume(), d = Vide();
    // The first minimum (0.2 s) comes before the first maximum: it only opens the first cycle.
    OleCheck(t->VolumeAirCumule(v.Get(), d.Get(), 0.1, 0.1, WB_FALSE));
    auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(X[i], 4.2 + 4.0 * i, 1e-9);
        EXPECT_NEAR(Y[i], 1, 1e-9);
    }
    EXPECT_NEAR(Origine(d), 0.2, 1e-9);
    OleCheck(t->VolumeAirCumule(v.Get(), d.Get(), 0.1, 0.1, WB_TRUE));
    Y = DocumentCourbes::Y(d);
    EXPECT_NEAR(Y[3], 4, 1e-9);
    // No crest at all: no cycle.
    auto plat = Courbe({0, 1, 2, 3}, {1, 1, 1, 1});
    OleCheck(t->VolumeAirCumule(plat.Get(), d.Get(), 0.1, 0.1, WB_TRUE));
    EXPECT_EQ(DocumentCourbes::Y(d).size(), 0u);
}

TEST_F(Physiologie, O2EtVO2ParCycle) {
    auto v = Volume(), d = Vide();
    // 16.9 % of O2 breathed out: 4 % taken per cycle, 0.04 of volume per cycle of 1.
    auto o2 = O2(16.9, kUniteO2Pourcent);
    OleCheck(t->O2Cumule(o2.Get(), v.Get(), d.Get(), 0.1, 0.1, WB_FALSE));
    auto Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 4u);
    for (double y : Y)
        EXPECT_NEAR(y, 4, 1e-9);
    OleCheck(t->VO2Cumule(o2.Get(), v.Get(), d.Get(), 0.1, 0.1, WB_TRUE));
    Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Y[i], 0.04 * (i + 1), 1e-9);
    EXPECT_EQ(Unite(d), kUniteVO2DepuisPourcent);
    EXPECT_NEAR(Origine(d), 0.2, 1e-9);
    // Mean consumption from the origin (0.2 s, 0): 0.16 in 16 s, 0.6 per minute.
    double conso = 0;
    OleCheck(t->ConsommationMoyenneO2(d.Get(), &conso));
    EXPECT_NEAR(conso, 0.6, 1e-9);
    // Without origin: from the first point.
    OleCheck(d->Set_PointZeroHisto(NAN));
    OleCheck(t->ConsommationMoyenneO2(d.Get(), &conso));
    EXPECT_NEAR(conso, 0.12 * 60 / 12, 1e-9);
    auto vide = Vide();
    OleCheck(t->ConsommationMoyenneO2(vide.Get(), &conso));
    EXPECT_EQ(conso, 0);
    // Another O2 unit gives the other VO2 unit.
    auto autre = O2(16.9, "{00000000-0000-0000-0000-000000000007}");
    OleCheck(t->VO2Cumule(autre.Get(), v.Get(), d.Get(), 0.1, 0.1, WB_TRUE));
    EXPECT_EQ(Unite(d), kUniteVO2);
}

TEST_F(Physiologie, VO2MaxEtIntensiteRespiratoire) {
    // QO2 against heart rate on the line 0.02·f - 1: at 220 - 20 = 200, 3.
    auto q = Courbe({100, 150, 180}, {1, 2, 2.6});
    double vmax = 0;
    OleCheck(t->VO2Max(q.Get(), 20, &vmax));
    EXPECT_NEAR(vmax, 3, 1e-12);
    auto un = Courbe({100}, {1});
    EXPECT_NE(Echec(t->VO2Max(un.Get(), 20, &vmax)), "");
    // 0.04 per cycle of 4 s for 50 kg: 0.04 / 4 · 3600 / 50 = 0.72 per hour and kg.
    auto v = Volume(), d = Vide();
    auto o2 = O2(16.9, kUniteO2Pourcent);
    double moyenne = 0;
    OleCheck(t->IntensiteRespiratoire(o2.Get(), v.Get(), d.Get(), 50, 1, &moyenne));
    EXPECT_NEAR(moyenne, 0.72, 1e-9);
    auto Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 4u);
    for (double y : Y)
        EXPECT_NEAR(y, 0.72, 1e-9);
    EXPECT_EQ(Unite(d), kUniteO2ParMasse);
    // In groups of two cycles: two values, each at its group's last cycle.
    OleCheck(t->IntensiteRespiratoire(o2.Get(), v.Get(), d.Get(), 50, 2, &moyenne));
    ASSERT_EQ(DocumentCourbes::Y(d).size(), 2u);
    EXPECT_NEAR(DocumentCourbes::X(d)[1], 16.2, 1e-9);
    EXPECT_NEAR(DocumentCourbes::Y(d)[0], 0.72, 1e-9);
}

TEST_F(Physiologie, Cretes) {
    // A sine of amplitude 2: with threshold 0 a quarter of the range (1), one crest per period.
    std::vector<double> x(1001), y(1001);
    for (int i = 0; i <= 1000; ++i) {
        x[i] = i * 0.01;
        y[i] = 2 * std::sin(2 * pi * x[i]);
    }
    auto s = Courbe(x, y), d = Vide();
    OleCheck(t->DetectionCreteMaxi(s.Get(), d.Get(), 0));
    auto X = DocumentCourbes::X(d), Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 10u);
    for (size_t i = 0; i < Y.size(); ++i) {
        EXPECT_NEAR(X[i], 0.25 + i, 1e-9);
        EXPECT_NEAR(Y[i], 2, 1e-9);
    }
    OleCheck(t->DetectionCreteMini(s.Get(), d.Get(), NAN));
    Y = DocumentCourbes::Y(d);
    ASSERT_EQ(Y.size(), 10u);
    EXPECT_NEAR(Y[0], -2, 1e-9);
}

} // namespace
