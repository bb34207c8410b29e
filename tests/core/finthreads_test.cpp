#include "core/program/finthreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(FinThreads, AttendQueLesAutresThreadsSoientFinis) {
    ASSERT_TRUE(AttendSeulThread(60s)) << NombreThreadsProcessus();
    EXPECT_EQ(NombreThreadsProcessus(), 1);

    // A thread that ends by itself within the delay is waited for.
    auto part = std::make_shared<std::atomic<bool>>(false);
    std::thread([part] {
        while (!*part) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
    }).detach();
    EXPECT_EQ(NombreThreadsProcessus(), 2);
    *part = true;
    EXPECT_TRUE(AttendSeulThread(60s));

    // One that is still running at the deadline is not.
    std::atomic<bool> fin{false};
    std::thread long_([&] {
        while (!fin) std::this_thread::sleep_for(1ms);
    });
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_FALSE(AttendSeulThread(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 100ms);
    fin = true;
    long_.join();
}

// A child process sets the wait up, starts a detached thread that lasts aDuree and returns from
// exit; a handler that exit runs after the wait writes to a pipe whether the child was then alone.
struct TIssueSortie {
    char Seul = 0;
    int Statut = -1;
};

int gTubeSortie = -1;

void EcritSiSeul() {
    const char c = NombreThreadsProcessus() == 1 ? '1' : '0';
    if (write(gTubeSortie, &c, 1) != 1) _exit(3);
}

TIssueSortie SortieAvecThread(std::chrono::milliseconds aDelai, std::chrono::milliseconds aDuree) {
    int tube[2];
    if (pipe2(tube, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(tube[0]);
        gTubeSortie = tube[1];
        // Registered first: run after the wait.
        std::atexit(EcritSiSeul);
        AttendThreadsALaSortie(aDelai);
        std::thread([aDuree] { std::this_thread::sleep_for(aDuree); }).detach();
        std::exit(0);
    }
    close(tube[1]);
    TIssueSortie r;
    int statut = 0;
    // The child ends on its own: a hang (an exit waiting for a thread past its delay) is killed after
    // two minutes and fails instead of blocking the run.
    const auto limite = std::chrono::steady_clock::now() + 120s;
    while (waitpid(pid, &statut, WNOHANG) == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(5ms);
    if (waitpid(pid, &statut, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &statut, 0);
    }
    r.Statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    pollfd p{tube[0], POLLIN, 0};
    if (poll(&p, 1, 0) != 1 || read(tube[0], &r.Seul, 1) != 1) r.Seul = 0;
    close(tube[0]);
    return r;
}

TEST(FinThreads, LaSortieAttendLesThreadsQuiFinissent) {
    struct TCas {
        std::chrono::milliseconds Delai, Duree;
        char Seul;
    };
    // The threads that outlive the wait last ten minutes: an exit that waited for them would be
    // killed, so a clean exit shows it went on, however slow the machine.
    const TCas cas[] = {
        {60000ms, 100ms, '1'}, // ends within the delay: exit waits for it
        {0ms, 600000ms, '0'},  // no wait set up
        {50ms, 600000ms, '0'}, // still running at the deadline: exit goes on
    };
    for (const TCas& c : cas) {
        const TIssueSortie r = SortieAvecThread(c.Delai, c.Duree);
        EXPECT_EQ(r.Statut, 0) << c.Delai.count();
        EXPECT_EQ(r.Seul, c.Seul) << c.Delai.count();
    }
}

} // namespace
