// The process helper of the start-up tests leaves nothing behind: what the program started dies with
// it, whether the test kills it, gives up waiting for it, or lets it end on its own.
#include "tests/core/demarrage_processus.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Running (zombies and vanished processes count as ended).
bool Vivant(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string texte;
    if (!std::getline(stat, texte)) return false;
    const size_t fin = texte.rfind(')');
    return fin != std::string::npos && fin + 2 < texte.size() && texte[fin + 2] != 'Z';
}

bool AttendFin(pid_t pid) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Vivant(pid)) {
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

enum class Fin { Tue, DelaiDepasse, FinNormale };

struct Cas {
    const char* nom;
    const char* script;  // prints the pid of a long-lived child, then waits for it or not
    Fin fin;
};

}  // namespace

TEST(ProcessusTest, LesDescendantsMeurentAvecLeProgramme) {
    const Cas cas[] = {
        {"tué par le test", "sleep 100 & echo \"fils $!\"; wait", Fin::Tue},
        {"délai d'attente dépassé", "sleep 100 & echo \"fils $!\"; wait", Fin::DelaiDepasse},
        {"fini seul en laissant un fils", "sleep 100 & echo \"fils $!\"", Fin::FinNormale},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        pid_t fils = -1;
        {
            TProcessusTest p("/bin/sh", {"-c", c.script}, {});
            ASSERT_TRUE(p.Lance());
            const std::string ligne = p.AttendLigne("fils ", std::chrono::seconds(60));
            ASSERT_FALSE(ligne.empty()) << p.Sortie();
            fils = static_cast<pid_t>(std::stol(ligne.substr(5)));
            ASSERT_TRUE(Vivant(fils));
            switch (c.fin) {
            case Fin::Tue:
                p.Tue();
                EXPECT_FALSE(Vivant(p.Pid()));
                break;
            case Fin::DelaiDepasse:
                EXPECT_EQ(p.Attend(std::chrono::milliseconds(50)), -1);
                break;
            case Fin::FinNormale:
                EXPECT_EQ(p.Attend(std::chrono::seconds(60)), 0);
                EXPECT_TRUE(Vivant(fils));
                break;
            }
        }
        EXPECT_TRUE(AttendFin(fils)) << "le processus " << fils << " a survécu";
        if (Vivant(fils)) kill(fils, SIGKILL);
    }
}

TEST(ProcessusTest, LeProgrammeNeLitPasLeTerminal) {
    TProcessusTest p("/bin/sh", {"-c", "cat; echo fini"}, {});
    ASSERT_TRUE(p.Lance());
    EXPECT_EQ(p.Attend(std::chrono::seconds(60)), 0);
    EXPECT_NE(p.Sortie().find("fini"), std::string::npos);
}
