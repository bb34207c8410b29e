// Simulated time: advances only when the driver waits, polls or talks to a simulated device, so a
// whole run takes no real time and never depends on the machine's speed.
#pragma once

#include "drivers/usb/horlogeq7.h"

#include <cstdint>

class THorlogeSimulee final : public THorlogeQ7 {
public:
    // Cost of one poll of a busy wait.
    static constexpr uint64_t kPasPoll = 100;

    uint64_t MicroSecondes() override { return fMaintenant; }
    void Attendre(uint64_t microSecondes) override { fMaintenant += microSecondes; }
    void Ceder() override { fMaintenant += kPasPoll; }

    void Avancer(uint64_t microSecondes) { fMaintenant += microSecondes; }
    void AvancerJusqua(uint64_t instant) {
        if (instant > fMaintenant) fMaintenant = instant;
    }

private:
    // Starts past zero so that tick counts and deadlines are never 0.
    uint64_t fMaintenant = 10'000'000;
};
