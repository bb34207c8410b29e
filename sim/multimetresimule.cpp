/*
 * Plays a multimeter on the master side of a pseudo-terminal. One thread runs Boucle, which cuts
 * the received bytes into lines; Traite logs each line, applies it to the state and prepares the
 * answer, and Repond shapes and writes it. The test changes and reads the same state from its own
 * threads, so fVerrou guards it; the lock is released before the test's callbacks, the waits and
 * the writes. Each line is handled to its end before the next one, so a delayed answer also holds
 * back the commands behind it.
 */
#include "sim/multimetresimule.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string Majuscules(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string SansBlancs(const std::string& s) {
    const size_t d = s.find_first_not_of(" \t");
    if (d == std::string::npos) return {};
    const size_t f = s.find_last_not_of(" \t");
    return s.substr(d, f - d + 1);
}

// Quotes go only as a matching pair: 'DIODE' gives DIODE, while a lone quote or two different ones
// stay and the name then matches no function.
std::string SansGuillemets(const std::string& s) {
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

} // namespace

const std::vector<std::string>& TMultimetreSimule::Fonctions() {
    static const std::vector<std::string> noms = {
        "VOLTAGE:DC",   "VOLTAGE:AC",  "CURRENT:DC",    "CURRENT:AC", "RESISTANCE",
        "LPRESISTANCE", "FRESISTANCE", "LPRFESISTANCE", "CLAMP:DC",   "CLAMP:AC",
        "FREQUENCY",    "CONTINUITY",  "DIODE"};
    return noms;
}

std::vector<double> TMultimetreSimule::Calibres(const std::string& fonction) {
    if (fonction.rfind("VOLTAGE:", 0) == 0) return {0.1, 1, 10, 100, 1000};
    if (fonction.rfind("CURRENT:", 0) == 0) return {0.01, 0.1, 1, 10};
    // The search leaves out the leading R because one name is spelled "LPRFESISTANCE"; looking for
    // "RESISTANCE" would leave that function without ranges.
    if (fonction.find("ESISTANCE") != std::string::npos) return {100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (fonction.rfind("CLAMP:", 0) == 0) return {10, 100, 1000};
    return {};
}

TMultimetreSimule::TMultimetreSimule() {
    fMaitre = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The destructor does not run when a constructor throws, so each failure path closes the
    // descriptor itself.
    if (fMaitre < 0 || ::grantpt(fMaitre) != 0 || ::unlockpt(fMaitre) != 0) {
        if (fMaitre >= 0) ::close(fMaitre);
        throw std::runtime_error("pseudo-terminal refusé");
    }
    char nom[128] = {};
    if (::ptsname_r(fMaitre, nom, sizeof nom) != 0) {
        ::close(fMaitre);
        throw std::runtime_error("pseudo-terminal sans nom");
    }
    fChemin = nom;
    fEsclave = ::open(nom, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fEsclave >= 0) {
        // Raw until the host sets its own settings: nothing echoed, no line-end translation.
        termios t{};
        if (::tcgetattr(fEsclave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fEsclave, TCSANOW, &t);
        }
    }
    ::fcntl(fMaitre, F_SETFL, ::fcntl(fMaitre, F_GETFL) | O_NONBLOCK);
    // Each function starts on its largest range with the automatic range on; one without ranges
    // holds 0.
    for (const std::string& f : Fonctions()) {
        const auto c = Calibres(f);
        fCalibre[f] = c.empty() ? 0 : c.back();
        fAuto[f] = true;
    }
    // Started last: Boucle uses the descriptor and Traite the maps filled above.
    fFil = std::thread([this] { Boucle(); });
}

TMultimetreSimule::~TMultimetreSimule() {
    Ferme();
}

// May be called twice: the second call finds no thread to join and both descriptors at -1. The
// thread is joined before the closing because it still reads and writes fMaitre.
void TMultimetreSimule::Ferme() {
    fArret = true;
    if (fFil.joinable()) fFil.join();
    if (fEsclave >= 0) ::close(fEsclave);
    if (fMaitre >= 0) ::close(fMaitre);
    fEsclave = fMaitre = -1;
}

void TMultimetreSimule::Boucle() {
    char bloc[512];
    while (!fArret) {
        pollfd p{fMaitre, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0 || !(p.revents & POLLIN)) {
            // A line with nobody on the other side reports at once: keep a slow pace then.
            if (r > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const ssize_t n = ::read(fMaitre, bloc, sizeof bloc);
        if (n <= 0) continue;
        fRecu.append(bloc, static_cast<size_t>(n));
        size_t fin;
        // One read may hold several lines or part of one; the rest waits in fRecu, which only this
        // thread touches and which therefore needs no lock.
        while ((fin = fRecu.find('\n')) != std::string::npos) {
            std::string ligne = fRecu.substr(0, fin);
            fRecu.erase(0, fin + 1);
            if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
            Traite(ligne);
        }
        // A host that never ends its lines fills no memory.
        if (fRecu.size() > 4096) fRecu.clear();
    }
}

// The sign is always written: -0.0125 gives "-1.250000E-02", or "-1,250000E-02" with the comma.
std::string TMultimetreSimule::Nombre(double v, bool virgule) {
    char texte[64];
    std::snprintf(texte, sizeof texte, "%+.6E", v);
    std::string s = texte;
    if (virgule) std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Copies the settings under the lock, then waits and writes without it, so the test can still
// change the meter during a long delay. The silence is tested here, after Traite: a silent meter
// still logs, counts and applies its commands.
void TMultimetreSimule::Repond(const std::string& question, const std::string& texte) {
    int delai;
    std::function<std::string(const std::string&, const std::string&)> forme;
    {
        std::lock_guard<std::mutex> v(fVerrou);
        if (fMuet) return;
        delai = fDelaiMs;
        forme = fForme;
    }
    // Slept in 10 ms steps so that Ferme is not held up by a long delay; 25 ms therefore becomes
    // three steps, 30 ms.
    for (int t = 0; t < delai && !fArret; t += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string ligne = forme ? forme(question, texte) : texte + "\r\n";
    size_t ecrit = 0;
    // The master is non-blocking, so a write may take part of the line or fail while the terminal
    // is full. After 100 attempts the rest is dropped, which keeps a host that never reads from
    // blocking the thread.
    for (int essais = 0; ecrit < ligne.size() && essais < 100 && !fArret; ++essais) {
        const ssize_t n = ::write(fMaitre, ligne.data() + ecrit, ligne.size() - ecrit);
        if (n > 0)
            ecrit += static_cast<size_t>(n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Matching is done on the trimmed, upper-case copy, while the log and Repond receive the line as
// it came. A line that matches nothing is logged and gets no answer.
void TMultimetreSimule::Traite(const std::string& brute) {
    const std::string ligne = SansBlancs(brute);
    const std::string m = Majuscules(ligne);
    std::string reponse;
    bool repondre = false;
    // The test's reading source runs outside the lock: it may look at the meter's state.
    std::function<double(const std::string&, double)> source;
    std::string fonction;
    double calibre = 0;
    bool virgule = false;
    {
        std::lock_guard<std::mutex> v(fVerrou);
        fCommandes.push_back(brute);
        virgule = fVirgule;
        if (m == "FETCH?" || m == "FETC?") {
            ++fNombreLectures;
            repondre = true;
            // The fixed text wins over the source, and the source over the fixed value.
            if (!fReponseLecture.empty())
                reponse = fReponseLecture;
            else if (fSource) {
                source = fSource;
                fonction = fFonction;
                // A name set by DefinitFonction outside the list has no entry yet: the lookup
                // creates one and the source receives 0.
                calibre = fCalibre[fFonction];
            } else
                reponse = Nombre(fLecture, fVirgule);
        } else if (m == "SENSE:FUNCTION?") {
            repondre = true;
            reponse = fGuillemets ? "'" + fFonction + "'" : fFonction;
        } else if (m.rfind("SENSE:FUNCTION ", 0) == 0) {
            const std::string f = SansGuillemets(SansBlancs(m.substr(15)));
            const auto& noms = Fonctions();
            // An unknown name leaves the function as it was, with no answer to tell the host.
            if (std::find(noms.begin(), noms.end(), f) != noms.end()) fFonction = f;
        } else if (m == "SAMPLE:RATE?") {
            repondre = true;
            reponse = fEchantillonnage;
        } else if (m.rfind("SAMPLE:RATE ", 0) == 0) {
            const std::string e = SansBlancs(m.substr(12));
            if (e == "FAST" || e == "MEDIUM" || e == "SLOW") fEchantillonnage = e;
        } else if (m.rfind("SENSE:", 0) == 0) {
            for (const std::string& f : Fonctions()) {
                const std::string tete = "SENSE:" + f + ":RANGE";
                // The match is anchored at the start, so "SENSE:FRESISTANCE:RANGE" is not taken
                // for RESISTANCE.
                if (m.rfind(tete, 0) != 0) continue;
                const std::vector<double> calibres = Calibres(f);
                if (calibres.empty()) break;
                const std::string reste = m.substr(tete.size());
                if (reste == "?") {
                    repondre = true;
                    reponse = Nombre(fCalibre[f], fVirgule);
                } else if (reste == ":AUTO?") {
                    repondre = true;
                    reponse = fAuto[f] ? "ON" : "OFF";
                } else if (reste.rfind(":AUTO ", 0) == 0) {
                    const std::string etat = SansBlancs(reste.substr(6));
                    // Only the mode changes; the range in use stays.
                    if (etat == "ON" || etat == "OFF") fAuto[f] = etat == "ON";
                } else if (!reste.empty() && reste[0] == ' ') {
                    const std::string texte = SansBlancs(reste);
                    char* finNombre = nullptr;
                    const double valeur = std::strtod(texte.c_str(), &finNombre);
                    // The whole text must be a finite number: "10V", an empty text and "INF" leave
                    // range and mode untouched.
                    if (finNombre != texte.c_str() && *finNombre == '\0' && std::isfinite(valeur)) {
                        double choisi = calibres.back();
                        // The ranges ascend, so the first one large enough is the smallest. For
                        // VOLTAGE:DC, -5 gives 10, 0 gives 0.1 and 2000 keeps the largest, 1000.
                        for (double c : calibres)
                            if (c >= std::fabs(valeur)) {
                                choisi = c;
                                break;
                            }
                        fCalibre[f] = choisi;
                        fAuto[f] = false;
                    }
                }
                break;
            }
        }
    }
    // Called with the lock released: fVerrou is not recursive, and a source that calls Fonction()
    // would otherwise block for good. It works on the function, range and decimal mark copied
    // under the lock.
    if (source) reponse = Nombre(source(fonction, calibre), virgule);
    if (repondre) Repond(brute, reponse);
}

std::string TMultimetreSimule::Fonction() const {
    std::lock_guard<std::mutex> v(fVerrou);
    return fFonction;
}
// Unlike the host's command, this stores the name without checking it against Fonctions().
void TMultimetreSimule::DefinitFonction(const std::string& fonction) {
    std::lock_guard<std::mutex> v(fVerrou);
    fFonction = fonction;
}
std::string TMultimetreSimule::Echantillonnage() const {
    std::lock_guard<std::mutex> v(fVerrou);
    return fEchantillonnage;
}
double TMultimetreSimule::Calibre(const std::string& fonction) const {
    std::lock_guard<std::mutex> v(fVerrou);
    // A find rather than operator[], so that asking about an unknown name gives 0 and adds no
    // entry.
    auto it = fCalibre.find(fonction);
    return it == fCalibre.end() ? 0 : it->second;
}
bool TMultimetreSimule::CalibreAuto(const std::string& fonction) const {
    std::lock_guard<std::mutex> v(fVerrou);
    auto it = fAuto.find(fonction);
    return it != fAuto.end() && it->second;
}
// Drops the source as well, since Traite would otherwise keep preferring it to this value.
void TMultimetreSimule::DefinitLecture(double valeur) {
    std::lock_guard<std::mutex> v(fVerrou);
    fLecture = valeur;
    fSource = nullptr;
}
// An empty function brings back the last fixed value.
void TMultimetreSimule::DefinitSourceLecture(std::function<double(const std::string&, double)> source) {
    std::lock_guard<std::mutex> v(fVerrou);
    fSource = std::move(source);
}
void TMultimetreSimule::DefinitVirguleDecimale(bool virgule) {
    std::lock_guard<std::mutex> v(fVerrou);
    fVirgule = virgule;
}
void TMultimetreSimule::DefinitGuillemetsFonction(bool guillemets) {
    std::lock_guard<std::mutex> v(fVerrou);
    fGuillemets = guillemets;
}
void TMultimetreSimule::DefinitMuet(bool muet) {
    std::lock_guard<std::mutex> v(fVerrou);
    fMuet = muet;
}
void TMultimetreSimule::DefinitReponseLecture(const std::string& texte) {
    std::lock_guard<std::mutex> v(fVerrou);
    fReponseLecture = texte;
}
void TMultimetreSimule::DefinitFormeReponse(
    std::function<std::string(const std::string& question, const std::string& reponse)> forme) {
    std::lock_guard<std::mutex> v(fVerrou);
    fForme = std::move(forme);
}
void TMultimetreSimule::DefinitDelaiReponse(int ms) {
    std::lock_guard<std::mutex> v(fVerrou);
    fDelaiMs = ms;
}
// Returns a copy, so the caller can walk it while the thread goes on logging.
std::vector<std::string> TMultimetreSimule::Commandes() const {
    std::lock_guard<std::mutex> v(fVerrou);
    return fCommandes;
}
void TMultimetreSimule::EffaceCommandes() {
    std::lock_guard<std::mutex> v(fVerrou);
    fCommandes.clear();
}
