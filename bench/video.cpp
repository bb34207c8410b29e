// Frame stepping, seeking and the detection pass on a 1280 × 720 MPEG-4 clip at 25 frames per
// second with a key frame every 25 frames (written once per run in a private folder). And the
// refusal of a damaged 2 GiB video (its first 4 KiB, then zeros: a sparse file): the time its
// bounded probe takes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "tests/video/clipsynthetique.h"
#include "video/detecteurmouvement.h"
#include "video/playervideo.h"

namespace {

constexpr int kImages = 100;

const std::string& Clip() {
    // Kept to the very end: the clean-up at exit still reads it.
    static const std::string& nom = *new std::string([] {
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
    }());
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

void BM_RefusVideoZeros2Gio(benchmark::State& state) {
    const std::string nom = std::filesystem::path(Clip()).parent_path() / "zeros2g.avi";
    {
        std::ifstream f(Clip(), std::ios::binary);
        std::string entete(4096, '\0');
        f.read(entete.data(), static_cast<std::streamsize>(entete.size()));
        std::ofstream(nom, std::ios::binary | std::ios::trunc)
            .write(entete.data(), static_cast<std::streamsize>(entete.size()));
    }
    if (::truncate(nom.c_str(), off_t{2} << 30) != 0) {
        state.SkipWithError("no sparse file");
        return;
    }
    for (auto _ : state) {
        TPlayerVideo player;
        bool refuse = false;
        try {
            player.SetFileName(nom);
        } catch (const std::exception&) {
            refuse = true;
        }
        if (!refuse) state.SkipWithError("opened");
    }
    std::filesystem::remove(nom);
}
BENCHMARK(BM_RefusVideoZeros2Gio)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
