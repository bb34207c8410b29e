/*
 * Runs a driver call on a detached thread while the caller waits in short slices and keeps the
 * interface alive. Two shared objects link the sides: the occupation, which admits one call per
 * driver, and the call state, which brings back completion and any exception. Both are held by
 * shared pointer because the worker may outlive the wait.
 */
#include "drivers/serie/appelpilote.h"

#include "shared/runtime.h"
#include "shared/safecall.h"

#include <thread>

bool TOccupationPilote::Occupe() {
    std::lock_guard<std::mutex> verrou(m_);
    return enCours_ > 0;
}

void TOccupationPilote::AttendreLibre() {
    std::unique_lock<std::mutex> verrou(m_);
    // Has no time limit, and must not be called from inside a driver call on the same occupation:
    // the count would never reach zero.
    cv_.wait(verrou, [this] { return enCours_ == 0; });
}

TDelaisPilote& DelaisPilote() {
    static TDelaisPilote d;
    return d;
}

namespace {
struct TEtatAppel {
    std::mutex m;
    std::condition_variable cv;
    bool fini = false;
    std::exception_ptr erreur;
};
} // namespace

TFinAppel TAppelPilote::Executer(const std::shared_ptr<TOccupationPilote>& occupation, std::function<void()> corps,
                                 std::chrono::milliseconds delai) {
    {
        std::lock_guard<std::mutex> verrou(occupation->m_);
        // Test and increment share one lock, so two callers cannot both enter. A window event
        // handled during the wait that calls the same driver again gets Occupe.
        if (occupation->enCours_ > 0) return TFinAppel::Occupe;
        ++occupation->enCours_;
    }
    auto etat = std::make_shared<TEtatAppel>();
    try {
        std::thread([etat, occupation, corps = std::move(corps)]() mutable {
            std::exception_ptr erreur;
            try {
                corps();
            } catch (...) {
                erreur = std::current_exception();
            }
            // The driver's references go before the driver is declared free.
            corps = nullptr;
            // Free before the caller learns the call returned, so that it may call again at once.
            {
                std::lock_guard<std::mutex> verrou(occupation->m_);
                --occupation->enCours_;
            }
            occupation->cv_.notify_all();
            {
                std::lock_guard<std::mutex> verrou(etat->m);
                etat->erreur = erreur;
                etat->fini = true;
            }
            etat->cv.notify_all();
        }).detach();
    } catch (...) {
        // The thread could not be started, so nobody else would give this place back.
        std::lock_guard<std::mutex> verrou(occupation->m_);
        --occupation->enCours_;
        throw;
    }

    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        {
            std::unique_lock<std::mutex> verrou(etat->m);
            // Waits 10 ms at a time, so Escape and window events are looked at between slices.
            // Completion is tested first: a call that has just ended wins over Escape and the
            // deadline.
            etat->cv.wait_for(verrou, std::chrono::milliseconds(10), [&] { return etat->fini; });
            if (etat->fini) {
                if (etat->erreur) std::rethrow_exception(etat->erreur);
                return TFinAppel::Termine;
            }
        }
        if (PiroxEscapeEnfonce()) throw EArretUtilisateur();
        if (std::chrono::steady_clock::now() >= fin) return TFinAppel::Delai;
        PiroxTraiterMessages();
    }
}

void AttendRelachementEchapBorne(std::chrono::milliseconds delai) {
    // One second at most, then the search starts anyway: only a press made after its start stops it.
    const auto fin = std::chrono::steady_clock::now() + std::min<std::chrono::milliseconds>(delai, std::chrono::seconds(1));
    while (PiroxEscapeEnfonce() && std::chrono::steady_clock::now() < fin) {
        PiroxTraiterMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PiroxOublieTouches();
}
