// The simulated reference meter seen from the wire: its answers to the command lines, the range it
// takes for a value, its faults, and closing it while a host still talks to it.
#include "sim/multimetresimule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A bare host on the terminal's path: raw lines out, the next answer line in.
class Hote {
public:
    explicit Hote(const std::string& chemin) {
        fd = ::open(chemin.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ~Hote() { ::close(fd); }
    void Envoie(const std::string& s) {
        ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }
    // The next line (without CR LF), or "" when nothing comes within ms: a minute for an answer
    // awaited, a short while where the meter must stay silent.
    std::string Ligne(int ms = 60000) {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < fin) {
            const size_t p = recu.find("\r\n");
            if (p != std::string::npos) {
                std::string l = recu.substr(0, p);
                recu.erase(0, p + 2);
                return l;
            }
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 10) <= 0) continue;
            char bloc[128];
            const ssize_t n = ::read(fd, bloc, sizeof bloc);
            if (n > 0) recu.append(bloc, static_cast<size_t>(n));
        }
        return "";
    }
    std::string Question(const std::string& q, int ms = 60000) {
        Envoie(q + "\r\n");
        return Ligne(ms);
    }
    static constexpr int kSilence = 500;
    int fd = -1;
    std::string recu;
};

TEST(MultimetreSimule, RepondAuxCommandes) {
    TMultimetreSimule sim;
    Hote h(sim.Chemin());
    EXPECT_EQ(h.Question("SENSE:FUNCTION?"), "VOLTAGE:DC");
    h.Envoie("sense:function 'current:ac'\r\n");
    EXPECT_EQ(h.Question("SENSE:FUNCTION?"), "CURRENT:AC");
    sim.DefinitGuillemetsFonction(true);
    EXPECT_EQ(h.Question("SENSE:FUNCTION?"), "'CURRENT:AC'");
    // An unknown function changes nothing.
    h.Envoie("SENSE:FUNCTION TEMPERATURE\r\n");
    EXPECT_EQ(h.Question("SENSE:FUNCTION?"), "'CURRENT:AC'");

    EXPECT_EQ(h.Question("SAMPLE:RATE?"), "MEDIUM");
    h.Envoie("SAMPLE:RATE FAST\r\n");
    EXPECT_EQ(h.Question("SAMPLE:RATE?"), "FAST");

    sim.DefinitLecture(-0.0125);
    EXPECT_EQ(h.Question("FETCh?"), "-1.250000E-02");
    sim.DefinitVirguleDecimale(true);
    EXPECT_EQ(h.Question("FETCH?"), "-1,250000E-02");
    EXPECT_EQ(sim.NombreLectures(), 2);
    // A line ended by LF alone is a command too.
    EXPECT_EQ((h.Envoie("SAMPLE:RATE?\n"), h.Ligne()), "FAST");
}

TEST(MultimetreSimule, CalibreChoisiPourUneValeur) {
    TMultimetreSimule sim;
    Hote h(sim.Chemin());
    EXPECT_EQ(h.Question("SENSE:VOLTAGE:DC:RANGE:AUTO?"), "ON");
    struct Cas {
        const char* valeur;
        double calibre;
    };
    // The smallest range that holds |v|, the largest when none does.
    for (const Cas& c :
         {Cas{"20", 100}, Cas{"0.6", 1}, Cas{"1", 1}, Cas{"-5", 10}, Cas{"5000", 1000}, Cas{"0", 0.1}}) {
        SCOPED_TRACE(c.valeur);
        h.Envoie(std::string("SENSE:VOLTAGE:DC:RANGE ") + c.valeur + "\r\n");
        const std::string r = h.Question("SENSE:VOLTAGE:DC:RANGE?");
        EXPECT_DOUBLE_EQ(std::stod(r), c.calibre);
        EXPECT_DOUBLE_EQ(sim.Calibre("VOLTAGE:DC"), c.calibre);
    }
    EXPECT_EQ(h.Question("SENSE:VOLTAGE:DC:RANGE:AUTO?"), "OFF");
    // A text that is no number changes nothing.
    h.Envoie("SENSE:VOLTAGE:DC:RANGE abc\r\n");
    EXPECT_DOUBLE_EQ(std::stod(h.Question("SENSE:VOLTAGE:DC:RANGE?")), 0.1);
    h.Envoie("SENSE:VOLTAGE:DC:RANGE:AUTO ON\r\n");
    EXPECT_EQ(h.Question("SENSE:VOLTAGE:DC:RANGE:AUTO?"), "ON");
    // Each function keeps its own range.
    EXPECT_DOUBLE_EQ(std::stod(h.Question("SENSE:CURRENT:DC:RANGE?")), 10);
    // Functions without ranges do not answer range queries.
    EXPECT_EQ(h.Question("SENSE:FREQUENCY:RANGE?", Hote::kSilence), "");
}

TEST(MultimetreSimule, FautesEtLecturesScriptees) {
    TMultimetreSimule sim;
    Hote h(sim.Chemin());
    int appels = 0;
    sim.DefinitSourceLecture([&](const std::string& fonction, double calibre) {
        ++appels;
        // The source may look at the meter itself.
        return fonction == sim.Fonction() ? calibre : -1.0;
    });
    EXPECT_EQ(h.Question("FETCh?"), "+1.000000E+03");
    EXPECT_EQ(appels, 1);
    sim.DefinitReponseLecture("#@!");
    EXPECT_EQ(h.Question("FETCh?"), "#@!");
    sim.DefinitMuet(true);
    EXPECT_EQ(h.Question("FETCh?", Hote::kSilence), "");
    EXPECT_EQ(h.Question("SENSE:FUNCTION?", Hote::kSilence), "");
    sim.DefinitMuet(false);
    sim.DefinitDelaiReponse(60);
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_EQ(h.Question("SENSE:FUNCTION?"), "VOLTAGE:DC");
    EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(50));
    EXPECT_EQ(sim.Commandes().back(), "SENSE:FUNCTION?");
}

TEST(MultimetreSimule, FermeSansAttendreMemeSiLHoteParle) {
    TMultimetreSimule sim;
    Hote h(sim.Chemin());
    sim.DefinitDelaiReponse(180000);
    // The meter is in its long delay before an answer (three minutes), and the host keeps sending a
    // line without end.
    h.Envoie("FETCh?\r\n");
    h.Envoie(std::string(6000, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto debut = std::chrono::steady_clock::now();
    sim.Ferme();
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(60));
    sim.Ferme(); // twice is harmless
    // Without a host at all, the destructor ends too.
    TMultimetreSimule seul;
}

} // namespace
