/*
 * Holds the driver's current clock in one file-local pointer, which every accessor goes through
 * and which starts on the static real clock.
 */
#include "drivers/usb/horlogeq7.h"

#include <chrono>
#include <thread>

namespace {
class THorlogeReelle final : public THorlogeQ7 {
public:
    uint64_t MicroSecondes() override {
        using namespace std::chrono;
        // The epoch is arbitrary, so only differences between two readings mean anything.
        return static_cast<uint64_t>(
            duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Attendre(uint64_t microSecondes) override {
        // May sleep longer than asked, so callers needing elapsed time must reread the clock.
        std::this_thread::sleep_for(std::chrono::microseconds(microSecondes));
    }
    void Ceder() override { std::this_thread::yield(); }
};

THorlogeReelle gReelle;
THorlogeQ7* gHorloge = &gReelle;
} // namespace

THorlogeQ7& HorlogeQ7() { return *gHorloge; }
void DefinirHorlogeQ7(THorlogeQ7* horloge) { gHorloge = horloge ? horloge : &gReelle; }
// Compares addresses, so it turns true again after a nullptr install.
bool HorlogeQ7Reelle() { return gHorloge == &gReelle; }
