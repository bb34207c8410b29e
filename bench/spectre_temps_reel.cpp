// The real-time spectrum: one redraw of a 5001-point spectrum (a broad band and narrow lines, so
// that the colour band and peak marks are drawn) at 1000 x 600, offscreen. Goal: under 10 ms, so that
// the window's 50 ms refresh never queues.
#include "app/instruments/traceur_str.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {
void Application() {
    static int argc = 1;
    static char nom[] = "bench";
    static char* argv[] = {nom, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
}

void Remplit(TTraceur_STR& t) {
    t.ndata = NbPointsSpectreMax;
    for (int i = 0; i < t.ndata; ++i) {
        const double nm = 340.0 + i * 0.1;
        t.fDataRelativeIrradianceX[static_cast<size_t>(i)] = nm * 1e-9;
        t.fDataRelativeIrradianceY[static_cast<size_t>(i)] = 4000 * std::exp(-std::pow((nm - 550) / 60, 2)) +
                                                            9000 * std::exp(-std::pow((nm - 436) / 0.8, 2)) +
                                                            7000 * std::exp(-std::pow((nm - 546) / 0.8, 2)) +
                                                            5000 * std::exp(-std::pow((nm - 611) / 0.8, 2));
    }
}

void BM_RedessinSpectre(benchmark::State& state) {
    Application();
    TTraceur_STR t;
    t.Taille(1000, 600, 40);
    t.fMesureActive = false;
    Remplit(t);
    t.TraceFond();
    t.TraceSpectrographie();
    for (auto _ : state) {
        t.TraceSpectrographie();
        benchmark::DoNotOptimize(t.ImageSpectre().constBits());
    }
    int pics = 0;
    for (bool p : t.fPics) pics += p;
    state.counters["pics"] = pics;
}
BENCHMARK(BM_RedessinSpectre)->Unit(benchmark::kMillisecond);
} // namespace
