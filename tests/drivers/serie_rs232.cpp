// The serial port component on a pseudo-terminal: the settings it gives the port, reads and writes
// with their time-outs (nothing to read never hangs), the line-end rules of its line reads, its
// integer reads, the DTR and RTS lines, exclusive opening and a missing port.
#include "drivers/usb/rs232_2004.h"

#include "shared/runtime.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kPortEssai = 9;

// The far end of the line: a pseudo-terminal whose other side the component opens as port kPortEssai.
class Ligne {
public:
    Ligne() {
        fMaitre = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(fMaitre, 0);
        ::grantpt(fMaitre);
        ::unlockpt(fMaitre);
        char nom[128] = {};
        ::ptsname_r(fMaitre, nom, sizeof nom);
        fChemin = nom;
        // Held open so that the component's closing does not hang the line up.
        fEsclave = ::open(nom, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        DefinirCheminPortSerie(kPortEssai, fChemin);
    }
    ~Ligne() {
        DefinirCheminPortSerie(kPortEssai, "");
        ::close(fEsclave);
        ::close(fMaitre);
    }
    void Envoie(const std::string& s) {
        ASSERT_EQ(::write(fMaitre, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }
    // Sends s and waits until the component's end can read it all: the system moves the bytes
    // along a little later, later still on a loaded machine (a minute at most).
    void EnvoieArrive(const std::string& s) {
        const size_t avant = EnAttente();
        Envoie(s);
        const auto fin = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (EnAttente() < avant + s.size() && std::chrono::steady_clock::now() < fin) {
            pollfd p{fEsclave, POLLIN, 0};
            if (EnAttente() == 0)
                ::poll(&p, 1, 100);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(EnAttente(), avant + s.size()) << "never reached the far end";
    }
    // Bytes waiting to be read at the component's end.
    size_t EnAttente() const {
        int n = 0;
        ::ioctl(fEsclave, FIONREAD, &n);
        return static_cast<size_t>(n);
    }
    // What the component wrote, gathered for up to `ms`.
    std::string Recoit(int ms = 200, size_t attendu = SIZE_MAX) {
        std::string r;
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (r.size() < attendu && std::chrono::steady_clock::now() < fin) {
            pollfd p{fMaitre, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char bloc[256];
            const ssize_t n = ::read(fMaitre, bloc, sizeof bloc);
            if (n > 0) r.append(bloc, static_cast<size_t>(n));
        }
        return r;
    }
    // The settings the component gave the terminal, as seen from this end.
    termios Reglages() const {
        termios t{};
        ::tcgetattr(fMaitre, &t);
        return t;
    }
    const std::string& Chemin() const { return fChemin; }
    // Fills the line towards this end until the system takes no more: the component's next
    // writes find no room.
    void Engorge() {
        const std::string bloc(4096, 'z');
        for (int tour = 0; tour < 3; ++tour) {
            for (int i = 0; i < 10000 && ::write(fEsclave, bloc.data(), bloc.size()) > 0; ++i) {
            }
            // The system moves bytes along a little later: fill what that freed too.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    int fMaitre = -1;
    int fEsclave = -1;
    std::string fChemin;
};

class SerieRS232 : public ::testing::Test {
protected:
    void SetUp() override { rs.Parametre().SetPort(kPortEssai); }
    void TearDown() override { PiroxSetEscapeHook(nullptr); }
    Ligne ligne;
    TRS232_2004 rs;
};

template <class F> long long DureeMs(F&& f) {
    const auto debut = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut)
        .count();
}

TEST(SerieParametres, ValeursDeCreationEtLimites) {
    TRS232_2004 rs;
    EXPECT_EQ(rs.TimeOutLecture(), 75);
    EXPECT_EQ(rs.PauseLecture(), 32);
    EXPECT_EQ(rs.PauseEcriture(), 32);
    EXPECT_EQ(rs.Buffer(), 1000u);
    EXPECT_TRUE(rs.PauseLectureActif());
    EXPECT_EQ(rs.FinDeLigne(), "");
    EXPECT_EQ(rs.Parametre().Port(), 1);
    EXPECT_EQ(rs.Parametre().Vitesse(), 9600);
    EXPECT_EQ(rs.Parametre().Parite(), TypeParite::Impair);
    EXPECT_EQ(rs.Parametre().NbreBit(), 8);
    EXPECT_EQ(rs.Parametre().BitDeStop(), TypeBitDeStop::Un);
    EXPECT_EQ(rs.Parametre().GestionDuFlux.TypeDeControle(), TypeControleFlux::Personnalise);
    EXPECT_EQ(rs.Parametre().GestionDuFlux.Emission.Dsr(), TypeXonXoff::Gerer);
    EXPECT_EQ(rs.Parametre().GestionDuFlux.Reception.Dtr(), TypeDTR::GereLeFlux);
    EXPECT_EQ(rs.Parametre().GestionDuFlux.Reception.Rts(), TypeDTR::Inactif);

    rs.SetBuffer(50);
    EXPECT_EQ(rs.Buffer(), 100u);
    rs.SetBuffer(40000);
    EXPECT_EQ(rs.Buffer(), 30720u);
    rs.SetTimeOutLecture(1);
    EXPECT_EQ(rs.TimeOutLecture(), 5);
    rs.SetPauseEcriture(20000);
    EXPECT_EQ(rs.PauseEcriture(), 10000);
    rs.Parametre().SetNbreBit(2);
    EXPECT_EQ(rs.Parametre().NbreBit(), 4);
    rs.Parametre().SetNbreBit(9);
    EXPECT_EQ(rs.Parametre().NbreBit(), 8);
    // A missing port opens nothing and says so.
    rs.Parametre().SetPort(0);
    EXPECT_FALSE(rs.Ouvre());
    EXPECT_FALSE(rs.PortSerieOuvert());
}

TEST(SerieParametres, PresetsDeControleDeFlux) {
    using D = TypeDTR;
    using X = TypeXonXoff;
    struct Cas {
        TypeControleFlux genre;
        D dtr, rts;
        X xr, dsr, cts, xe;
    };
    const Cas cas[] = {
        {TypeControleFlux::Dtr_Dsr, D::GereLeFlux, D::Actif, X::NonGerer, X::Gerer, X::NonGerer, X::NonGerer},
        {TypeControleFlux::Rts_Cts, D::Actif, D::GereLeFlux, X::NonGerer, X::NonGerer, X::Gerer, X::NonGerer},
        {TypeControleFlux::Xon_Xoff, D::Actif, D::Actif, X::Gerer, X::NonGerer, X::NonGerer, X::Gerer},
        {TypeControleFlux::Tous, D::GereLeFlux, D::GereLeFlux, X::Gerer, X::Gerer, X::Gerer, X::Gerer},
        {TypeControleFlux::Aucun, D::Actif, D::Actif, X::NonGerer, X::NonGerer, X::NonGerer, X::NonGerer},
    };
    for (const Cas& c : cas) {
        TGestionDuFlux f;
        f.SetTypeDeControle(c.genre);
        SCOPED_TRACE(static_cast<int>(c.genre));
        EXPECT_EQ(f.Reception.Dtr(), c.dtr);
        EXPECT_EQ(f.Reception.Rts(), c.rts);
        EXPECT_EQ(f.Reception.XonXoff(), c.xr);
        EXPECT_EQ(f.Emission.Dsr(), c.dsr);
        EXPECT_EQ(f.Emission.Cts(), c.cts);
        EXPECT_EQ(f.Emission.XonXoff(), c.xe);
    }
    // The custom kind keeps what was set.
    TGestionDuFlux f;
    f.SetTypeDeControle(TypeControleFlux::Tous);
    f.SetTypeDeControle(TypeControleFlux::Personnalise);
    EXPECT_EQ(f.Emission.Cts(), X::Gerer);
}

TEST_F(SerieRS232, OuvreLaLigneAuxReglagesDemandes) {
    struct Cas {
        int vitesse;
        int bits;
        TypeParite parite;
        TypeBitDeStop stop;
        TypeControleFlux flux;
        speed_t vitesseSysteme;
        tcflag_t taille;
        tcflag_t pariteSysteme; // PARENB | PARODD | CMSPAR
        bool deuxStops, rtsCts, xonSortie, xonEntree;
    };
    const Cas cas[] = {
        {9600, 8, TypeParite::Impair, TypeBitDeStop::Un, TypeControleFlux::Personnalise, B9600, CS8,
         PARENB | PARODD, false, false, false, false},
        {19200, 7, TypeParite::Pair, TypeBitDeStop::Deux, TypeControleFlux::Rts_Cts, B19200, CS7, PARENB,
         true, true, false, false},
        {115200, 8, TypeParite::Sans, TypeBitDeStop::Un, TypeControleFlux::Xon_Xoff, B115200, CS8, 0, false,
         false, true, true},
        {4800, 6, TypeParite::Mark, TypeBitDeStop::UnEtDemi, TypeControleFlux::Aucun, B4800, CS6,
         PARENB | PARODD | CMSPAR, true, false, false, false},
        {1200, 5, TypeParite::Space, TypeBitDeStop::Un, TypeControleFlux::Tous, B1200, CS5, PARENB | CMSPAR,
         false, true, true, true},
        {9600, 8, TypeParite::None, TypeBitDeStop::Un, TypeControleFlux::Dtr_Dsr, B9600, CS8, 0, false, false,
         false, false},
        {9600, 8, TypeParite::Odd, TypeBitDeStop::Un, TypeControleFlux::Aucun, B9600, CS8, PARENB | PARODD,
         false, false, false, false},
        {9600, 8, TypeParite::Even, TypeBitDeStop::Un, TypeControleFlux::Aucun, B9600, CS8, PARENB, false,
         false, false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.vitesse);
        SCOPED_TRACE(static_cast<int>(c.parite));
        TParametre& p = rs.Parametre();
        p.SetVitesse(c.vitesse);
        p.SetNbreBit(c.bits);
        p.SetParite(c.parite);
        p.SetBitDeStop(c.stop);
        p.GestionDuFlux.SetTypeDeControle(c.flux);
        // What the port is given: every setting.
        termios t{};
        t.c_lflag = ICANON | ECHO;
        t.c_iflag = ICRNL;
        t.c_oflag = OPOST;
        ASSERT_TRUE(ReglagesSerie(p, t));
        EXPECT_EQ(cfgetospeed(&t), c.vitesseSysteme);
        EXPECT_EQ(cfgetispeed(&t), c.vitesseSysteme);
        EXPECT_EQ(t.c_cflag & CSIZE, c.taille);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.pariteSysteme);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.deuxStops);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonSortie);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonEntree);
        EXPECT_NE(t.c_cflag & CREAD, 0u);
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        // Raw bytes both ways: no echo, no line-end translation, reads that return at once.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        EXPECT_EQ(t.c_cc[VSTART], 17);
        EXPECT_EQ(t.c_cc[VSTOP], 19);

        // The terminal holds them, but for the data bits and the parity enable that a
        // pseudo-terminal always forces to 8 and off.
        ASSERT_TRUE(rs.Ouvre());
        const termios l = ligne.Reglages();
        EXPECT_EQ(cfgetospeed(&l), c.vitesseSysteme);
        EXPECT_EQ(l.c_cflag & (PARODD | CMSPAR), c.pariteSysteme & (PARODD | CMSPAR));
        EXPECT_EQ((l.c_cflag & CSTOPB) != 0, c.deuxStops);
        EXPECT_EQ((l.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ((l.c_iflag & IXON) != 0, c.xonSortie);
        EXPECT_EQ((l.c_iflag & IXOFF) != 0, c.xonEntree);
        EXPECT_EQ(l.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(l.c_oflag & OPOST, 0u);
    }
}

TEST_F(SerieRS232, ReglagesRefusesLaissentLePortFerme) {
    rs.Parametre().SetVitesse(12345); // no such speed here
    EXPECT_FALSE(rs.Ouvre());
    EXPECT_FALSE(rs.PortSerieOuvert());
    rs.Parametre().SetVitesse(9600);
    rs.Parametre().SetNbreBit(4);
    EXPECT_FALSE(rs.Ouvre());
    EXPECT_FALSE(rs.PortSerieOuvert());
    rs.Parametre().SetNbreBit(8);
    EXPECT_TRUE(rs.Ouvre());
}

TEST_F(SerieRS232, OuvertureRepeteeEtChangementDeParametre) {
    EXPECT_TRUE(rs.Ouvre());
    EXPECT_FALSE(rs.Ouvre()); // nothing changed: purged only
    EXPECT_TRUE(rs.PortSerieOuvert());
    // The purge of a second opening drops what was waiting.
    ligne.EnvoieArrive("perdu\r\n");
    EXPECT_FALSE(rs.Ouvre());
    EXPECT_EQ(rs.LireUneLigneSansRemplissage(), "");
    EXPECT_TRUE(rs.PortSerieVide());
    // A changed parameter reopens with it.
    rs.Parametre().SetVitesse(19200);
    EXPECT_TRUE(rs.Ouvre());
    const termios t = ligne.Reglages();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_TRUE(rs.ReInit());
    // The changed flag is one for every component: another one's change reopens this one too.
    EXPECT_FALSE(rs.Ouvre());
    TRS232_2004 autre;
    autre.SetTimeOutLecture(20);
    EXPECT_TRUE(ParametreSerieModifie()); // creating one sets it
    EXPECT_TRUE(rs.Ouvre());
    EXPECT_FALSE(ParametreSerieModifie());
    rs.Ferme();
    EXPECT_FALSE(rs.PortSerieOuvert());
    // Closed, the buffer size may change again; open, it may not.
    rs.SetBuffer(200);
    EXPECT_EQ(rs.Buffer(), 200u);
    ASSERT_TRUE(rs.Ouvre());
    rs.SetBuffer(500);
    EXPECT_EQ(rs.Buffer(), 200u);
}

TEST_F(SerieRS232, PortAbsentOuDejaPris) {
    DefinirCheminPortSerie(kPortEssai, "/dev/pirox-pas-de-port");
    EXPECT_FALSE(rs.Ouvre());
    EXPECT_FALSE(rs.PortSerieOuvert());
    // Not a terminal.
    DefinirCheminPortSerie(kPortEssai, "/dev/null");
    EXPECT_FALSE(rs.Ouvre());
    DefinirCheminPortSerie(kPortEssai, ligne.Chemin());
    ASSERT_TRUE(rs.Ouvre());
    TRS232_2004 autre;
    autre.Parametre().SetPort(kPortEssai);
    EXPECT_FALSE(autre.Ouvre());
    EXPECT_FALSE(autre.PortSerieOuvert());
    rs.Ferme();
    EXPECT_TRUE(autre.Ouvre());
}

TEST_F(SerieRS232, PortFermeNeLitNiNEcritRien) {
    uint8_t c = 7;
    uint16_t w = 0;
    EXPECT_EQ(rs.LireLigneStandart(), "");
    EXPECT_EQ(rs.LireByte(), 0);
    EXPECT_FALSE(rs.LireUnchar(c));
    EXPECT_FALSE(rs.LireUnWordSP(w));
    EXPECT_FALSE(rs.EcrireLigne("x"));
    EXPECT_FALSE(rs.EcrireByte('x'));
    EXPECT_TRUE(rs.PortSerieVide());
    EXPECT_FALSE(rs.lireDSR());
    rs.EcrireDTR(true);
    EXPECT_EQ(rs.LignesModem(), 0);
}

TEST_F(SerieRS232, LectureSansRienRevientApresLeDelai) {
    ASSERT_TRUE(rs.Ouvre());
    rs.SetTimeOutLecture(100);
    uint8_t c = 0;
    // Bounds far above the time-outs: they only catch a read that waits for data forever.
    EXPECT_LT(DureeMs([&] { EXPECT_EQ(rs.LireLigneStandart(), ""); }), 60000);
    EXPECT_LT(DureeMs([&] { EXPECT_EQ(rs.LireUneSeuleLigne(50), ""); }), 60000);
    EXPECT_LT(DureeMs([&] { EXPECT_EQ(rs.LireLigne(), ""); }), 60000);
    EXPECT_LT(DureeMs([&] { EXPECT_FALSE(rs.LireUnchar(c)); }), 60000);
    EXPECT_LT(DureeMs([&] { EXPECT_EQ(rs.LireByte(), 0); }), 60000);
    // The empty attempts of a fill do take the read time-out.
    EXPECT_GE(DureeMs([&] { rs.RemplirTampon(false, false); }), 90);
}

TEST_F(SerieRS232, FinsDeLigneStandard) {
    ASSERT_TRUE(rs.Ouvre());
    for (const char* fin : {"\r\n", "\r", "\n", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(fin)));
        ligne.EnvoieArrive(std::string("mesure") + fin + "suite" + fin);
        EXPECT_EQ(rs.LireLigneStandart(), "mesure");
        EXPECT_EQ(rs.LireLigneStandart(), "suite");
        EXPECT_EQ(rs.ResteTampon(), 0u);
    }
    // Bytes above 127 are characters like the others.
    ligne.EnvoieArrive("\xB5V\xFF\r\n");
    EXPECT_EQ(rs.LireUneSeuleLigne(50), "\xB5V\xFF");
}

TEST_F(SerieRS232, LigneTropLongueCoupeeACentCaracteres) {
    ASSERT_TRUE(rs.Ouvre());
    const std::string longue(150, 'a');
    ligne.EnvoieArrive(longue.substr(0, 100) + std::string(50, 'b'));
    EXPECT_EQ(rs.LireLigneStandart(), longue.substr(0, 100));
    EXPECT_EQ(rs.ResteTampon(), 50u);
    EXPECT_EQ(rs.LireUneLigneSansRemplissage(), std::string(50, 'b'));
}

TEST_F(SerieRS232, FinDeLigneDuComposantEtLectureSansRemplissage) {
    ASSERT_TRUE(rs.Ouvre());
    rs.SetFinDeLigne("@\n");
    ligne.EnvoieArrive("12,5@\n7@x@\n");
    EXPECT_EQ(rs.LireLigne(), "12,5");
    EXPECT_EQ(rs.LireLigne(), "7@x");
    // Never reads the port: what waits there stays there.
    ligne.EnvoieArrive("plus tard\r\n");
    EXPECT_EQ(rs.LireUneLigneSansRemplissage(), "");
    EXPECT_EQ(rs.LireUneSeuleLigne(50), "plus tard");
}

TEST_F(SerieRS232, LignesArriveesEnPlusieursFois) {
    ASSERT_TRUE(rs.Ouvre());
    // The pieces' gaps stay under the read's time-out however slow the machine: the read then waits
    // that long after the line for more of its 50 bytes.
    rs.SetTimeOutLecture(1500);
    std::thread emetteur([&] {
        for (const char* morceau : {"+1.23", "45E", "+00\r", "\n"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            ligne.Envoie(morceau);
        }
    });
    const std::string lue = rs.LireUneSeuleLigne(50);
    emetteur.join();
    EXPECT_EQ(lue, "+1.2345E+00");
}

// A bounded line read answers a line only with its line end: a line cut short stays in the ring and
// is completed by the next read (its end never read as a line of its own), a line too long is dropped
// up to its end, and one that never ends is dropped within a bound.
TEST_F(SerieRS232, LigneBorneeEntiereSeulement) {
    ASSERT_TRUE(rs.Ouvre());
    rs.SetTimeOutLecture(20);
    using L = TRS232_2004::TLigne;
    std::string lue;
    ligne.EnvoieArrive("+1.23");
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::Incomplete);
    EXPECT_EQ(lue, "+1.23");
    ligne.EnvoieArrive("45E+00\r\n");
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::Complete);
    EXPECT_EQ(lue, "+1.2345E+00");
    EXPECT_EQ(rs.ResteTampon(), 0u);
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::Incomplete);
    EXPECT_EQ(lue, "");
    // Exactly the bound, then one more.
    ligne.EnvoieArrive(std::string(50, 'a') + "\n" + std::string(51, 'b') + "\r\nsuite\r");
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::Complete);
    EXPECT_EQ(lue, std::string(50, 'a'));
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::TropLongue);
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::Complete);
    EXPECT_EQ(lue, "suite");
    // A line that never ends: dropped, within twice the ring's block.
    ligne.EnvoieArrive(std::string(3000, '7'));
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::TropLongue);
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::TropLongue);
    rs.Vider();
    // A line whose end comes late, in several pieces (however late a loaded machine sends them).
    std::thread emetteur([&] {
        for (const char* morceau : {"+2.5", "E-03", "\r\n"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            ligne.Envoie(morceau);
        }
    });
    L etat = L::Incomplete;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (etat != L::Complete && std::chrono::steady_clock::now() < limite)
        etat = rs.LireLigneBornee(50, lue);
    emetteur.join();
    EXPECT_EQ(etat, L::Complete);
    EXPECT_EQ(lue, "+2.5E-03");
    rs.Ferme();
    EXPECT_EQ(rs.LireLigneBornee(50, lue), L::Incomplete);
}

TEST_F(SerieRS232, LecturesDOctetsEtDEntiers) {
    ASSERT_TRUE(rs.Ouvre());
    uint16_t w = 0;
    ligne.EnvoieArrive("\x34\x12");
    EXPECT_TRUE(rs.LireUnWordSP_LSBFirst(w));
    EXPECT_EQ(w, 0x1234);
    ligne.EnvoieArrive("\x34\x12");
    EXPECT_TRUE(rs.LireUnWordSP(w));
    EXPECT_EQ(w, 0x3412);
    ligne.EnvoieArrive("\xFF\xFE");
    int16_t s = 0;
    EXPECT_TRUE(rs.LireUnSmallInt(s));
    EXPECT_EQ(s, -2);
    ligne.EnvoieArrive(std::string("\x01\x02\x03\x04", 4));
    uint32_t d = 0;
    EXPECT_TRUE(rs.LireUnDWORD(d));
    EXPECT_EQ(d, 0x01020304u);
    // Three bytes only: the fourth fails, the three read are kept.
    ligne.EnvoieArrive(std::string("\x0A\x0B\x0C", 3));
    EXPECT_FALSE(rs.LireUnDWORD(d));
    EXPECT_EQ(d, 0x0A0B0Cu);
    // The word reads that do not wait fail on an empty line at once.
    EXPECT_FALSE(rs.LireUnWordSP(w));
    ligne.EnvoieArrive("Z");
    EXPECT_EQ(rs.LireByte(), 'Z');
    EXPECT_EQ(rs.LireChar(), 0);
}

TEST_F(SerieRS232, EcrituresOctetParOctet) {
    ASSERT_TRUE(rs.Ouvre());
    EXPECT_TRUE(rs.EcrireLigne("SENSE:FUNCTION?\r\n"));
    EXPECT_EQ(ligne.Recoit(60000, 17), "SENSE:FUNCTION?\r\n");
    EXPECT_TRUE(rs.EcrireLigne("")); // nothing to send
    EXPECT_TRUE(rs.EcrireByte(0xB5));
    EXPECT_TRUE(rs.EcrireChar('\0'));
    EXPECT_EQ(ligne.Recoit(60000, 2), std::string("\xB5\0", 2));
    // The write pause comes before the bytes.
    rs.SetPauseEcriture(120);
    EXPECT_GE(DureeMs([&] { rs.EcrireByte('x'); }), 110);
    // Switched off, the longest pause is not made.
    rs.SetPauseEcritureActif(false);
    rs.SetPauseEcriture(10000);
    EXPECT_LT(DureeMs([&] { rs.EcrireByte('y'); }), 9000);
    EXPECT_EQ(ligne.Recoit(60000, 2), "xy");
}

TEST_F(SerieRS232, EcritureSansPlaceEchoueApresSonDelai) {
    ASSERT_TRUE(rs.Ouvre());
    rs.SetPauseEcritureActif(false);
    ligne.Engorge();
    // 10 ms per byte plus 10 ms: a bound far above them only catches a write that never returns.
    EXPECT_LT(DureeMs([&] { EXPECT_FALSE(rs.EcrireLigne("0123456789")); }), 60000);
    EXPECT_GE(DureeMs([&] { EXPECT_FALSE(rs.EcrireByte('x')); }), 15);
}

TEST_F(SerieRS232, DelaiDeLectureTropCourtNeLitPasLePort) {
    ASSERT_TRUE(rs.Ouvre());
    ligne.EnvoieArrive("la\r\n");
    rs.SetTimeOutLecture(9);
    rs.RemplirTampon(false, false);
    EXPECT_EQ(rs.ResteTampon(), 0u);
    rs.SetTimeOutLecture(10);
    rs.RemplirTampon(true, false);
    EXPECT_EQ(rs.ResteTampon(), 4u);
}

TEST(SeriePorts, NumerosDesPortsDeLaMachine) {
    namespace fs = std::filesystem;
    const fs::path dossier = fs::temp_directory_path() / ("pirox-tty-" + std::to_string(::getpid()));
    fs::remove_all(dossier);
    // Each with a device behind it, but for the terminals and one unplugged adapter.
    for (const char* nom : {"ttyS1", "ttyS0", "ttyS10", "ttyUSB0", "ttyACM0", "ttyUSB1", "tty1", "console",
                            "ttySAC0", "ttyprintk"}) {
        fs::create_directories(dossier / nom);
        const std::string n = nom;
        if (n != "tty1" && n != "console" && n != "ttyUSB1") fs::create_directories(dossier / nom / "device");
    }
    const std::vector<std::string> attendu = {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1",
                                              "/dev/ttyS10"};
    EXPECT_EQ(ListePortsSerie(dossier.string()), attendu);
    EXPECT_TRUE(ListePortsSerie((dossier / "absent").string()).empty());
    fs::remove_all(dossier);

    // A path set for a number wins; numbers below 1 name nothing.
    DefinirCheminPortSerie(3, "/dev/ttyUSB7");
    EXPECT_EQ(CheminPortSerie(3), "/dev/ttyUSB7");
    DefinirCheminPortSerie(3, "");
    EXPECT_EQ(CheminPortSerie(0), "");
    const std::vector<std::string> machine = ListePortsSerie();
    EXPECT_EQ(CheminPortSerie(1), machine.empty() ? "" : machine[0]);
}

TEST_F(SerieRS232, LignesDTRetRTS) {
    // Created values: DTR handled by the flow (on), RTS inactive (off).
    ASSERT_TRUE(rs.Ouvre());
    EXPECT_EQ(rs.LignesModem() & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR);
    rs.EcrireRTS(true);
    EXPECT_EQ(rs.LignesModem() & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR | TIOCM_RTS);
    rs.EcrireDTR(false);
    EXPECT_EQ(rs.LignesModem() & (TIOCM_DTR | TIOCM_RTS), TIOCM_RTS);
    rs.EcrireRTS(false);
    EXPECT_EQ(rs.LignesModem() & (TIOCM_DTR | TIOCM_RTS), 0);
    // A pseudo-terminal has no DSR line.
    EXPECT_FALSE(rs.lireDSR());
    // Each opening sets the lines from the reception settings.
    rs.Parametre().GestionDuFlux.Reception.SetDtr(TypeDTR::Inactif);
    rs.Parametre().GestionDuFlux.Reception.SetRts(TypeDTR::Actif);
    ASSERT_TRUE(rs.Ouvre());
    EXPECT_EQ(rs.LignesModem() & (TIOCM_DTR | TIOCM_RTS), TIOCM_RTS);
}

TEST_F(SerieRS232, ViderEtViderMax) {
    ASSERT_TRUE(rs.Ouvre());
    ligne.EnvoieArrive("ancien\r\n");
    EXPECT_FALSE(rs.PortSerieVide());
    EXPECT_GT(rs.ResteTampon(), 0u);
    rs.Vider();
    EXPECT_EQ(rs.ResteTampon(), 0u);
    ligne.EnvoieArrive("encore\r\n");
    rs.ViderMax();
    EXPECT_TRUE(rs.PortSerieVide());
    ligne.EnvoieArrive("neuf\r\n");
    EXPECT_EQ(rs.LireLigneStandart(), "neuf");
}

TEST_F(SerieRS232, EchapArreteUneAttenteSansMessage) {
    ASSERT_TRUE(rs.Ouvre());
    rs.SetTimeOutLecture(10000);
    PiroxSetEscapeHook([] { return true; });
    try {
        rs.LireLigneStandart();
        FAIL() << "Escape ignored";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ARRET);
    }
}

} // namespace
