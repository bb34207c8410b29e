// Driver calls that may wait on an instrument (presence, transfers, readings) run on a worker thread
// while the calling thread pumps window events and watches Escape; a deadline or Escape ends the wait.
// A call cut short this way keeps running inside the driver: until it returns, that driver is neither
// called again nor unloaded (TOccupationPilote).
#pragma once

#include "shared/unknown.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Calls of one driver running on worker threads.
class TOccupationPilote {
public:
    bool Occupe();
    // Blocks until no call runs inside the driver.
    void AttendreLibre();

private:
    friend class TAppelPilote;
    std::mutex m_;
    std::condition_variable cv_;
    int enCours_ = 0;
};

// Deadlines of the waits on instruments; program-wide, tests shorten them.
struct TDelaisPilote {
    std::chrono::milliseconds Presence{5000};
    std::chrono::milliseconds Transfert{120000};
    std::chrono::milliseconds Lecture{60000};
    // Longest wait for Escape to be released before a search starts.
    std::chrono::milliseconds RelachementEchap{10000};
};
TDelaisPilote& DelaisPilote();

enum class TFinAppel { Termine, Delai, Occupe };

class TAppelPilote {
public:
    // Runs `corps` on a worker thread; `corps` must own what it uses (driver references by value).
    // Termine: it returned (its exception is raised again here); Delai: the deadline passed first;
    // Occupe: an earlier call still runs inside the driver, nothing was called. Escape raises the
    // user's stop (EArretUtilisateur) and leaves the call running.
    static TFinAppel Executer(const std::shared_ptr<TOccupationPilote>& occupation, std::function<void()> corps,
                              std::chrono::milliseconds delai);

    // The same for a call returning a value; empty unless it returned.
    template <class R>
    static std::optional<R> Valeur(const std::shared_ptr<TOccupationPilote>& occupation, std::function<R()> appel,
                                   std::chrono::milliseconds delai, TFinAppel* fin = nullptr) {
        auto resultat = std::make_shared<std::optional<R>>();
        const TFinAppel f = Executer(
            occupation, [resultat, appel = std::move(appel)] { *resultat = appel(); }, delai);
        if (fin) *fin = f;
        if (f != TFinAppel::Termine) return std::nullopt;
        return *resultat;
    }
};

// Waits while Escape is held down, at most `delai`; raises the user's stop if it is still down then.
void AttendRelachementEchapBorne(std::chrono::milliseconds delai);
