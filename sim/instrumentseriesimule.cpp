/*
 * Runs a thread that reads requests ended by a carriage return on the master side of a
 * pseudo-terminal and answers the identity one. The constructor starts the thread last, once both
 * descriptors are set, and the destructor joins it before closing them, so Servir never polls a
 * closed descriptor. When no terminal is obtained, the path stays empty and no thread starts.
 */
#include "sim/instrumentseriesimule.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

TInstrumentSerieSimule::TInstrumentSerieSimule(std::string genre) : genre_(std::move(genre)) {
    maitre_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (maitre_ < 0) return;
    char nom[128] = {};
    if (grantpt(maitre_) != 0 || unlockpt(maitre_) != 0 || ptsname_r(maitre_, nom, sizeof nom) != 0) {
        close(maitre_);
        maitre_ = -1;
        return;
    }
    chemin_ = nom;
    // Held open so that the terminal keeps its settings between the driver's openings.
    esclave_ = open(nom, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (esclave_ >= 0) {
        termios t{};
        if (tcgetattr(esclave_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(esclave_, TCSANOW, &t);
        }
    }
    service_ = std::thread([this] { Servir(); });
}

TInstrumentSerieSimule::~TInstrumentSerieSimule() {
    fin_ = true;
    if (service_.joinable()) service_.join();
    if (esclave_ >= 0) close(esclave_);
    if (maitre_ >= 0) close(maitre_);
}

void TInstrumentSerieSimule::Servir() {
    std::string recu;
    while (!fin_) {
        // The 20 ms limit bounds how long the destructor waits for the loop to see fin_.
        pollfd p{maitre_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
        char tampon[128];
        const ssize_t n = read(maitre_, tampon, sizeof tampon);
        if (n <= 0) continue;
        recu.append(tampon, static_cast<size_t>(n));
        size_t fin;
        // Requests may arrive split or joined: "ID" then "N?\rIDN?\r" gives two answers, and an
        // unfinished tail stays in recu.
        while ((fin = recu.find('\r')) != std::string::npos) {
            const std::string requete = recu.substr(0, fin);
            recu.erase(0, fin + 1);
            if (requete == "IDN?" && !muet_) {
                const std::string reponse = "PIROX-" + genre_ + "\r";
                // Counted before it is sent: the driver may read the answer and its caller look at
                // the count before this thread runs again.
                ++reponses_;
                // A failed or partial write takes the count back.
                if (write(maitre_, reponse.data(), reponse.size()) != static_cast<ssize_t>(reponse.size())) --reponses_;
            }
        }
        if (recu.size() > 1024) recu.clear();
    }
}
