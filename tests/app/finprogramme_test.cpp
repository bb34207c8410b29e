// The forced end of the program: a process whose work never ends after the user quit ends within the
// bound, and its sockets go with it.
#include "app/main/finprogramme.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(FinProgramme, AStuckProcessEndsAndItsSocketsGo) {
    TDossierTemporaire tmp;
    const std::string socket = tmp / "pirox.sock";
    std::ofstream(socket) << "";
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        finprogramme::Active([socket] { unlink(socket.c_str()); });
        finprogramme::Arme(std::chrono::milliseconds(100));
        // A work that never ends and never serves anything.
        for (;;) pause();
    }
    // Woken by the child's end; a minute at most.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(fd, 0);
    pollfd pf{fd, POLLIN, 0};
    const int pret = poll(&pf, 1, 60000);
    close(fd);
    if (pret != 1) kill(pid, SIGKILL);
    int statut = 0;
    ASSERT_EQ(waitpid(pid, &statut, 0), pid);
    EXPECT_EQ(pret, 1) << "le processus ne s'est pas terminé";
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_NE(access(socket.c_str(), F_OK), 0);
    EXPECT_FALSE(finprogramme::Actif());
}

} // namespace
