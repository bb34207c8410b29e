// The longest pause of the window's event loop while the channel between instances serves sixteen
// slow peers, a flood of new connections and a legitimate sender: one turn of the channel must stay
// within a few milliseconds (the figure is the counter "pause_max_us").
#include "core/program/canalinstance.h"
#include "tests/core/connexion_locale.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;
} // namespace

// Eighteen client threads press on the channel for 3 seconds while this thread plays the event
// loop: it waits in poll, then times one call of TraiterConnexions.
static void BM_PauseBoucleSousFlot(benchmark::State& state) {
    char modele[] = "/tmp/pirox-canal-XXXXXX";
    // mkdtemp writes the name into modele and returns that same buffer, so modele must outlive
    // dossier.
    const char* dossier = mkdtemp(modele);
    if (!dossier) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const std::string chemin = std::string(dossier) + "/pirox.sock";
    double pauseMax = 0, pauseTotale = 0, tours = 0, servis = 0, reponses = 0;
    for (auto _ : state) {
        TCanalInstance canal(chemin);
        std::atomic<bool> fini{false};
        std::vector<std::thread> pairs;
        for (int k = 0; k < 16; ++k)
            pairs.emplace_back([&] {
                int fd = -1;
                // Tries again until the channel accepts the connection or the measure ends.
                while (fd < 0 && !fini)
                    fd = Connecte(chemin);
                const char entete[] = "PXM1\xff\xff\xff\xff\x05\x00\x00\x00";
                // Twelve bytes, one each 100 ms, take about 1.2 s; the string's final zero is not
                // sent. Nothing follows, and the connection stays open until the end.
                for (size_t i = 0; fd >= 0 && i < 12 && !fini; ++i) {
                    // Without MSG_NOSIGNAL, writing to a connection closed by the channel would
                    // raise SIGPIPE and end the benchmark.
                    send(fd, entete + i, 1, MSG_NOSIGNAL);
                    std::this_thread::sleep_for(100ms);
                }
                while (!fini)
                    std::this_thread::sleep_for(10ms);
                if (fd >= 0) close(fd);
            });
        pairs.emplace_back([&] {
            for (int k = 0; !fini; ++k) {
                const int fd = Connecte(chemin);
                if (fd < 0) continue;
                // One attempt in three (k = 0, 3, 6...) leaves three bytes before closing; the
                // others close without a word.
                if (k % 3 == 0) send(fd, "PXM", 3, MSG_NOSIGNAL);
                close(fd);
            }
        });
        pairs.emplace_back([&] {
            while (!fini) {
                int32_t r = 0;
                // Only this thread writes reponses, and it is read after the join, so it needs no
                // atomic.
                if (TCanalInstance::Envoyer(chemin, TCanalInstance::TypeTexte, "/tmp/mesure.pirox", &r, 5s, 5s) ==
                    TCanalInstance::TEnvoi::Recu)
                    reponses += 1;
                std::this_thread::sleep_for(50ms);
            }
        });
        const auto fin = Horloge::now() + 3s;
        while (Horloge::now() < fin) {
            pollfd pf{canal.Descripteur(), POLLIN, 0};
            // Waits less while connections are pending, so that they are looked at again within 5
            // ms even if the descriptor stays quiet. This wait is outside the timed part.
            poll(&pf, 1, canal.EnAttente() > 0 ? 5 : 50);
            const auto t0 = Horloge::now();
            servis += canal.TraiterConnexions([](int32_t, const std::string&) { return 0; });
            const double us = std::chrono::duration<double, std::micro>(Horloge::now() - t0).count();
            pauseMax = std::max(pauseMax, us);
            pauseTotale += us;
            tours += 1;
        }
        fini = true;
        for (auto& t : pairs)
            t.join();
    }
    state.counters["pause_max_us"] = pauseMax;
    // Turns where poll merely timed out count too, which lowers the mean but not the maximum.
    state.counters["pause_moyenne_us"] = tours > 0 ? pauseTotale / tours : 0;
    state.counters["tours"] = tours;
    state.counters["trames_servies"] = servis;
    state.counters["reponses_legitimes"] = reponses;
    // rmdir removes only an empty folder, hence its place after the channel's destruction.
    rmdir(dossier);
}
// One iteration already lasts 3 seconds. Real time is reported because this thread spends much of
// it asleep in poll.
BENCHMARK(BM_PauseBoucleSousFlot)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
