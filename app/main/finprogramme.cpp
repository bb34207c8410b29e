#include "app/main/finprogramme.h"

#include "core/base/langue/i18n.h"
#include "core/program/instanceunique.h"

#include <QCoreApplication>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace finprogramme {
namespace {
using Horloge = std::chrono::steady_clock;

struct TGardien {
    std::mutex verrou;
    std::condition_variable reveil;
    std::optional<Horloge::time_point> echeance;
    std::function<void()> liberation;
    std::string message;
    bool arret = false;
    std::thread fil;

    void Veille() {
        std::unique_lock<std::mutex> l(verrou);
        while (!arret) {
            if (!echeance) {
                reveil.wait(l);
                continue;
            }
            if (reveil.wait_until(l, *echeance) != std::cv_status::timeout) continue;
            if (!echeance || Horloge::now() < *echeance || arret) continue;
            // Past the bound: the user asked to quit long enough ago.
            std::fprintf(stderr, "%s\n", message.c_str());
            if (liberation) liberation();
            std::fflush(nullptr);
            _exit(0);
        }
    }
};

TGardien& Gardien() {
    // Never destroyed: the watchdog may outlive the static objects' destruction at exit.
    static TGardien* g = new TGardien;
    return *g;
}
} // namespace

void Active(std::function<void()> liberation) {
    TGardien& g = Gardien();
    std::lock_guard<std::mutex> l(g.verrou);
    g.liberation = std::move(liberation);
    // Translated here, on the thread that reads the language.
    g.message = i18n::_("Fin du programme forcée : un travail en cours ne s'est pas arrêté");
    g.arret = false;
    if (!g.fil.joinable()) g.fil = std::thread([&g] { g.Veille(); });
}

void Desactive() {
    TGardien& g = Gardien();
    {
        std::lock_guard<std::mutex> l(g.verrou);
        g.arret = true;
        g.echeance.reset();
        g.liberation = {};
    }
    g.reveil.notify_all();
    if (g.fil.joinable()) g.fil.join();
}

bool Actif() {
    TGardien& g = Gardien();
    std::lock_guard<std::mutex> l(g.verrou);
    return g.fil.joinable() && !g.arret;
}

void Arme(std::chrono::milliseconds delai) {
    TGardien& g = Gardien();
    {
        std::lock_guard<std::mutex> l(g.verrou);
        if (!g.fil.joinable() || g.arret) return;
        g.echeance = Horloge::now() + delai;
    }
    g.reveil.notify_all();
}

void Desarme() {
    TGardien& g = Gardien();
    {
        std::lock_guard<std::mutex> l(g.verrou);
        g.echeance.reset();
    }
    g.reveil.notify_all();
}

void FermetureAcceptee(std::chrono::milliseconds delai) {
    if (!Actif()) return;
    AnnonceFinInstance();
    Arme(delai);
    // Every event loop returns (a modal window's, a reading's); a loop of the program's own that
    // serves the events ends with its work, or the watchdog ends the process.
    QCoreApplication::exit(0);
}

} // namespace finprogramme
