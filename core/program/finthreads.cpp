/*
 * Counts the process's threads through Linux's /proc/self/task and polls that count, sleeping a
 * millisecond between looks, until one thread is left or the delay ends.
 */
#include "core/program/finthreads.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

std::atomic<long long> gDelaiSortieMs{0};

void AttendALaSortie() {
    AttendSeulThread(std::chrono::milliseconds(gDelaiSortieMs.load()));
}

} // namespace

int NombreThreadsProcessus() {
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), fin; !ec && it != fin; it.increment(ec))
        ++n;
    return ec ? 0 : n;
}

bool AttendSeulThread(std::chrono::milliseconds aDelai) {
    const auto limite = std::chrono::steady_clock::now() + aDelai;
    for (;;) {
        // Tested before the deadline, so a zero delay still gets one look. An unreadable count is
        // 0, not 1, and waits out the delay.
        if (NombreThreadsProcessus() == 1) return true;
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void AttendThreadsALaSortie(std::chrono::milliseconds aDelai) {
    // Registered once; a later call only changes the delay.
    if (gDelaiSortieMs.exchange(aDelai.count()) == 0 && aDelai.count() > 0) std::atexit(AttendALaSortie);
}
