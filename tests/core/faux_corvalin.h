// A companion program played by the tests: it listens on its socket, keeps each frame received and
// acknowledges it.
#pragma once

#include "core/program/canalinstance.h"

#include <atomic>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs the receiving end of a canal in a thread of its own, so that a test can send to it and then
// read what arrived. The thread appends under the lock, and Trames returns a copy taken under the
// same lock.
class TFauxCorvalin {
public:
    explicit TFauxCorvalin(const std::string& chemin) : canal_(chemin), fil_([this] { Sert(); }) {}
    ~TFauxCorvalin() {
        fin_ = true;
        fil_.join();
    }
    std::vector<std::pair<int32_t, std::string>> Trames() {
        std::lock_guard<std::mutex> v(verrou_);
        return trames_;
    }

private:
    void Sert() {
        while (!fin_) {
            pollfd p{canal_.Descripteur(), POLLIN, 0};
            // The 10 ms limit lets the loop see fin_ when nothing arrives.
            poll(&p, 1, 10);
            canal_.TraiterConnexions([this](int32_t type, const std::string& donnees) {
                std::lock_guard<std::mutex> v(verrou_);
                trames_.emplace_back(type, donnees);
                return 0;
            });
        }
    }
    TCanalInstance canal_;
    std::atomic<bool> fin_{false};
    std::mutex verrou_;
    std::vector<std::pair<int32_t, std::string>> trames_;
    // Declared last, so the thread starts once the members Sert uses exist.
    std::thread fil_;
};

