// Clock of the Q7 driver: tick counts, short waits and the pause of busy polls. The real clock is
// std::chrono::steady_clock; a simulated box installs its own, which tests advance without sleeping.
#pragma once

#include <cstdint>

class THorlogeQ7 {
public:
    virtual ~THorlogeQ7() = default;
    virtual uint64_t MicroSecondes() = 0;
    virtual void Attendre(uint64_t microSecondes) = 0;
    // Called once per poll of a busy wait.
    virtual void Ceder() = 0;
    // The time the box takes to make an answer ready (a real box needs it; a simulated one's time
    // may pass without the caller sleeping).
    virtual void AttendrePreparation(uint64_t microSecondes) { Attendre(microSecondes); }

    uint64_t Millisecondes() { return MicroSecondes() / 1000; }
    void AttendreMs(uint64_t ms) { Attendre(ms * 1000); }
};

// The clock the driver uses (the real one unless another was installed).
THorlogeQ7& HorlogeQ7();
// Installs a clock (nullptr: back to the real one). The caller keeps it alive while installed.
void DefinirHorlogeQ7(THorlogeQ7* horloge);
// Whether the real clock is the one in use.
bool HorlogeQ7Reelle();
