// The channel between instances never waits on a peer: slow connections and a flood of new ones do
// not keep a legitimate sender from its answer, each turn stops at its budget, a frame not whole
// within the read delay is dropped (both on an injected clock), and the frames of one process are
// handled in the order it connected.
#include "core/program/canalinstance.h"
#include "tests/core/connexion_locale.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// A listening socket standing for a receiver the test drives by hand (-1 if it cannot listen).
int Ecoute(const std::string& chemin) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, chemin.data(), chemin.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One whole frame as a sender writes it.
std::string Trame(int32_t type, const std::string& donnees) {
    std::string t = "PXM1";
    for (uint32_t v : {static_cast<uint32_t>(type), static_cast<uint32_t>(donnees.size())})
        for (int i = 0; i < 4; ++i)
            t += static_cast<char>((v >> (8 * i)) & 0xFF);
    return t + donnees;
}

// A clock the test moves by hand.
struct HorlogeManuelle {
    std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
    TCanalInstance::THorloge Fonction() {
        return [this] { return t; };
    }
};
} // namespace

TEST(CanalFlot, UnExpediteurLegitimeEstServiPendantUnFlot) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    std::atomic<bool> fini{false};

    // Sixteen slow peers: each sends its header one byte at a time, a byte every 100 ms.
    std::vector<std::thread> lents;
    for (int k = 0; k < 16; ++k)
        lents.emplace_back([&] {
            int fd = -1;
            while (fd < 0 && !fini)
                fd = Connecte(chemin);
            if (fd < 0) return;
            const char entete[] = "PXM1\xff\xff\xff\xff\x05\x00\x00\x00";
            for (size_t i = 0; i < 12 && !fini; ++i) {
                send(fd, entete + i, 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(100ms);
            }
            while (!fini)
                std::this_thread::sleep_for(10ms);
            close(fd);
        });
    // A flood of new connections that send nothing or a few bytes, then hang on or leave.
    std::thread flot([&] {
        std::vector<int> ouvertes;
        for (int k = 0; !fini && k < 4000; ++k) {
            const int fd = Connecte(chemin);
            if (fd < 0) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (k % 3 == 0) send(fd, "PXM", 3, MSG_NOSIGNAL);
            if (k % 2 == 0)
                close(fd);
            else
                ouvertes.push_back(fd);
        }
        for (int fd : ouvertes)
            close(fd);
    });

    std::this_thread::sleep_for(50ms);
    std::atomic<TCanalInstance::TEnvoi> envoi{TCanalInstance::TEnvoi::Absent};
    std::atomic<int32_t> reponse{0};
    std::thread legitime([&] {
        int32_t r = 0;
        // Generous deadlines: this checks that the sender is answered, not how fast.
        envoi = TCanalInstance::Envoyer(chemin, TCanalInstance::TypeTexte, "/home/eleve/TP/mesure.pirox", &r, 30s,
                                        30s);
        reponse = r;
    });
    std::vector<std::string> textes;
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (textes.empty() && envoi.load() == TCanalInstance::TEnvoi::Absent &&
           std::chrono::steady_clock::now() < limite) {
        pollfd pf{canal.Descripteur(), POLLIN, 0};
        poll(&pf, 1, canal.EnAttente() > 0 ? 5 : 50);
        canal.TraiterConnexions([&](int32_t type, const std::string& d) {
            EXPECT_EQ(type, TCanalInstance::TypeTexte);
            textes.push_back(d);
            return 7;
        });
        EXPECT_LE(canal.EnAttente(), TCanalInstance::MaxConnexions);
    }
    // Serves until the sender has its answer.
    const auto limite2 = std::chrono::steady_clock::now() + 30s;
    while (envoi.load() == TCanalInstance::TEnvoi::Absent && std::chrono::steady_clock::now() < limite2) {
        canal.TraiterConnexions([](int32_t, const std::string&) { return 0; });
        std::this_thread::sleep_for(5ms);
    }
    legitime.join();
    fini = true;
    flot.join();
    for (auto& t : lents)
        t.join();
    ASSERT_EQ(textes.size(), 1u);
    EXPECT_EQ(textes[0], "/home/eleve/TP/mesure.pirox");
    EXPECT_EQ(envoi.load(), TCanalInstance::TEnvoi::Recu);
    EXPECT_EQ(reponse.load(), 7);
}

// A receiver too busy to read a connection closes it unanswered: the sender sends its frame again
// and gets the answer of the second try.
TEST(CanalFlot, UneConnexionFermeeSansReponseEstReessayee) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    const int ecoute = Ecoute(chemin);
    ASSERT_GE(ecoute, 0);
    std::string recu;
    std::thread recepteur([&] {
        close(accept(ecoute, nullptr, nullptr)); // dropped unread
        const int fd = accept(ecoute, nullptr, nullptr);
        char entete[12];
        if (recv(fd, entete, 12, MSG_WAITALL) == 12) {
            uint32_t n = 0;
            std::memcpy(&n, entete + 8, 4);
            recu.assign(n, '\0');
            if (n > 0) recv(fd, recu.data(), n, MSG_WAITALL);
            const unsigned char reponse[8] = {'P', 'X', 'R', '1', 7, 0, 0, 0};
            send(fd, reponse, sizeof(reponse), MSG_NOSIGNAL);
        }
        close(fd);
    });
    int32_t r = 0;
    EXPECT_EQ(TCanalInstance::Envoyer(chemin, TCanalInstance::TypeTexte, "mesure.pirox", &r, 10s, 10s),
              TCanalInstance::TEnvoi::Recu);
    recepteur.join();
    close(ecoute);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(recu, "mesure.pirox");
}

// The receiver drops a connection while its frame is still being written (too big for the socket's
// buffer): the sender does not give up, it sends the frame again.
TEST(CanalFlot, UneConnexionCoupeePendantLEcritureEstReessayee) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    const int ecoute = Ecoute(chemin);
    ASSERT_GE(ecoute, 0);
    const std::string grande(4u << 20, 'g');
    size_t recus = 0;
    std::thread recepteur([&] {
        close(accept(ecoute, nullptr, nullptr)); // dropped while the sender waits to write the rest
        const int fd = accept(ecoute, nullptr, nullptr);
        char entete[12];
        if (recv(fd, entete, 12, MSG_WAITALL) == 12) {
            uint32_t n = 0;
            std::memcpy(&n, entete + 8, 4);
            std::string donnees(n, '\0');
            if (n > 0 && recv(fd, donnees.data(), n, MSG_WAITALL) == static_cast<ssize_t>(n) && donnees == grande)
                recus = n;
            const unsigned char reponse[8] = {'P', 'X', 'R', '1', 7, 0, 0, 0};
            send(fd, reponse, sizeof(reponse), MSG_NOSIGNAL);
        }
        close(fd);
    });
    int32_t r = 0;
    EXPECT_EQ(TCanalInstance::Envoyer(chemin, 0, grande, &r, 10s, 10s), TCanalInstance::TEnvoi::Recu);
    shutdown(ecoute, SHUT_RDWR); // a receiver still waiting for the second try stops waiting
    recepteur.join();
    close(ecoute);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(recus, grande.size());
}

TEST(CanalFlot, UnTourSArreteASonBudgetEtLeResteVientEnsuite) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    HorlogeManuelle h;
    canal.DefinirHorloge(h.Fonction());
    // Ten whole frames wait; each handler call takes 1 ms of the clock.
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(TCanalInstance::Poster(chemin, 0, std::string(1, static_cast<char>('a' + k))),
                  TCanalInstance::TEnvoi::Transmis);
    std::string recus;
    auto gestionnaire = [&](int32_t, const std::string& d) {
        recus += d;
        h.t += 1ms;
        return 0;
    };
    const auto parTour = std::chrono::duration_cast<std::chrono::milliseconds>(TCanalInstance::BudgetParTour).count();
    EXPECT_EQ(canal.TraiterConnexions(gestionnaire), parTour);
    EXPECT_EQ(recus.size(), static_cast<size_t>(parTour));
    for (int tour = 0; tour < 10 && recus.size() < 10; ++tour)
        canal.TraiterConnexions(gestionnaire);
    EXPECT_EQ(recus, "abcdefghij");
    EXPECT_EQ(canal.EnAttente(), 0u);
}

TEST(CanalFlot, UneTrameIncompleteEstAbandonneeApresLeDelaiDeLecture) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    HorlogeManuelle h;
    canal.DefinirHorloge(h.Fonction());
    const int fd = Connecte(chemin);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, "PXM1", 4, MSG_NOSIGNAL), 4);
    int appels = 0;
    auto gestionnaire = [&](int32_t, const std::string&) {
        ++appels;
        return 0;
    };
    canal.TraiterConnexions(gestionnaire);
    EXPECT_EQ(canal.EnAttente(), 1u);
    h.t += TCanalInstance::DelaiLecture - 1ms;
    canal.TraiterConnexions(gestionnaire);
    EXPECT_EQ(canal.EnAttente(), 1u);
    h.t += 2ms;
    canal.TraiterConnexions(gestionnaire);
    EXPECT_EQ(canal.EnAttente(), 0u);
    // Closed unanswered.
    char c;
    EXPECT_EQ(recv(fd, &c, 1, 0), 0);
    close(fd);
    EXPECT_EQ(appels, 0);
}

// A sender connects, then writes: the receiver may accept the connection before its bytes arrive. The
// next frame that sender posts must not overtake it (a closing then an identity would leave the closed
// name in the lists). A connection found empty after the next one was accepted, or another process's,
// holds nobody.
TEST(CanalFlot, LesTramesDUnExpediteurGardentLeurOrdre) {
    enum class TAvant { EcritSaTrame, RienEncore, Ferme }; // the first connection, before "b" is posted
    struct TCas {
        const char* nom;
        bool autreProcessus; // the first connection comes from another process
        TAvant avant;
        std::string attendu;
    };
    const TCas cas[] = {
        {"meme expediteur, acceptee avant d'ecrire", false, TAvant::EcritSaTrame, "ab"},
        {"meme processus, encore muette (un autre fil)", false, TAvant::RienEncore, "b"},
        {"meme processus, fermee sans trame", false, TAvant::Ferme, "b"},
        {"autre processus, trame deja ecrite", true, TAvant::EcritSaTrame, "ba"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        TDossierTemporaire tmp;
        const std::string chemin = tmp / "pirox.sock";
        TCanalInstance canal(chemin);
        // A clock that stands still: no turn stops at its budget.
        HorlogeManuelle h;
        canal.DefinirHorloge(h.Fonction());
        std::string recus;
        auto gestionnaire = [&](int32_t, const std::string& d) {
            recus += d;
            return 0;
        };

        int fd = -1;
        pid_t enfant = -1;
        int ordre[2] = {-1, -1}, connecte[2] = {-1, -1};
        // Whatever fails, the descriptors are closed and the child (waiting on its pipe) ends.
        struct TRangement {
            int& fd;
            pid_t& enfant;
            int (&ordre)[2];
            int (&connecte)[2];
            ~TRangement() {
                for (int p : {fd, ordre[0], ordre[1], connecte[0], connecte[1]})
                    if (p >= 0) close(p);
                if (enfant > 0) waitpid(enfant, nullptr, 0);
            }
        } rangement{fd, enfant, ordre, connecte};
        if (c.autreProcessus) {
            ASSERT_EQ(pipe(ordre), 0);
            ASSERT_EQ(pipe(connecte), 0);
            enfant = fork();
            ASSERT_GE(enfant, 0);
            if (enfant == 0) {
                const int f = Connecte(chemin);
                char x = f >= 0 ? 'c' : 'x';
                if (write(connecte[1], &x, 1) != 1 || f < 0) _exit(2);
                if (read(ordre[0], &x, 1) == 1 && x == 'e') {
                    const std::string t = Trame(0, "a");
                    if (send(f, t.data(), t.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(t.size())) _exit(3);
                }
                _exit(0);
            }
            char x = 0;
            ASSERT_EQ(read(connecte[0], &x, 1), 1);
            ASSERT_EQ(x, 'c');
        } else {
            fd = Connecte(chemin);
            ASSERT_GE(fd, 0);
        }
        canal.TraiterConnexions(gestionnaire);
        ASSERT_EQ(canal.EnAttente(), 1u); // accepted, nothing to read yet

        switch (c.avant) {
        case TAvant::EcritSaTrame:
            if (c.autreProcessus) {
                ASSERT_EQ(write(ordre[1], "e", 1), 1);
                int statut = 0;
                ASSERT_EQ(waitpid(enfant, &statut, 0), enfant);
                enfant = -1;
                EXPECT_EQ(WEXITSTATUS(statut), 0);
            } else {
                const std::string t = Trame(0, "a");
                ASSERT_EQ(send(fd, t.data(), t.size(), MSG_NOSIGNAL), static_cast<ssize_t>(t.size()));
            }
            break;
        case TAvant::RienEncore:
            break;
        case TAvant::Ferme:
            close(fd);
            fd = -1;
            break;
        }
        ASSERT_EQ(TCanalInstance::Poster(chemin, 0, "b"), TCanalInstance::TEnvoi::Transmis);
        canal.TraiterConnexions(gestionnaire);
        EXPECT_EQ(recus, c.attendu);
        EXPECT_EQ(canal.EnAttente(), c.avant == TAvant::RienEncore ? 1u : 0u);
    }
}

// A frame too big to be read in one turn, then a small one from the same sender: the small one waits.
TEST(CanalFlot, UneGrandeTrameLueEnPlusieursToursGardeSonRang) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    const std::string grande(3u << 20, 'g');
    std::thread expediteur([&] {
        // The big frame's writes last until the receiver has read most of it; then the next one.
        TCanalInstance::Poster(chemin, 0, grande);
        TCanalInstance::Poster(chemin, 0, "p");
    });
    std::vector<size_t> tailles;
    const auto limite = std::chrono::steady_clock::now() + 30s;
    while (tailles.size() < 2 && std::chrono::steady_clock::now() < limite) {
        pollfd pf{canal.Descripteur(), POLLIN, 0};
        poll(&pf, 1, canal.EnAttente() > 0 ? 1 : 20);
        canal.TraiterConnexions([&](int32_t, const std::string& d) {
            tailles.push_back(d.size());
            return 0;
        });
    }
    expediteur.join();
    EXPECT_EQ(tailles, (std::vector<size_t>{grande.size(), 1u}));
}
