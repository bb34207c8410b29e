#include "../chemins_construction.h"
#include "core/program/canalinstance.h"
#include "core/program/repertoireprive.h"
#include "core/program/verrouinstance.h"
#include "shared/safecall.h"
#include "tests/core/connexion_locale.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {
using namespace std::chrono_literals;

const std::string kInstance = std::string(CheminConstruction()) + "/tests/fixtures/core/pirox_instance";
const std::string kSansReponse =
    "pirox_instance est déjà en cours d'exécution mais ne répond pas : une nouvelle copie démarre\n";

mode_t Mode(const std::string& chemin) {
    struct stat st {};
    lstat(chemin.c_str(), &st);
    return st.st_mode;
}

TEST(DemarrageInstance, DossierPrive) {
    TDossierTemporaire tmp;
    // Created with mode 0700 (parents included).
    const std::string neuf = tmp / "run/pirox/";
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    PrepareRepertoirePrive(neuf);
    EXPECT_TRUE(S_ISDIR(Mode(neuf)));
    EXPECT_EQ(Mode(neuf) & 0777, 0700u);

    // A folder of ours left open to others is closed.
    const std::string ouvert = tmp / "ouvert";
    ASSERT_EQ(mkdir(ouvert.c_str(), 0755), 0);
    chmod(ouvert.c_str(), 0777);
    PrepareRepertoirePrive(ouvert);
    EXPECT_EQ(Mode(ouvert) & 0777, 0700u);

    // A symbolic link (planted in a shared temporary folder) and a plain file are refused.
    ASSERT_EQ(symlink(neuf.c_str(), (tmp / "lien").c_str()), 0);
    EXPECT_THROW(PrepareRepertoirePrive(tmp / "lien"), EOleSysError);
    ASSERT_EQ(close(open((tmp / "fichier").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    try {
        PrepareRepertoirePrive(tmp / "fichier");
        ADD_FAILURE() << "un fichier accepté comme dossier";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(std::string(e.what()), "Le dossier privé " + (tmp / "fichier") + " n'est pas utilisable");
    }

    // A folder of another user is refused.
    if (geteuid() == 0) {
        const std::string autre = tmp / "autre";
        ASSERT_EQ(mkdir(autre.c_str(), 0700), 0);
        ASSERT_EQ(chown(autre.c_str(), 65534, 65534), 0);
        EXPECT_THROW(PrepareRepertoirePrive(autre), EOleSysError);
    }
}

TEST(DemarrageInstance, NomsDeFichiersSurs) {
    const std::pair<std::string, std::string> cas[] = {
        {"pirox", "pirox"},
        {"piroxMutex", "piroxMutex"},
        {"Mon Pirox-Bio", "Mon%20Pirox-Bio"},
        {"../../etc/x", "%2E.%2F..%2Fetc%2Fx"},
        {".cache", "%2Ecache"},
        {"", "%"},
        {"été", "%C3%A9t%C3%A9"},
    };
    for (const auto& [texte, nom] : cas)
        EXPECT_EQ(NomFichierSur(texte), nom) << texte;

    // Long names stay short enough for a socket path and still differ.
    const std::string long1(300, 'a'), long2 = std::string(299, 'a') + "b";
    EXPECT_LE(NomFichierSur(long1).size(), 64u);
    EXPECT_NE(NomFichierSur(long1), NomFichierSur(long2));
    // Texts differing only by an encoded character never meet.
    EXPECT_NE(NomFichierSur("a b"), NomFichierSur("a%20b"));
}

TEST(DemarrageInstance, VerrouExclusif) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "piroxMutex.lock";
    TVerrouInstance premier, second;
    ASSERT_TRUE(premier.Prendre(chemin));
    EXPECT_EQ(Mode(chemin) & 0777, 0600u);
    EXPECT_FALSE(second.Prendre(chemin));
    EXPECT_FALSE(second.Tenu());
    premier.Libere();
    EXPECT_TRUE(second.Prendre(chemin));
    // Another name is another lock.
    EXPECT_TRUE(premier.Prendre(tmp / "autreMutex.lock"));
    TVerrouInstance troisieme;
    EXPECT_THROW(troisieme.Prendre(tmp / "absent/x.lock"), EOleSysError);
}

// Serves the channel until the handler has run n times or the delay ends.
int Sert(TCanalInstance& canal, int n, const TCanalInstance::TGestionnaire& gestionnaire,
         std::chrono::milliseconds delai = 60000ms) {
    int total = 0;
    const auto limite = std::chrono::steady_clock::now() + delai;
    while (total < n && std::chrono::steady_clock::now() < limite) {
        pollfd pf{canal.Descripteur(), POLLIN, 0};
        poll(&pf, 1, 50);
        total += canal.TraiterConnexions(gestionnaire);
    }
    return total;
}

TEST(DemarrageInstance, CanalAllerRetour) {
    TDossierTemporaire tmp;
    const std::string chemin = TCanalInstance::CheminCanal(tmp.Chemin(), "Mon Pirox");
    EXPECT_EQ(chemin, tmp / "Mon%20Pirox.sock");
    TCanalInstance canal(chemin);

    std::atomic<int> reponse{0};
    std::atomic<TCanalInstance::TEnvoi> envoi{TCanalInstance::TEnvoi::Absent};
    std::thread expediteur([&] {
        int32_t r = 0;
        envoi = TCanalInstance::Envoyer(chemin, TCanalInstance::TypeTexte, "/home/eleve/TP 1/été.rx", &r);
        reponse = r;
    });
    std::vector<std::pair<int32_t, std::string>> recus;
    EXPECT_EQ(Sert(canal, 1,
                   [&](int32_t type, const std::string& d) {
                       recus.emplace_back(type, d);
                       return 42;
                   }),
              1);
    expediteur.join();
    EXPECT_EQ(envoi.load(), TCanalInstance::TEnvoi::Recu);
    EXPECT_EQ(reponse.load(), 42);
    ASSERT_EQ(recus.size(), 1u);
    EXPECT_EQ(recus[0].first, -1);
    EXPECT_EQ(recus[0].second, "/home/eleve/TP 1/été.rx");

    // A block of data, zero bytes included, and an empty one.
    const std::string bloc("\x00\x01\xFF\x00z", 5);
    std::thread deux([&] {
        TCanalInstance::Envoyer(chemin, 0, bloc);
        TCanalInstance::Envoyer(chemin, 2, "");
    });
    recus.clear();
    Sert(canal, 2, [&](int32_t type, const std::string& d) {
        recus.emplace_back(type, d);
        return 0;
    });
    deux.join();
    ASSERT_EQ(recus.size(), 2u);
    EXPECT_EQ(recus[0], std::make_pair(int32_t{0}, bloc));
    EXPECT_EQ(recus[1], std::make_pair(int32_t{2}, std::string()));
}

// Connects without the sender's protocol and writes raw bytes, blocking while the queue is full.
int ConnexionBrute(const std::string& chemin) { return Connecte(chemin, false); }

std::string Entete(const char* magic, int32_t type, uint32_t taille) {
    std::string e(magic, 4);
    for (uint32_t v : {static_cast<uint32_t>(type), taille})
        for (int i = 0; i < 4; ++i)
            e += static_cast<char>((v >> (8 * i)) & 0xFF);
    return e;
}

TEST(DemarrageInstance, CanalRefuseLesTramesInvalides) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    int appels = 0;
    const auto gestionnaire = [&](int32_t, const std::string&) {
        ++appels;
        return 0;
    };
    const std::string trames[] = {
        Entete("XXXX", -1, 3) + "abc",                          // not our protocol
        Entete("PXM1", -1, TCanalInstance::TailleMaxTrame + 1), // oversized: nothing allocated
        Entete("PXM1", -1, 100) + "seulement une partie",       // cut short
        std::string("PXM"),                                     // header cut short
    };
    for (const std::string& t : trames) {
        const int fd = ConnexionBrute(chemin);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, t.data(), t.size(), MSG_NOSIGNAL), static_cast<ssize_t>(t.size()));
        shutdown(fd, SHUT_WR);
        canal.TraiterConnexions(gestionnaire);
        // Closed unanswered (reset when bytes were left unread).
        char c;
        EXPECT_LE(recv(fd, &c, 1, 0), 0);
        close(fd);
    }
    EXPECT_EQ(appels, 0);
    // The channel still serves a sound frame afterwards.
    std::thread t([&] { TCanalInstance::Envoyer(chemin, -1, "ok"); });
    EXPECT_EQ(Sert(canal, 1, gestionnaire), 1);
    t.join();
    // A sender refuses to build an oversized frame.
    EXPECT_EQ(TCanalInstance::Envoyer(chemin, 0, std::string(TCanalInstance::TailleMaxTrame + 1, 'x'),
                                      nullptr, 0ms),
              TCanalInstance::TEnvoi::Refuse);
}

TEST(DemarrageInstance, CanalRefuseUnAutreUtilisateur) {
    if (geteuid() != 0) GTEST_SKIP() << "changer d'utilisateur demande les droits root";
    TDossierTemporaire tmp;
    chmod(tmp.Chemin().c_str(), 0777);
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    chmod(chemin.c_str(), 0777);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const auto r = TCanalInstance::Envoyer(chemin, -1, "intrus", nullptr, 60000ms, 60000ms);
        _exit(r == TCanalInstance::TEnvoi::Refuse ? 0 : 4);
    }
    int appels = 0;
    const auto limite = std::chrono::steady_clock::now() + 150s;
    int statut = 0;
    while (waitpid(pid, &statut, WNOHANG) == 0 && std::chrono::steady_clock::now() < limite) {
        pollfd pf{canal.Descripteur(), POLLIN, 0};
        poll(&pf, 1, 20);
        canal.TraiterConnexions([&](int32_t, const std::string&) {
            ++appels;
            return 0;
        });
    }
    EXPECT_EQ(appels, 0);
    EXPECT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0) << "l'intrus n'a pas vu sa trame refusée";
}

TEST(DemarrageInstance, CanalAbsentOuAbandonne) {
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    EXPECT_EQ(TCanalInstance::Envoyer(chemin, -1, "x", nullptr, 100ms), TCanalInstance::TEnvoi::Absent);

    // A socket left by a killed instance is replaced.
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, chemin.data(), chemin.size());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        close(fd);
    }
    EXPECT_EQ(TCanalInstance::Envoyer(chemin, -1, "x", nullptr, 100ms), TCanalInstance::TEnvoi::Absent);
    {
        TCanalInstance canal(chemin);
        std::thread t(
            [&] { EXPECT_EQ(TCanalInstance::Envoyer(chemin, -1, "x"), TCanalInstance::TEnvoi::Recu); });
        EXPECT_EQ(Sert(canal, 1, [](int32_t, const std::string&) { return 0; }), 1);
        t.join();
    }
    // The socket goes with its channel.
    struct stat st {};
    EXPECT_NE(lstat(chemin.c_str(), &st), 0);

    // A receiver that never serves: the frame waits in the queue, the sender does not wait forever.
    TCanalInstance occupe(chemin);
    EXPECT_EQ(TCanalInstance::Envoyer(chemin, -1, "plus tard", nullptr, 100ms, 200ms),
              TCanalInstance::TEnvoi::Transmis);
    std::string recu;
    EXPECT_EQ(occupe.TraiterConnexions([&](int32_t, const std::string& d) {
        recu = d;
        return 0;
    }),
              1);
    EXPECT_EQ(recu, "plus tard");
}

// Single instance with real processes, each test with its own private folder.
class DemarrageProcessus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.Chemin().empty());
        ASSERT_EQ(access(kInstance.c_str(), X_OK), 0) << kInstance;
        ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((tmp / "travail").c_str(), 0755), 0);
        env = {{"XDG_RUNTIME_DIR", tmp / "run"},
               {"XDG_CONFIG_HOME", tmp / "config"},
               {"XDG_DATA_HOME", tmp / "data"},
               {"HOME", tmp.Chemin()}};
    }
    std::unique_ptr<TProcessusTest> Lance(const std::vector<std::string>& arguments) {
        return std::make_unique<TProcessusTest>(kInstance, arguments, env, tmp / "travail");
    }
    TDossierTemporaire tmp;
    std::map<std::string, std::string> env;
};

TEST_F(DemarrageProcessus, LeSecondTransmetSonDocumentEtSeTermine) {
    auto premier = Lance({"/_DEBUG_"});
    ASSERT_EQ(premier->AttendLigne("PREMIERE", 60s), "PREMIERE pirox_instance");

    // A path is handed over unchanged, a relative name completed with the sender's folder.
    const std::pair<std::string, std::string> documents[] = {
        {"/home/eleve/TP 1/mesure-2.rx", "/home/eleve/TP 1/mesure-2.rx"},
        {"tp.rx", tmp / "travail/tp.rx"},
    };
    for (const auto& [document, recu] : documents) {
        auto second = Lance({"/SKIN", document});
        EXPECT_EQ(second->Attend(60s), 0) << second->Sortie();
        EXPECT_EQ(second->Sortie(), "TRANSMIS\n");
        EXPECT_EQ(premier->AttendLigne("RECU", 60s), "RECU -1 " + recu);
    }

    // Without a document: the message, and the end.
    auto troisieme = Lance({"/skin"});
    EXPECT_EQ(troisieme->Attend(60s), 1);
    EXPECT_EQ(troisieme->Sortie(), "pirox_instance est déjà en cours d'exécution\n");
    EXPECT_EQ(premier->Attend(0ms), -1) << "le premier doit tourner encore";
}

TEST_F(DemarrageProcessus, UnAutreNomEstUneAutreInstance) {
    auto premier = Lance({});
    ASSERT_FALSE(premier->AttendLigne("PREMIERE", 60s).empty());
    auto autre = Lance({"/FNL:Pirox Bio"});
    EXPECT_EQ(autre->AttendLigne("PREMIERE", 60s), "PREMIERE Pirox Bio");
    // Same base name ("PiroxBio"), so the same lock: it ends at once, with its own name.
    auto meme = Lance({"FNL:Pirox-Bio"});
    EXPECT_EQ(meme->Attend(60s), 1);
    EXPECT_EQ(meme->Sortie(), "Pirox-Bio est déjà en cours d'exécution\n");
    EXPECT_TRUE(AttendFichier(tmp / "run/pirox/PiroxBioMutex.lock", 1s));
    EXPECT_TRUE(AttendFichier(tmp / "run/pirox/Pirox%20Bio.sock", 1s));
}

TEST_F(DemarrageProcessus, ApresSIGKILLUnNouveauDemarrageReussit) {
    auto premier = Lance({});
    ASSERT_FALSE(premier->AttendLigne("PREMIERE", 60s).empty());
    premier->Tue();
    // Its socket is left behind; the lock went with the process.
    struct stat st {};
    EXPECT_EQ(lstat((tmp / "run/pirox/pirox_instance.sock").c_str(), &st), 0);

    auto nouveau = Lance({"/tmp/ouvert.rx"});
    EXPECT_EQ(nouveau->AttendLigne("PREMIERE", 60s), "PREMIERE pirox_instance") << nouveau->Sortie();
    auto second = Lance({"/tmp/suivant.rx"});
    EXPECT_EQ(second->Attend(60s), 0);
    EXPECT_EQ(nouveau->AttendLigne("RECU", 60s), "RECU -1 /tmp/suivant.rx");
}

TEST_F(DemarrageProcessus, VerrouTenuSansCanal) {
    // A process holds the lock but never listens: after waiting for its answer the second start says
    // so and runs on its own, its document not handed over.
    TVerrouInstance verrou;
    PrepareRepertoirePrive(tmp / "run/pirox");
    ASSERT_TRUE(verrou.Prendre(tmp / "run/pirox/pirox_instanceMutex.lock"));
    auto second = Lance({"/tmp/doc.rx"});
    EXPECT_EQ(second->Attend(60s), 3);
    EXPECT_EQ(second->Sortie(), "SEULE " + kSansReponse);
}

// A running instance stopped (SIGSTOP) does not answer: a later start, with or without a document, says
// so and runs on its own; nothing was handed to the stopped one, which takes the next start's document
// once it runs again.
TEST_F(DemarrageProcessus, UneInstanceArreteeNeRecoitRien) {
    auto premier = Lance({});
    ASSERT_EQ(premier->AttendLigne("PREMIERE", 60s), "PREMIERE pirox_instance");
    ASSERT_EQ(kill(premier->Pid(), SIGSTOP), 0);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/tmp/arrete.rx"},
                                                      std::vector<std::string>{"/skin"}}) {
        auto second = Lance(arguments);
        EXPECT_EQ(second->Attend(60s), 3) << arguments[0];
        EXPECT_EQ(second->Sortie(), "SEULE " + kSansReponse) << arguments[0];
    }
    ASSERT_EQ(kill(premier->Pid(), SIGCONT), 0);
    auto apres = Lance({"/tmp/apres.rx"});
    EXPECT_EQ(apres->Attend(60s), 0) << apres->Sortie();
    EXPECT_EQ(apres->Sortie(), "TRANSMIS\n");
    EXPECT_EQ(premier->AttendLigne("RECU", 60s), "RECU -1 /tmp/apres.rx") << premier->Sortie();
}

// An instance that announced its end is waited for, never asked: the start takes its lock once free
// and keeps its document. Without the announcement the holder is asked (a connection arrives).
TEST_F(DemarrageProcessus, UneInstanceQuiSeTermineEstAttendue) {
    PrepareRepertoirePrive(tmp / "run/pirox");
    const std::string chemin = tmp / "run/pirox/pirox_instanceMutex.lock";
    for (const bool annoncee : {true, false}) {
        SCOPED_TRACE(annoncee);
        TVerrouInstance verrou;
        ASSERT_TRUE(verrou.Prendre(chemin));
        if (annoncee) verrou.MarqueFermeture();
        EXPECT_EQ(TVerrouInstance::EnFermeture(chemin), annoncee);
        // The holder's channel: a socket that never answers.
        const std::string socket = tmp / "run/pirox/pirox_instance.sock";
        unlink(socket.c_str());
        const int ecoute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, socket.data(), socket.size());
        ASSERT_EQ(bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        ASSERT_EQ(listen(ecoute, 8), 0);
        // Each look of the start at the lock opens its file.
        const int surveille = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(surveille, chemin.c_str(), IN_OPEN), 0);

        auto second = Lance({"/tmp/gardé.rx"});
        if (annoncee) {
            // Several looks at the lock, and never a connection.
            int ouvertures = 0;
            while (ouvertures < 8) {
                pollfd pf{surveille, POLLIN, 0};
                ASSERT_EQ(poll(&pf, 1, 60000), 1) << second->Sortie();
                alignas(inotify_event) char tampon[4096];
                const ssize_t n = read(surveille, tampon, sizeof(tampon));
                for (ssize_t p = 0; p < n;) {
                    const auto* ev = reinterpret_cast<const inotify_event*>(tampon + p);
                    ouvertures += (ev->mask & IN_OPEN) != 0;
                    p += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                }
            }
            EXPECT_LT(accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC), 0);
            EXPECT_EQ(second->Attend(0ms), -1) << second->Sortie();
            verrou.Libere();
            EXPECT_EQ(second->AttendLigne("PREMIERE", 60s), "PREMIERE pirox_instance") << second->Sortie();
            EXPECT_FALSE(TVerrouInstance::EnFermeture(chemin));
        } else {
            pollfd pf{ecoute, POLLIN, 0};
            EXPECT_EQ(poll(&pf, 1, 60000), 1) << second->Sortie();
        }
        second->Tue();
        close(surveille);
        close(ecoute);
    }
}

TEST_F(DemarrageProcessus, LangueDuDossierDesOptions) {
    // The language saved for this application name in the options folder applies from the start.
    auto premier = Lance({});
    ASSERT_FALSE(premier->AttendLigne("PREMIERE", 60s).empty());
    ASSERT_TRUE(std::filesystem::create_directories(tmp / "config/pirox"));
    std::ofstream(tmp / "config/pirox/pirox_instance.lng") << "[Enregistrement]\r\nValeur=1033\r\n";
    auto second = Lance({});
    EXPECT_EQ(second->Attend(60s), 1);
    EXPECT_EQ(second->Sortie(), "pirox_instance is already running\n");
}

TEST_F(DemarrageProcessus, DossierPriveInutilisable) {
    // The private folder is a file: the start ends with a clear message.
    ASSERT_EQ(close(open((tmp / "run/pirox").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    auto p = Lance({});
    EXPECT_EQ(p->Attend(60s), 2);
    EXPECT_EQ(p->Sortie(), "ECHEC Le dossier privé " + (tmp / "run/pirox/") + " n'est pas utilisable\n");
}
} // namespace
