// A capture clock that moves only when told (Avance); its waits end then, or at a stop.
#pragma once

#include "video/horlogecapture.h"

#include <condition_variable>
#include <mutex>

class THorlogeCaptureManuelle final : public THorlogeCapture {
public:
    TInstant Maintenant() override {
        std::lock_guard<std::mutex> v(fVerrou);
        return fMaintenant;
    }
    void AttendJusqua(TInstant aInstant, const std::atomic<bool>& aArret) override {
        std::unique_lock<std::mutex> v(fVerrou);
        // The condition is tested before sleeping and after each wake-up, so an instant already
        // reached returns at once.
        fCondition.wait(v, [&] { return fMaintenant >= aInstant || aArret; });
    }
    void Reveille() override {
        { std::lock_guard<std::mutex> v(fVerrou); }
        // Taking the mutex first lets a waiter that has just tested aArret fall asleep before the
        // notification, which would otherwise be lost.
        fCondition.notify_all();
    }
    void Avance(std::chrono::nanoseconds aDuree) {
        {
            std::lock_guard<std::mutex> v(fVerrou);
            fMaintenant += aDuree;
        }
        // Notified after unlocking, so woken threads need not wait for this one.
        fCondition.notify_all();
    }

private:
    std::mutex fVerrou;
    std::condition_variable fCondition;
    TInstant fMaintenant{std::chrono::hours(1)};
};
