// Frame stepping, seeking and the detection pass on a 1280 × 720 MPEG-4 clip at 25 frames per
// second with a key frame every 25 frames (written once per run in a private folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "tests/video/clipsynthetique.h"
#include "video/detecteurmouvement.h"
#include "video/playervideo.h"

namespace {

constexpr int kImages = 100;

const std::string& Clip() {
    static const std::string nom = [] {
        char modele[] = "/tmp/pirox-bench-video-XXXXXX";
        const std::string dossier = mkdtemp(modele) ? modele : "/tmp";
        const std::string chemin = dossier + "/clip720.avi";
        TOptionsClip o;
        o.Largeur = 1280;
        o.Hauteur = 720;
        o.NombreImages = kImages;
        o.ImagesParSeconde = 25;
        o.Codec = "mpeg4";
        o.Gop = 25;
        o.Rayon = 20;
        o.Disque = [](int i, double& x, double& y) {
            x = 100 + 11 * i;
            y = 200 + (i - 50) * (i - 50) / 10;
            return true;
        };
        EcritClip(chemin, o);
        std::atexit([] { std::filesystem::remove_all(std::filesystem::path(Clip()).parent_path()); });
        return chemin;
    }();
    return nom;
}

void BM_ImageSuivante(benchmark::State& state) {
    TPlayerVideo player;
    player.SetFileName(Clip());
    for (auto _ : state) {
        if (!player.NextFrame()) {
            state.PauseTiming();
            player.FirstFrame();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(player.Frame().Pixels.data());
    }
}
BENCHMARK(BM_ImageSuivante)->Unit(benchmark::kMillisecond);

void BM_PositionQuelconque(benchmark::State& state) {
    TPlayerVideo player;
    player.SetFileName(Clip());
    std::mt19937 alea(3);
    for (auto _ : state) {
        player.SetPosition(static_cast<int64_t>(alea() % kImages));
        benchmark::DoNotOptimize(player.Frame().Pixels.data());
    }
}
BENCHMARK(BM_PositionQuelconque)->Unit(benchmark::kMillisecond);

// One iteration: the detection pass over the whole clip; the rate is in frames per second.
void BM_PasseDetection(benchmark::State& state) {
    TPlayerVideo player;
    player.SetFileName(Clip());
    TDetecteurMouvement detecteur;
    detecteur.Affecte_PlayerVideo(&player);
    player.SetPosition(10);
    detecteur.Init(1280, 720);
    detecteur.DefinirCouleurObjet(210, 360);
    detecteur.Init(1280, 720);
    player.FirstFrame();
    detecteur.DetermineFond();
    int64_t images = 0;
    detecteur.OnMotionDetected = [&](double, double) { ++images; };
    for (auto _ : state) detecteur.DetermineMouvemant();
    state.counters["images/s"] = benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PasseDetection)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
