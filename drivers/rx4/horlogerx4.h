// The system's steady clock for the RX4 access layer (tests give a simulated one).
#pragma once

#include "drivers/usb/horlogeq7.h"

#include <chrono>
#include <thread>

class THorlogeReelleRX4 final : public THorlogeQ7 {
public:
    uint64_t MicroSecondes() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Attendre(uint64_t microSecondes) override { std::this_thread::sleep_for(std::chrono::microseconds(microSecondes)); }
    void Ceder() override { std::this_thread::sleep_for(std::chrono::microseconds(200)); }
};
