// Simulated time: advances only when the driver waits, polls or talks to a simulated device, so a
// whole run takes no real time and never depends on the machine's speed.
#pragma once

#include "drivers/usb/horlogeq7.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class THorlogeSimulee final : public THorlogeQ7 {
public:
    // Cost of one poll of a busy wait.
    static constexpr uint64_t kPasPoll = 100;

    // In real time the clock is the system's steady clock: the box's waits for its next byte sleep,
    // and a simulated box behind the program's own (real) clock paces its samples as a real one.
    explicit THorlogeSimulee(bool tempsReel = false) : fTempsReel(tempsReel) {}

    bool TempsReel() const { return fTempsReel; }
    uint64_t MicroSecondes() override {
        return fTempsReel ? Reel() + fAvance.load(std::memory_order_relaxed) : fMaintenant;
    }
    void Attendre(uint64_t microSecondes) override {
        if (fTempsReel)
            std::this_thread::sleep_for(std::chrono::microseconds(microSecondes));
        else
            fMaintenant += microSecondes;
    }
    void Ceder() override {
        if (fTempsReel)
            std::this_thread::yield();
        else
            fMaintenant += kPasPoll;
    }
    // The box's own preparation never sleeps: in real time its clock jumps.
    void AttendrePreparation(uint64_t microSecondes) override {
        if (fTempsReel)
            SauterJusqua(MicroSecondes() + microSecondes);
        else
            fMaintenant += microSecondes;
    }

    // Short costs of the link pass by themselves in real time.
    void Avancer(uint64_t microSecondes) {
        if (!fTempsReel) fMaintenant += microSecondes;
    }
    void AvancerJusqua(uint64_t instant) {
        if (fTempsReel) {
            const uint64_t maintenant = MicroSecondes();
            if (instant > maintenant) std::this_thread::sleep_for(std::chrono::microseconds(instant - maintenant));
        } else if (instant > fMaintenant) {
            fMaintenant = instant;
        }
    }
    // As AvancerJusqua, but in real time the clock jumps instead of sleeping and runs ahead of the
    // system's clock from then on (time no stream is paced by passes without a wait).
    void SauterJusqua(uint64_t instant) {
        if (!fTempsReel) {
            AvancerJusqua(instant);
            return;
        }
        const uint64_t maintenant = MicroSecondes();
        if (instant > maintenant) fAvance.fetch_add(instant - maintenant, std::memory_order_relaxed);
    }

private:
    static uint64_t Reel() {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
    bool fTempsReel;
    // How far the real-time clock runs ahead of the system's.
    std::atomic<uint64_t> fAvance{0};
    // Starts past zero so that tick counts and deadlines are never 0.
    uint64_t fMaintenant = 10'000'000;
};
