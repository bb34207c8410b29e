/*
 * Gives the capture its real clock, one stateless object created on the first call and shared by
 * its callers.
 */
#include "video/horlogecapture.h"

#include <thread>

namespace {

class THorlogeReelle final : public THorlogeCapture {
public:
    TInstant Maintenant() override { return std::chrono::steady_clock::now(); }
    // A stop request does not shorten this sleep.
    void AttendJusqua(TInstant aInstant, const std::atomic<bool>&) override { std::this_thread::sleep_until(aInstant); }
};

} // namespace

std::shared_ptr<THorlogeCapture> THorlogeCapture::Reelle() {
    static const std::shared_ptr<THorlogeCapture> h = std::make_shared<THorlogeReelle>();
    return h;
}
