/*
 * Opens and configures a serial port through termios and offers bytes, lines, words, writes and
 * modem lines on top of it. Setters that change a value raise a process-wide flag, and the next
 * Ouvre then reopens the port with the new settings. Line readers and LireByte take their bytes
 * from a ring filled by RemplirTampon or RemplirTamponCourt, while LireUnchar and the word readers
 * go straight to the descriptor and do not see what the ring holds. The descriptor does not block,
 * so waiting is done in short steps that also look for a stop request.
 */
#include "drivers/usb/rs232_2004.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One flag for the parameters of the whole process: it says that the settings may differ from
// those applied to the open port.
std::atomic<bool> gParametreModifie{false};

// Guards gCheminsPorts and gAfficheur.
std::mutex gVerrouPorts;
// Paths given explicitly for a port number; they take precedence over the detected list.
std::map<int, std::string> gCheminsPorts;
std::function<void(const std::string&)> gAfficheur;

// Called from the wait loops, which sleep 10 or 20 ms at a time, so that a long wait can be
// interrupted.
void TestEchap() {
    if (PiroxEscapeEnfonce()) LeveArret();
}

// Setting the value already held leaves the flag alone, so it does not force the port to be
// reopened.
template <class T> void Change(T& champ, T valeur) {
    if (champ == valeur) return;
    champ = valeur;
    MarqueParametreSerieModifie();
}

// Takes exact table entries, with no rounding: 14400 is not listed, so the answer is false, `out`
// is untouched and the configuration fails.
bool VitesseSysteme(int vitesse, speed_t& out) {
    static const std::pair<int, speed_t> table[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000}};
    for (const auto& [v, s] : table)
        if (v == vitesse) {
            out = s;
            return true;
        }
    return false;
}

// Wait between two read attempts. The fill methods divide FTimeOutLecture by 10 to get their
// number of attempts, so the two values must change together.
constexpr int kAttenteEssaiMs = 10;

// A pseudo-terminal carries bytes, not bits on a wire: the system forces its data size and parity,
// and the C library reports that as a refusal of the whole setting. Everything else is applied.
bool PseudoTerminal(int fd) {
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISCHR(s.st_mode)) return false;
    const unsigned m = major(s.st_rdev);
    // Linux gives major numbers 136 to 143 to the slave side of pseudo-terminals.
    return m >= 136 && m <= 143;
}

} // namespace

bool ParametreSerieModifie() {
    return gParametreModifie.load();
}
void MarqueParametreSerieModifie(bool modifie) {
    gParametreModifie.store(modifie);
}

// Lists the detected ports in a stable order; CheminPortSerie uses the position in this list as
// the port number.
std::vector<std::string> ListePortsSerie(const std::string& dossierClasseTty) {
    static const char* const genres[] = {"ttyUSB", "ttyACM", "ttyS"};
    std::vector<std::pair<std::pair<int, long>, std::string>> trouves;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entree : std::filesystem::directory_iterator(dossierClasseTty, ec)) {
        const std::string nom = entree.path().filename().string();
        for (int g = 0; g < 3; ++g) {
            const std::string genre = genres[g];
            if (nom.size() <= genre.size() || nom.compare(0, genre.size(), genre) != 0) continue;
            const std::string numero = nom.substr(genre.size());
            // Refuses names such as ttySAC0, which begin with ttyS but do not go on with digits.
            // Six digits at most keep std::stol within range.
            if (numero.size() > 6 || numero.find_first_not_of("0123456789") != std::string::npos) continue;
            // Virtual terminals and consoles have no device behind them.
            std::error_code e2;
            if (!std::filesystem::exists(entree.path() / "device", e2)) continue;
            trouves.push_back({{g, std::stol(numero)}, "/dev/" + nom});
        }
    }
    // Sorts by kind, then by number and not by text: ttyUSB2 comes before ttyUSB10, and both
    // before ttyACM0.
    std::sort(trouves.begin(), trouves.end());
    std::vector<std::string> chemins;
    for (auto& t : trouves)
        chemins.push_back(std::move(t.second));
    return chemins;
}

// Port numbers start at 1. With ttyUSB0 and ttyS0 present, port 2 is /dev/ttyS0 and port 3 gives
// an empty path. The list is rebuilt at each such call, so plugging in a device can shift the
// numbers; a path set by DefinirCheminPortSerie does not move.
std::string CheminPortSerie(int port) {
    {
        std::lock_guard<std::mutex> verrou(gVerrouPorts);
        auto it = gCheminsPorts.find(port);
        if (it != gCheminsPorts.end()) return it->second;
    }
    if (port < 1) return {};
    const std::vector<std::string> ports = ListePortsSerie();
    return static_cast<size_t>(port) <= ports.size() ? ports[static_cast<size_t>(port) - 1] : std::string();
}

// An empty path returns the port to automatic detection. The modified flag is not raised, so a
// port already open stays on its device until it is reopened.
void DefinirCheminPortSerie(int port, const std::string& chemin) {
    std::lock_guard<std::mutex> verrou(gVerrouPorts);
    if (chemin.empty())
        gCheminsPorts.erase(port);
    else
        gCheminsPorts[port] = chemin;
}

void DefinirAfficheurMessagesSerie(std::function<void(const std::string&)> afficheur) {
    std::lock_guard<std::mutex> verrou(gVerrouPorts);
    gAfficheur = std::move(afficheur);
}

void AfficheMessageSerie(const std::string& texte) {
    std::function<void(const std::string&)> afficheur;
    {
        std::lock_guard<std::mutex> verrou(gVerrouPorts);
        // The function is copied and called after the lock is released, because it may itself call
        // something here that takes the same non-recursive mutex.
        afficheur = gAfficheur;
    }
    if (afficheur)
        afficheur(texte);
    else
        std::cerr << texte << std::endl;
}

// ---- Parameters --------------------------------------------------------------------------------

TEmission::TEmission() {
    // A new parameter object counts as a change, so the next Ouvre does not take its shortcut for
    // unchanged settings.
    MarqueParametreSerieModifie();
}
void TEmission::SetDsr(TypeXonXoff v) {
    Change(fDsr, v);
}
void TEmission::SetCts(TypeXonXoff v) {
    Change(fCts, v);
}
void TEmission::SetXonXoff(TypeXonXoff v) {
    Change(fXonXoff, v);
}

void TReception::SetDtr(TypeDTR v) {
    Change(fDtr, v);
}
void TReception::SetRts(TypeDTR v) {
    Change(fRts, v);
}
void TReception::SetXonXoff(TypeXonXoff v) {
    Change(fXonXoff, v);
}

// Applies a whole preset through the individual setters, so the flag is raised just for real
// changes. Changing one line afterwards does not alter fTypeDeControle.
void TGestionDuFlux::SetTypeDeControle(TypeControleFlux v) {
    Change(fTypeDeControle, v);
    using X = TypeXonXoff;
    using D = TypeDTR;
    auto preset = [&](D dtr, D rts, X xr, X dsr, X cts, X xe) {
        Reception.SetDtr(dtr);
        Reception.SetRts(rts);
        Reception.SetXonXoff(xr);
        Emission.SetDsr(dsr);
        Emission.SetCts(cts);
        Emission.SetXonXoff(xe);
    };
    switch (v) {
    case TypeControleFlux::Dtr_Dsr:
        preset(D::GereLeFlux, D::Actif, X::NonGerer, X::Gerer, X::NonGerer, X::NonGerer);
        break;
    case TypeControleFlux::Rts_Cts:
        preset(D::Actif, D::GereLeFlux, X::NonGerer, X::NonGerer, X::Gerer, X::NonGerer);
        break;
    case TypeControleFlux::Xon_Xoff:
        preset(D::Actif, D::Actif, X::Gerer, X::NonGerer, X::NonGerer, X::Gerer);
        break;
    case TypeControleFlux::Tous:
        preset(D::GereLeFlux, D::GereLeFlux, X::Gerer, X::Gerer, X::Gerer, X::Gerer);
        break;
    case TypeControleFlux::Aucun:
        preset(D::Actif, D::Actif, X::NonGerer, X::NonGerer, X::NonGerer, X::NonGerer);
        break;
    // Keeps the individual settings as they stand.
    case TypeControleFlux::Personnalise:
        break;
    }
}

void TParametre::SetPort(int v) {
    Change(fPort, v);
}
void TParametre::SetVitesse(int v) {
    Change(fVitesse, v);
}
void TParametre::SetParite(TypeParite v) {
    Change(fParite, v);
}
void TParametre::SetNbreBit(int v) {
    // 9 becomes 8 and 3 becomes 4; the value 4 is stored, but ReglagesSerie refuses it and the
    // port then does not open.
    Change(fNbreBit, std::clamp(v, 4, 8));
}
void TParametre::SetBitDeStop(TypeBitDeStop v) {
    Change(fBitDeStop, v);
}
void TParametre::SetGestionParite(bool v) {
    Change(fGestionParite, v);
}
void TParametre::SetRemplacementErreur(bool v) {
    Change(fRemplacementErreur, v);
}

// ---- Component ---------------------------------------------------------------------------------

TRS232_2004::TRS232_2004(void*) {}

// Pending output is discarded, not sent. Unlike Ferme, this does not raise the modified flag.
TRS232_2004::~TRS232_2004() {
    if (FPortSerieOuvert) {
        PurgePort();
        FermePort();
    }
}

void TRS232_2004::SetTimeOutLecture(int v) {
    FTimeOutLecture = std::clamp(v, 5, 10000);
}
void TRS232_2004::SetPauseLecture(int v) {
    FPauseLecture = std::clamp(v, 5, 10000);
}
void TRS232_2004::SetPauseEcriture(int v) {
    FPauseEcriture = std::clamp(v, 5, 10000);
}
void TRS232_2004::SetBuffer(unsigned v) {
    // The ring was sized from FBuffer at opening and the fill limits compare with it, so the value
    // is frozen while the port is open.
    if (FPortSerieOuvert) return;
    FBuffer = std::clamp(v, 100u, 30720u);
}

void TRS232_2004::Attente(int ms) {
    // The end time is fixed once, so the overrun of one sleep does not add to the next.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        TestEchap();
        const auto reste = fin - std::chrono::steady_clock::now();
        if (reste <= std::chrono::nanoseconds::zero()) return;
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(reste, std::chrono::milliseconds(10)));
    }
}

// Waits up to `ms` for input; true when some is there.
bool TRS232_2004::AttenteDonnee(int ms) {
    TestEchap();
    const auto debut = std::chrono::steady_clock::now();
    pollfd p{HandlePortSerie, POLLIN, 0};
    const int r = ::poll(&p, 1, ms);
    if (r > 0 && (p.revents & POLLIN)) return true;
    // A hung-up line answers at once: keep the pace of the attempts anyway.
    const auto ecoule = std::chrono::steady_clock::now() - debut;
    if (ecoule < std::chrono::milliseconds(ms))
        std::this_thread::sleep_for(std::chrono::milliseconds(ms) - ecoule);
    return false;
}

// Edits the termios structure and touches no port. On false the structure may be half changed and
// must not be applied.
bool ReglagesSerie(const TParametre& p, termios& t) {
    ::cfmakeraw(&t);
    // CLOCAL ignores the carrier line, so a device that does not drive it can still be used; CREAD
    // enables reception.
    t.c_cflag |= CLOCAL | CREAD;
    // Clears the bits of the previous user of the port, since the code below mostly adds bits.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (p.NbreBit()) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    case 8:
        t.c_cflag |= CS8;
        break;
    default:
        return false; // no serial driver here takes 4 data bits
    }
    switch (p.Parite()) {
    case TypeParite::Odd:
    case TypeParite::Impair:
        t.c_cflag |= PARENB | PARODD;
        break;
    case TypeParite::Even:
    case TypeParite::Pair:
        t.c_cflag |= PARENB;
        break;
    case TypeParite::Mark:
        // With CMSPAR the parity bit is constant, and PARODD chooses its value: 1 for Mark, 0 for
        // Space.
        t.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case TypeParite::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    case TypeParite::None:
    case TypeParite::Sans:
        break;
    }
    // One and a half stop bits: the UART gives them for 5 data bits when two are asked.
    if (p.BitDeStop() != TypeBitDeStop::Un) t.c_cflag |= CSTOPB;
    const TGestionDuFlux& flux = p.GestionDuFlux;
    // termios has a single flag for both directions, so asking for CTS or for RTS control turns on
    // both.
    if (flux.Emission.Cts() == TypeXonXoff::Gerer || flux.Reception.Rts() == TypeDTR::GereLeFlux)
        t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    if (flux.Emission.XonXoff() == TypeXonXoff::Gerer) t.c_iflag |= IXON;
    if (flux.Reception.XonXoff() == TypeXonXoff::Gerer) t.c_iflag |= IXOFF;
    // IGNPAR and PARMRK are cleared above, so with INPCK a byte received with a parity error
    // arrives as 0, neither dropped nor marked.
    if (p.GestionParite()) t.c_iflag |= INPCK;
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    // With both at 0, a read returns at once with what is there, possibly nothing; the wait loops
    // depend on this.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t vitesse{};
    if (!VitesseSysteme(p.Vitesse(), vitesse)) return false;
    return ::cfsetispeed(&t, vitesse) == 0 && ::cfsetospeed(&t, vitesse) == 0;
}

// Needs an open descriptor and FPortSerieOuvert already true, otherwise ChangeLigne does nothing.
// The current settings are read first so that fields not handled here keep their values.
bool TRS232_2004::Configure() {
    termios t{};
    if (::tcgetattr(HandlePortSerie, &t) != 0) return false;
    if (!ReglagesSerie(FParametre, t)) return false;
    if (::tcsetattr(HandlePortSerie, TCSANOW, &t) != 0 &&
        !(errno == EINVAL && PseudoTerminal(HandlePortSerie)))
        return false;
    const TGestionDuFlux& flux = FParametre.GestionDuFlux;

    // Forgets what was known of the previous port before the lines are set again.
    fLignesDemandees = 0;
    fLignesModemAbsentes = false;
    // A line used for flow control is also raised at the start; Inactif alone lowers it.
    const bool dtr = flux.Reception.Dtr() != TypeDTR::Inactif;
    const bool rts = flux.Reception.Rts() != TypeDTR::Inactif;
    ChangeLigne(TIOCM_DTR, dtr);
    ChangeLigne(TIOCM_RTS, rts);
    return true;
}

// True means that the port has just been opened. False covers a failure, but also a port already
// open with unchanged settings, which is merely emptied.
bool TRS232_2004::Ouvre() {
    if (FPortSerieOuvert && !ParametreSerieModifie()) {
        Vider();
        return false;
    }
    if (FPortSerieOuvert) Ferme();
    const std::string chemin = CheminPortSerie(FParametre.Port());
    if (chemin.empty()) return false;
    // O_NOCTTY keeps the port from becoming the controlling terminal, O_NONBLOCK avoids waiting
    // for a carrier at opening, and O_CLOEXEC keeps the descriptor out of programs started later.
    HandlePortSerie = ::open(chemin.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (HandlePortSerie < 0) return false;
    // Exclusive: a port another component holds is refused.
    if (!::isatty(HandlePortSerie) || ::flock(HandlePortSerie, LOCK_EX | LOCK_NB) != 0) {
        FermePort();
        return false;
    }
    ::ioctl(HandlePortSerie, TIOCEXCL);
    FPortSerieOuvert = true; // for the modem lines set by the configuration
    if (!Configure()) {
        FermePort();
        return false;
    }
    try {
        // RemplirTampon may start a read of FBuffer bytes while the ring already holds FBuffer.
        // With FBuffer = 100 that is 200 bytes, which fit in the 204 allocated.
        Tampon.assign(2 * static_cast<size_t>(FBuffer) + 4, 0);
    } catch (const std::bad_alloc&) {
        FermePort();
        AfficheMessageSerie(
            i18n::_("Mémoire insuffisante! Veuilez fermer des\r\napplications pour libérer de la mémoire"));
        return false;
    }
    // Cleared once every step has worked; it must also come after Ferme above, which raises the
    // flag.
    MarqueParametreSerieModifie(false);
    Vider();
    return true;
}

// Tests the descriptor and not FPortSerieOuvert, so it also cleans up a half-finished opening, and
// a second call does no harm.
void TRS232_2004::FermePort() {
    if (HandlePortSerie >= 0) {
        // The exclusive mode outlives the descriptor while another holds the terminal.
        ::ioctl(HandlePortSerie, TIOCNXCL);
        ::close(HandlePortSerie);
    }
    HandlePortSerie = -1;
    FPortSerieOuvert = false;
    Tampon.clear();
    Tampon.shrink_to_fit();
    IndiceTampon = 0;
    fResteTampon = 0;
}

void TRS232_2004::Ferme() {
    if (!FPortSerieOuvert) return;
    PurgePort();
    FermePort();
    MarqueParametreSerieModifie();
}

bool TRS232_2004::ReInit() {
    // Raised first so that Ouvre closes and reopens a port whose settings have not changed.
    MarqueParametreSerieModifie();
    return Ouvre();
}

void TRS232_2004::PurgePort() {
    // Drops the bytes received but not read as well as those written but not yet transmitted.
    if (HandlePortSerie >= 0) ::tcflush(HandlePortSerie, TCIOFLUSH);
}

void TRS232_2004::Vider() {
    if (!FPortSerieOuvert) return;
    PurgePort();
    IndiceTampon = 0;
    fResteTampon = 0;
}

// Unlike Vider, leaves the output still waiting to be transmitted.
void TRS232_2004::ViderReception() {
    if (!FPortSerieOuvert) return;
    if (HandlePortSerie >= 0) ::tcflush(HandlePortSerie, TCIFLUSH);
    IndiceTampon = 0;
    fResteTampon = 0;
}

// Reads and throws away blocks until the line stays quiet for about FTimeOutLecture, which also
// catches bytes still on their way when a plain flush is done.
void TRS232_2004::ViderMax() {
    Vider();
    if (FPortSerieOuvert) {
        std::vector<uint8_t> bloc(FBuffer);
        // A device that never stops sending is left after this many blocks.
        constexpr int kBlocsMax = 200;
        for (int n = 0; n < kBlocsMax; ++n) {
            bool lu = false;
            // t counts the milliseconds waited. With a time-out of 50, reads are tried at 0, 20
            // and 40, then the line is taken as quiet.
            for (int t = 0;; t += 20) {
                if (LirePort(bloc.data(), bloc.size()) > 0) {
                    lu = true;
                    break;
                }
                if (t + 20 > FTimeOutLecture) break;
                AttenteDonnee(20);
            }
            if (!lu) break;
        }
        IndiceTampon = 0;
        fResteTampon = 0;
    }
    Vider();
}

// More than a test: with an empty ring it may wait for the read time-out, and the bytes that
// arrive are stored for the next reader.
bool TRS232_2004::PortSerieVide() {
    if (!FPortSerieOuvert) return true;
    if (fResteTampon == 0) RemplirTampon(false, false);
    return fResteTampon == 0;
}

// ---- Ring --------------------------------------------------------------------------------------

size_t TRS232_2004::LirePort(uint8_t* dest, size_t max) {
    if (HandlePortSerie < 0 || max == 0) return 0;
    const ssize_t n = ::read(HandlePortSerie, dest, max);
    // An error, an end of file and the absence of data all give 0, so callers see them alike as
    // nothing received.
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// One read of at most `max` bytes appended to the ring.
size_t TRS232_2004::Ajoute(size_t max) {
    if (Tampon.empty()) return 0;
    const size_t capacite = Tampon.size();
    // Limited to the free space, so unread bytes are not overwritten.
    max = std::min(max, capacite - fResteTampon);
    if (max == 0) return 0;
    uint8_t bloc[4096];
    size_t total = 0;
    while (total < max) {
        const size_t n = LirePort(bloc, std::min(max - total, sizeof bloc));
        if (n == 0) break;
        for (size_t i = 0; i < n; ++i)
            Tampon[(IndiceTampon + fResteTampon + i) % capacite] = bloc[i];
        fResteTampon += static_cast<unsigned>(n);
        total += n;
        // A short read has taken what was waiting or what was still asked for, so there is no
        // point in trying again at once.
        if (n < sizeof bloc) break;
    }
    return total;
}

uint8_t TRS232_2004::Octet(size_t decalage) const {
    // The ring must be allocated, or the modulo divides by zero, and decalage must be below
    // fResteTampon to reach a received byte.
    return Tampon[(IndiceTampon + decalage) % Tampon.size()];
}

// Requires at least one byte in the ring: the unsigned count would wrap below zero.
uint8_t TRS232_2004::Prend() {
    const uint8_t c = Octet(0);
    IndiceTampon = static_cast<unsigned>((IndiceTampon + 1) % Tampon.size());
    --fResteTampon;
    return c;
}

// Fills the ring in rounds until a round brings nothing or the ring holds more than FBuffer. Mini
// ends the wait as soon as the last stored byte is a line end; NbEssaisMax gives up after five
// empty attempts in a row, which LectureLigne uses for its later fills.
void TRS232_2004::RemplirTampon(bool Mini, bool NbEssaisMax) {
    if (!FPortSerieOuvert || FTimeOutLecture < 10) return;
    // With a time-out of 100 this gives 10 attempts, separated by 9 waits of 10 ms.
    const int limite = FTimeOutLecture / 10;
    bool obtenu = true;
    bool ajoutFait = false; // a line end counts only when this fill stored it
    int videsDeSuite = 0;
    while (fResteTampon <= FBuffer && obtenu && (!NbEssaisMax || videsDeSuite < 5)) {
        int essais = 0;
        bool parMini = false;
        size_t total = 0;
        for (;;) {
            const size_t n = Ajoute(FBuffer);
            ++essais;
            if (n > 0) {
                total += n;
                ajoutFait = true;
                videsDeSuite = 0;
                break;
            }
            ++videsDeSuite;
            // Checked after an empty attempt, so bytes already waiting behind the line end are
            // collected first.
            if (Mini && ajoutFait && fResteTampon > 0) {
                const uint8_t dernier = Octet(fResteTampon - 1);
                if (dernier == '\r' || dernier == '\n') {
                    parMini = true;
                    break;
                }
            }
            if (essais >= limite) break;
            if (NbEssaisMax && videsDeSuite >= 5) break;
            AttenteDonnee(kAttenteEssaiMs);
        }
        // A round stopped by a line end has read nothing itself, so this also ends the outer loop.
        obtenu = total > 0;
        // The round had to wait before it ended, so a pause lets more bytes gather for a larger
        // next read.
        if (essais < limite && essais > 1 && !parMini) Attente(FPauseLecture);
    }
}

// Waits until the ring holds `size` bytes or a full time-out passes without data. A size beyond
// the ring's capacity also ends that way, because a full ring accepts nothing.
void TRS232_2004::RemplirTamponCourt(unsigned size) {
    if (!FPortSerieOuvert) return;
    const int limite = std::max(1, FTimeOutLecture / 10);
    // Each read may ask for the whole size, so the ring can end up with more: asking for 10 with 8
    // held can give 18.
    const size_t bloc = std::min<size_t>(FBuffer, size);
    while (fResteTampon < size) {
        int essais = 0;
        size_t n = 0;
        for (;;) {
            n = Ajoute(bloc);
            ++essais;
            if (n > 0 || essais >= limite) break;
            AttenteDonnee(kAttenteEssaiMs);
        }
        if (n == 0) break;
        if (essais > 1) Attente(FPauseLecture);
    }
}

// ---- Reading -----------------------------------------------------------------------------------

uint8_t TRS232_2004::LireByte() {
    if (!FPortSerieOuvert) return 0;
    if (FPauseLectureActif) Attente(FPauseLecture);
    if (fResteTampon == 0) RemplirTamponCourt(1);
    return fResteTampon > 0 ? Prend() : 0;
}

// Consumes a line end at the head of the ring and answers true; otherwise it takes nothing. The
// component's own end must be present in full.
bool TRS232_2004::FinDeLigneSuivante(Fin fin) {
    if (fResteTampon == 0) return false;
    if (fin == Fin::Composant) {
        const size_t n = FFinDeLigne.size();
        if (n == 0 || fResteTampon < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (Octet(i) != static_cast<uint8_t>(FFinDeLigne[i])) return false;
        for (size_t i = 0; i < n; ++i)
            Prend();
        return true;
    }
    const uint8_t c = Octet(0);
    if (c != '\r' && c != '\n') return false;
    Prend();
    const uint8_t autre = c == '\r' ? '\n' : '\r';
    // CR LF and LF CR count as one end, whereas CR CR counts as two. The second character is taken
    // only if it is already in the ring.
    if (fResteTampon > 0 && Octet(0) == autre) Prend();
    return true;
}

// remplissage: 0 ring (Mini off), 1 ring (Mini on), 2 short fill of `taille`, 3 none.
std::string TRS232_2004::LectureLigne(Fin fin, int remplissage, unsigned taille) {
    // An empty result can mean a closed port, no data or a blank line.
    if (!FPortSerieOuvert) return {};
    auto remplir = [&](bool premier) {
        switch (remplissage) {
        case 0:
            RemplirTampon(false, !premier);
            break;
        case 1:
            RemplirTampon(true, !premier);
            break;
        case 2:
            RemplirTamponCourt(taille);
            break;
        default:
            break;
        }
    };
    if (fResteTampon == 0) remplir(true);
    if (fResteTampon == 0) return {};
    // A longer line is returned in pieces, the rest staying in the ring: 250 characters come back
    // as 100, 100 and 50.
    constexpr size_t kLongueurMax = 100;
    std::string ligne;
    for (;;) {
        // At the maximum length no refill is made, but a line end already in the ring is still
        // consumed with the line.
        if (fResteTampon == 0 && ligne.size() < kLongueurMax) remplir(false);
        if (FinDeLigneSuivante(fin)) break;
        if (ligne.size() >= kLongueurMax || fResteTampon == 0) break;
        ligne += static_cast<char>(Prend());
    }
    return ligne;
}

std::string TRS232_2004::LireLigne() {
    if (FPortSerieOuvert && FPauseLectureActif) Attente(FPauseLecture);
    return LectureLigne(Fin::Composant, 0, 0);
}

std::string TRS232_2004::LireLigneStandart() {
    if (FPortSerieOuvert && FPauseLectureActif) Attente(FPauseLecture);
    return LectureLigne(Fin::Standard, 1, 0);
}

std::string TRS232_2004::LireUneSeuleLigne(unsigned tailleMax) {
    if (FPortSerieOuvert && FPauseLectureActif) Attente(FPauseLecture);
    // tailleMax is the number of bytes a refill waits for; the length of the result is still
    // limited by LectureLigne.
    return LectureLigne(Fin::Standard, 2, tailleMax);
}

// Works on what the ring already holds, without pause or wait.
std::string TRS232_2004::LireUneLigneSansRemplissage() {
    return LectureLigne(Fin::Standard, 3, 0);
}

// Complete consumes the line and its end. TropLongue discards the line and returns no text.
// Incomplete returns a copy and leaves the bytes in the ring, so a later call can finish the line.
TRS232_2004::TLigne TRS232_2004::LireLigneBornee(unsigned tailleMax, std::string& ligne) {
    ligne.clear();
    if (!FPortSerieOuvert) return TLigne::Incomplete;
    if (FPauseLectureActif) Attente(FPauseLecture);
    auto estFin = [](uint8_t c) { return c == '\r' || c == '\n'; };
    // Where the first line end is among the bytes a line may hold, or none.
    auto chercheFin = [&]() -> size_t {
        // One position more than the text: with tailleMax = 80, an end at index 80 still closes a
        // line of 80 characters.
        const size_t n = std::min<size_t>(fResteTampon, size_t{tailleMax} + 1);
        for (size_t i = 0; i < n; ++i)
            if (estFin(Octet(i))) return i;
        return std::string::npos;
    };
    size_t fin = chercheFin();
    while (fin == std::string::npos && fResteTampon <= tailleMax) {
        const unsigned avant = fResteTampon;
        // Asking for one byte more than is held returns as soon as something arrives; an unchanged
        // count means that the time-out has passed.
        RemplirTamponCourt(fResteTampon + 1);
        if (fResteTampon == avant) break;
        fin = chercheFin();
    }
    if (fin != std::string::npos) {
        for (size_t i = 0; i < fin; ++i)
            ligne += static_cast<char>(Prend());
        FinDeLigneSuivante(Fin::Standard);
        return TLigne::Complete;
    }
    if (fResteTampon > tailleMax) {
        // Bounded so that a sender that gives no line end cannot hold the caller: at most 200
        // bytes are dropped when FBuffer is 100.
        for (size_t jetes = 0; jetes < 2 * size_t{FBuffer}; ++jetes) {
            // Read on in blocks, so that a line end split over two reads is taken whole.
            if (fResteTampon < 2) RemplirTamponCourt(FBuffer);
            if (fResteTampon == 0) break;
            if (estFin(Octet(0))) {
                FinDeLigneSuivante(Fin::Standard);
                break;
            }
            Prend();
        }
        return TLigne::TropLongue;
    }
    for (size_t i = 0; i < fResteTampon; ++i)
        ligne += static_cast<char>(Octet(i));
    return TLigne::Incomplete;
}

bool TRS232_2004::LireUnchar(uint8_t& c) {
    if (!FPortSerieOuvert) return false;
    // Each check waits up to 10 ms, so a time-out of 100 gives 20 checks and about 200 ms at most.
    const int verifications = FTimeOutLecture / 5;
    for (int i = 0; i < verifications; ++i) {
        int enAttente = 0;
        if (::ioctl(HandlePortSerie, FIONREAD, &enAttente) == 0 && enAttente > 0) break;
        AttenteDonnee(kAttenteEssaiMs);
    }
    return LireUncharSP(c);
}

// A single immediate read from the port, without wait and without the ring.
bool TRS232_2004::LireUncharSP(uint8_t& c) {
    if (!FPortSerieOuvert) return false;
    return LirePort(&c, 1) == 1;
}

// The reader is passed as a member pointer, so the waiting and immediate versions share the
// assembly. The bytes 12 then 34 (hex) give 0x1234 with fortDabord, 0x3412 without.
bool TRS232_2004::LireMot(bool (TRS232_2004::*lire)(uint8_t&), bool fortDabord, uint16_t& w) {
    uint8_t premier = 0, second = 0;
    (this->*lire)(premier);
    const bool ok = (this->*lire)(second);
    w = fortDabord ? static_cast<uint16_t>(premier << 8 | second) : static_cast<uint16_t>(second << 8 | premier);
    return ok;
}

bool TRS232_2004::LireUnWord(uint16_t& w) {
    return LireMot(&TRS232_2004::LireUnchar, true, w);
}

bool TRS232_2004::LireUnWordSP(uint16_t& w) {
    return LireMot(&TRS232_2004::LireUncharSP, true, w);
}

bool TRS232_2004::LireUnWordSP_LSBFirst(uint16_t& w) {
    return LireMot(&TRS232_2004::LireUncharSP, false, w);
}

bool TRS232_2004::LireUnSmallInt(int16_t& v) {
    uint16_t w = 0;
    const bool ok = LireUnWord(w);
    // Keeps the bit pattern: 0xFFFE becomes -2.
    v = static_cast<int16_t>(w);
    return ok;
}

// Most significant byte first: 00 01 02 03 gives 0x00010203. It stops at the first missing byte,
// and v then holds a partial value that must not be used.
bool TRS232_2004::LireUnDWORD(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!LireUnchar(b)) return false;
        v = v << 8 | b;
    }
    return true;
}

// ---- Writing -----------------------------------------------------------------------------------

namespace {
// Writes with the port's total time-out: 10 ms per byte plus 10 ms.
size_t EcritAvecDelai(int fd, const uint8_t* donnees, size_t n) {
    // One limit for the whole text, not renewed by progress: 100 bytes get 1010 ms.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(10 * n + 10);
    size_t ecrit = 0;
    while (ecrit < n) {
        const ssize_t r = ::write(fd, donnees + ecrit, n - ecrit);
        if (r > 0) {
            ecrit += static_cast<size_t>(r);
            continue;
        }
        // EAGAIN means that the output queue is full and EINTR that a signal came; both are
        // retried until the limit. Another error ends the write with the count reached so far.
        if (r < 0 && errno != EAGAIN && errno != EINTR) break;
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(reste.count(), 10)));
        TestEchap();
    }
    return ecrit;
}
} // namespace

bool TRS232_2004::EcrireByte(uint8_t b) {
    if (!FPortSerieOuvert) return false;
    if (FPauseEcritureActif) Attente(FPauseEcriture);
    return EcritAvecDelai(HandlePortSerie, &b, 1) == 1;
}

// True means that the system took the whole text, not that it has left the wire. After false, a
// part may already have been sent.
bool TRS232_2004::EcrireLigne(const std::string& texte) {
    if (!FPortSerieOuvert) return false;
    if (texte.empty()) return true;
    if (FPauseEcritureActif) Attente(FPauseEcriture);
    return EcritAvecDelai(HandlePortSerie, reinterpret_cast<const uint8_t*>(texte.data()), texte.size()) ==
           texte.size();
}

// ---- Modem lines -------------------------------------------------------------------------------

void TRS232_2004::ChangeLigne(int ligne, bool etat) {
    if (!FPortSerieOuvert) return;
    // Noted before the system is asked, so that LignesModem can still answer when the driver has
    // no such lines.
    fLignesDemandees = etat ? (fLignesDemandees | ligne) : (fLignesDemandees & ~ligne);
    int bit = ligne;
    // TIOCMBIS and TIOCMBIC set or clear the given bit alone and leave the other lines as they
    // are.
    if (::ioctl(HandlePortSerie, etat ? TIOCMBIS : TIOCMBIC, &bit) != 0) fLignesModemAbsentes = true;
}

void TRS232_2004::EcrireDTR(bool etat) {
    ChangeLigne(TIOCM_DTR, etat);
}
void TRS232_2004::EcrireRTS(bool etat) {
    ChangeLigne(TIOCM_RTS, etat);
}

// A closed port or a driver without modem lines also reads as false.
bool TRS232_2004::lireDSR() {
    if (!FPortSerieOuvert) return false;
    int lignes = 0;
    if (::ioctl(HandlePortSerie, TIOCMGET, &lignes) != 0) return false;
    return (lignes & TIOCM_DSR) != 0;
}

int TRS232_2004::LignesModem() {
    if (!FPortSerieOuvert) return 0;
    int lignes = 0;
    if (!fLignesModemAbsentes && ::ioctl(HandlePortSerie, TIOCMGET, &lignes) == 0) return lignes;
    // Falls back on the lines requested through ChangeLigne. Once a change has been refused, this
    // remains the answer until the next Configure.
    return fLignesDemandees;
}
