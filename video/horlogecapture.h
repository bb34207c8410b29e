// The capture's time: the steady clock, or another one given to the capture (a test's clock that
// moves only when told).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

class THorlogeCapture {
public:
    using TInstant = std::chrono::steady_clock::time_point;
    virtual ~THorlogeCapture() = default;
    virtual TInstant Maintenant() = 0;
    // Returns at aInstant; a clock that does not move by itself also returns once aArret is set and
    // Reveille has been called.
    virtual void AttendJusqua(TInstant aInstant, const std::atomic<bool>& aArret) = 0;
    virtual void Reveille() {}
    // The steady clock, shared.
    static std::shared_ptr<THorlogeCapture> Reelle();
};
