#include "sim/boitierq7simule.h"

#include "shared/identifiants_materiel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
std::string Hex(uint64_t v, int chiffres) {
    static const char* const k = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), k[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    if (static_cast<int>(s.size()) < chiffres) s.insert(0, chiffres - s.size(), '0');
    return s;
}

// Strict reading of a fixed field: upper- or lower-case hex digits only.
bool LireHex(const std::string& s, uint64_t& v) {
    if (s.empty()) return false;
    v = 0;
    for (char c : s) {
        int h = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (h < 0) return false;
        v = v * 16 + static_cast<uint64_t>(h);
    }
    return true;
}

bool CommencePar(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// A byte that arrives within this time of the previous one belongs to the same burst of the host.
constexpr uint64_t kRafale = 2000;
// Raw data of "K", or a sensor frame (the host writes each in one go), that stops for this long is
// abandoned: the byte after the pause begins a new order.
constexpr uint64_t kAbandonBrut = 50000;
} // namespace

// ---------------------------------------------------------------- models

TModeleQ7Simule TModeleQ7Simule::Preset(const std::string& modele, const std::string& firmware) {
    TModeleQ7Simule m;
    m.Modele = modele;
    TCalibrageQ7& c = m.Calibrage;
    std::memset(&c, 0xFF, sizeof c);
    bool plus = CommencePar(modele, "Q7+");
    // Inputs 0-2 span +-11 V on a "Q7+" box, +-25 V otherwise; input 3 (current) +-0.1 A.
    for (int i = 0; i < 3; ++i) {
        c.AmpliCan[i] = plus ? 22.0f / 4095 : 50.0f / 4095;
        c.OffsetCan[i] = plus ? -11.0f : -25.0f;
    }
    c.AmpliCan[3] = 0.2f / 4095;
    c.OffsetCan[3] = -0.1f;
    c.AmpliDac = 380.93023f;
    c.OffsetDac = 2047.5f;
    c.ReglageZeroDAc = 0;
    c.ST_NS = 1;
    c.ST_OK = 1;
    std::string serie;
    if (modele == "Q7B")
        serie = "Q7B00012";
    else if (modele == "Q7+6MHz")
        serie = "Q7-6+00077";
    else if (modele == "Q7+500kHz")
        serie = "Q7-0.5+00031";
    else if (modele == "Q7+2MHz")
        serie = "Q7-2+00123";
    else
        serie = "Q7-00042";
    c.DefinirNumeroSerie(serie);
    c.DefinirDateCalibration("15/03/2024");
    // Default firmware: recent enough that the program offers no update.
    m.VersionFirmware = !firmware.empty() ? firmware : (modele == "Q7-" ? "1.10" : "3.15");
    return m;
}

TBoitierQ7Simule::TBoitierQ7Simule(THorlogeSimulee& horloge, TModeleQ7Simule modele)
    : fHorloge(horloge), fModele(std::move(modele)), fFlash(kTailleFlash, 0xFF) {
    // Default profile of the inputs.
    Sources[0] = TSourceSignal::FaitSinus(5.0, 50.0);
    Sources[1] = TSourceSignal::FaitCarre(3.0, 20.0);
    Sources[2] = TSourceSignal::FaitRampe(5.0, 1.0);
    // EA3 is a current input: it measures what SA1 drives through a 100 ohm load.
    Sources[3] = TSourceSignal::FaitSortie(0.01);
    // Flash contents: a recognisable pattern, not all blank.
    for (size_t i = 0; i < fFlash.size(); ++i) fFlash[i] = static_cast<uint8_t>((i * 7 + (i >> 9)) & 0xFF);
}

TBoitierQ7Simule::~TBoitierQ7Simule() { Deverrouiller(); }

bool TBoitierQ7Simule::Verrouiller() {
    if (FichierVerrou.empty() || fVerrou >= 0) return true;
    const int fd = ::open(FichierVerrou.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    int r = 0;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return false;
    }
    fVerrou = fd;
    return true;
}

void TBoitierQ7Simule::Deverrouiller() {
    if (fVerrou < 0) return;
    // Closing the descriptor releases the lock.
    ::close(fVerrou);
    fVerrou = -1;
}

std::string TBoitierQ7Simule::Ordre(char lettre) const {
    auto it = fOrdres.find(lettre);
    return it == fOrdres.end() ? std::string() : it->second;
}

void TBoitierQ7Simule::Violation(const std::string& texte) { Noter(fViolations, texte); }

void TBoitierQ7Simule::Memoriser(char lettre, const std::string& valeur) {
    fOrdreAnnulable = lettre;
    auto it = fOrdres.find(lettre);
    fValeurAnnulable = it == fOrdres.end() ? std::nullopt : std::optional<std::string>(it->second);
    fOrdres[lettre] = valeur;
}

bool TBoitierQ7Simule::Faute(TGenreFauteQ7 genre, char octet, TFauteQ7* trouvee) {
    for (auto it = fFautes.begin(); it != fFautes.end(); ++it) {
        if (it->Genre != genre || (it->Octet != 0 && it->Octet != octet)) continue;
        if (fPointsEnvoyes < it->ApresPoints) continue;
        if (trouvee) *trouvee = *it;
        if (it->Nombre >= 0 && --it->Nombre <= 0) fFautes.erase(it);
        return true;
    }
    return false;
}

bool TBoitierQ7Simule::FauteFlux(TGenreFauteQ7 genre, int point) {
    for (auto it = fFautes.begin(); it != fFautes.end(); ++it) {
        if (it->Genre != genre || it->Octet != 0 || fPointsEnvoyes < it->ApresPoints || point < it->Points) continue;
        if (it->Nombre >= 0 && --it->Nombre <= 0) fFautes.erase(it);
        return true;
    }
    return false;
}

bool TBoitierQ7Simule::FauteLecture(TGenreFauteQ7 genre, char commande) {
    bool agit = false;
    for (auto it = fFautes.begin(); it != fFautes.end();) {
        if (it->Genre != genre || it->Octet != commande || it->Octet == 0 || fPointsEnvoyes < it->ApresPoints) {
            ++it;
            continue;
        }
        const bool due = it->Lectures++ >= it->Points;
        if (agit || !due) {
            ++it;
            continue;
        }
        agit = true;
        if (it->Nombre >= 0 && --it->Nombre <= 0)
            it = fFautes.erase(it);
        else
            ++it;
    }
    return agit;
}

namespace {
struct TNomFaute {
    TGenreFauteQ7 Genre;
    const char* Nom;
};
constexpr TNomFaute kNomsFautes[] = {
    {TGenreFauteQ7::OctetPerdu, "OctetPerdu"},
    {TGenreFauteQ7::EchoPerdu, "EchoPerdu"},
    {TGenreFauteQ7::EchoDouble, "EchoDouble"},
    {TGenreFauteQ7::ReponseTronquee, "ReponseTronquee"},
    {TGenreFauteQ7::ReponseAbsente, "ReponseAbsente"},
    {TGenreFauteQ7::StatutEcriture, "StatutEcriture"},
    {TGenreFauteQ7::FlashCorrompue, "FlashCorrompue"},
    {TGenreFauteQ7::CalibrageCorrompu, "CalibrageCorrompu"},
    {TGenreFauteQ7::SegmentCorrompu, "SegmentCorrompu"},
    {TGenreFauteQ7::FluxInterrompu, "FluxInterrompu"},
    {TGenreFauteQ7::EchoFaux, "EchoFaux"},
    {TGenreFauteQ7::MotPerdu, "MotPerdu"},
    {TGenreFauteQ7::MotDouble, "MotDouble"},
    {TGenreFauteQ7::MotEtranger, "MotEtranger"},
    {TGenreFauteQ7::EcriturePartielle, "EcriturePartielle"},
    {TGenreFauteQ7::DeuxCapteurs, "DeuxCapteurs"},
    {TGenreFauteQ7::SegmentLongueur, "SegmentLongueur"},
    {TGenreFauteQ7::Debranchement, "Debranchement"},
};
} // namespace

const char* NomFauteQ7(TGenreFauteQ7 genre) {
    for (const TNomFaute& n : kNomsFautes)
        if (n.Genre == genre) return n.Nom;
    return "?";
}

bool FauteQ7ParNom(const std::string& nom, TGenreFauteQ7& genre) {
    for (const TNomFaute& n : kNomsFautes)
        if (nom == n.Nom) {
            genre = n.Genre;
            return true;
        }
    return false;
}

void TBoitierQ7Simule::Reinitialiser() {
    fEtat = TEtat::Commande;
    fCommande.clear();
    fOrdres.clear();
    fAcq = TAcquisition{};
    fArme = 0;
    fEndormi = false;
    fRefus = false;
    fBrut.clear();
    fSortie.clear();
    fEchantillonsDac.clear();
    fValeurDac = 2048;
    fReponseEnAttente = 0;
    fEchoPerdu = 0;
    fAdresseAlternee = 0;
}

// ---------------------------------------------------------------- plugging and D2XX calls

void TBoitierQ7Simule::Debrancher() {
    fBranche = false;
    fHandleValide = false;
    Reinitialiser();
    if (SurBranchement) SurBranchement(false);
}

void TBoitierQ7Simule::Rebrancher() {
    fBranche = true;
    // Powered up again: a new box state; the old handle stays dead until the host reopens.
    Reinitialiser();
    if (SurBranchement) SurBranchement(true);
}

FT_STATUS TBoitierQ7Simule::Open(int index) {
    Noter(fJournal, "Open " + std::to_string(index));
    if (!fBranche || index != 0) return FT_DEVICE_NOT_FOUND;
    if (fOuvert || !Verrouiller()) return FT_DEVICE_NOT_OPENED;
    fOuvert = fHandleValide = true;
    return FT_OK;
}

FT_STATUS TBoitierQ7Simule::OpenEx(const char* description, uint32_t flags) {
    Noter(fJournal, std::string("OpenEx ") + description);
    if (!fBranche || flags != FT_OPEN_BY_DESCRIPTION) return FT_DEVICE_NOT_FOUND;
    if (PuceVierge) return FT_DEVICE_NOT_FOUND;
    const char* la = fModele.Modele == "Q7B" ? materiel::Q7B_DESCRIPTION : materiel::Q7_DESCRIPTION;
    if (fProgrammePuce) la = fProgrammePuce->Description.c_str();
    if (std::strcmp(description, la) != 0) return FT_DEVICE_NOT_FOUND;
    // A device already open under another handle, or by another process, cannot be opened again.
    if (fOuvert || !Verrouiller()) return FT_DEVICE_NOT_OPENED;
    fOuvert = fHandleValide = true;
    fSortie.clear();
    return FT_OK;
}

FT_STATUS TBoitierQ7Simule::Close() {
    Noter(fJournal, "Close");
    if (!fOuvert) return FT_INVALID_HANDLE;
    fOuvert = fHandleValide = false;
    fSortie.clear();
    Deverrouiller();
    return FT_OK;
}

namespace {
FT_STATUS Etat(bool branche, bool handle) {
    if (!branche) return FT_IO_ERROR;
    return handle ? FT_OK : FT_INVALID_HANDLE;
}
} // namespace

FT_STATUS TBoitierQ7Simule::SetBaudRate(uint32_t baud) {
    Noter(fJournal, "SetBaudRate " + std::to_string(baud));
    return Etat(fBranche, fHandleValide);
}

FT_STATUS TBoitierQ7Simule::SetDataCharacteristics(uint8_t bits, uint8_t stop, uint8_t parite) {
    Noter(fJournal, "SetDataCharacteristics " + std::to_string(bits) + " " + std::to_string(stop) +
                       " " + std::to_string(parite));
    return Etat(fBranche, fHandleValide);
}

FT_STATUS TBoitierQ7Simule::SetFlowControl(uint16_t flux, uint8_t xon, uint8_t xoff) {
    Noter(fJournal, "SetFlowControl 0x" + Hex(flux, 4) + " 0x" + Hex(xon, 2) + " 0x" + Hex(xoff, 2));
    return Etat(fBranche, fHandleValide);
}

FT_STATUS TBoitierQ7Simule::SetRts() {
    Noter(fJournal, "SetRts");
    return Etat(fBranche, fHandleValide);
}

FT_STATUS TBoitierQ7Simule::SetChars(uint8_t e, uint8_t ea, uint8_t r, uint8_t ra) {
    Noter(fJournal, "SetChars " + std::to_string(e) + " " + std::to_string(ea) + " " +
                       std::to_string(r) + " " + std::to_string(ra));
    return Etat(fBranche, fHandleValide);
}

FT_STATUS TBoitierQ7Simule::SetTimeouts(uint32_t lectureMs, uint32_t ecritureMs) {
    Noter(fJournal, "SetTimeouts " + std::to_string(lectureMs) + " " + std::to_string(ecritureMs));
    if (fBranche && fHandleValide) fDelaiLectureMs = lectureMs;
    return Etat(fBranche, fHandleValide);
}

FT_STATUS TBoitierQ7Simule::SetLatencyTimer(uint8_t ms) {
    Noter(fJournal, "SetLatencyTimer " + std::to_string(ms));
    return Etat(fBranche, fHandleValide);
}

FT_STATUS TBoitierQ7Simule::Purge(uint32_t masque) {
    Noter(fJournal, "Purge " + std::to_string(masque));
    FT_STATUS s = Etat(fBranche, fHandleValide);
    if (s != FT_OK) return s;
    if (masque & FT_PURGE_RX) {
        // What has reached the host's queue goes; what the box is still sending keeps coming.
        uint64_t t = fHorloge.MicroSecondes();
        while (!fSortie.empty() && fSortie.Instant(0) <= t) fSortie.pop_front();
    }
    return FT_OK;
}

FT_STATUS TBoitierQ7Simule::CyclePort() {
    Noter(fJournal, "CyclePort");
    FT_STATUS s = Etat(fBranche, fHandleValide);
    if (s != FT_OK) return s;
    fHandleValide = false;
    Reinitialiser();
    return FT_OK;
}

FT_STATUS TBoitierQ7Simule::EE_Program(const TProgrammeEEPROMFTDI& programme) {
    Noter(fJournal, "EE_Program " + programme.Description);
    const FT_STATUS s = Etat(fBranche, fHandleValide);
    if (s == FT_OK) {
        fProgrammePuce = programme;
        PuceVierge = false;
    }
    return s;
}

uint32_t TBoitierQ7Simule::Disponibles() const {
    return static_cast<uint32_t>(fSortie.ArrivesA(fHorloge.MicroSecondes()));
}

FT_STATUS TBoitierQ7Simule::GetQueueStatus(uint32_t* enAttente) {
    *enAttente = 0;
    FT_STATUS s = Etat(fBranche, fHandleValide);
    if (s != FT_OK) {
        fHorloge.Avancer(1000);
        return s;
    }
    uint64_t t = fHorloge.MicroSecondes();
    Produire(t + 1000);
    if (Disponibles() == 0 && fHorloge.TempsReel() && fSortie.empty() && !fAcq.Active) {
        // In real time a box with nothing on the way answers at once, as the chip does: the caller
        // (often the window's thread) is not put to sleep for bytes that cannot come.
    } else if (Disponibles() == 0) {
        // Nothing yet: the call returns with the next USB frame, or when the next byte lands.
        uint64_t suivant = fSortie.empty() ? t + 1000 : std::min(fSortie.Instant(0), t + 1000);
        AttendreJusqua(suivant);
    } else {
        fHorloge.Avancer(2);
    }
    *enAttente = Disponibles();
    return FT_OK;
}

FT_STATUS TBoitierQ7Simule::Read(uint8_t* buffer, uint32_t n, uint32_t* lus) {
    *lus = 0;
    FT_STATUS s = Etat(fBranche, fHandleValide);
    if (s != FT_OK) {
        fHorloge.Avancer(1000);
        return s;
    }
    uint64_t t = fHorloge.MicroSecondes();
    uint64_t limite = t + static_cast<uint64_t>(fDelaiLectureMs) * 1000;
    Produire(limite);
    // Instants never decrease along the queue: the n-th byte tells whether n bytes have arrived.
    const bool arrives = n > 0 && fSortie.size() >= n && fSortie.Instant(n - 1) <= t;
    if (!arrives) {
        // The read waits for the n-th byte, at most its time-out.
        if (fSortie.size() >= n && fSortie.Instant(n - 1) <= limite)
            AttendreJusqua(fSortie.Instant(n - 1));
        else
            AttendreJusqua(limite);
    }
    const bool tous = n > 0 && fSortie.size() >= n && fSortie.Instant(n - 1) <= fHorloge.MicroSecondes();
    uint32_t k = tous ? n : std::min(n, Disponibles());
    fSortie.Prendre(buffer, k);
    *lus = k;
    return FT_OK;
}

FT_STATUS TBoitierQ7Simule::Write(const uint8_t* buffer, uint32_t n, uint32_t* ecrits) {
    *ecrits = 0;
    TFauteQ7 f;
    if (fBranche && fHandleValide && Faute(TGenreFauteQ7::StatutEcriture, 0, &f)) {
        Noter(fJournal, "Write " + std::to_string(n) + " statut " + std::to_string(f.Statut));
        return f.Statut;
    }
    FT_STATUS s = Etat(fBranche, fHandleValide);
    Noter(fJournal, "Write " + std::to_string(n) + " statut " + std::to_string(s));
    if (s != FT_OK) return s;
    uint64_t t = fHorloge.MicroSecondes();
    // A partial write: the chip takes the first half (nothing of a single byte).
    const uint32_t pris = n > 0 && Faute(TGenreFauteQ7::EcriturePartielle, static_cast<char>(buffer[0])) ? n / 2 : n;
    for (uint32_t i = 0; i < pris; ++i) Recevoir(buffer[i], t + i * TempsOctet);
    fHorloge.Avancer(std::max<uint32_t>(pris, 1) * TempsOctet);
    *ecrits = pris;
    return FT_OK;
}

// ---------------------------------------------------------------- bytes to the host

void TBoitierQ7Simule::AttendreJusqua(uint64_t instant) {
    if (fAcq.Active) {
        fHorloge.AvancerJusqua(instant);
        return;
    }
    // The last bytes of a finished stream still come at their pace.
    fHorloge.AvancerJusqua(std::min(instant, fFinFlux));
    fHorloge.SauterJusqua(instant);
}

void TBoitierQ7Simule::Pousser(uint8_t octet, uint64_t instant, int reponse) {
    uint64_t t = std::max(instant, fLienLibre) + TempsOctet;
    fLienLibre = t;
    fSortie.Ajouter(octet, t, reponse);
}

void TBoitierQ7Simule::Echo(uint8_t octet, uint64_t instant) {
    if (Faute(TGenreFauteQ7::EchoPerdu, static_cast<char>(octet))) {
        fEchoPerdu = static_cast<char>(octet);
        fInstantEchoPerdu = instant;
        return;
    }
    if (Faute(TGenreFauteQ7::EchoFaux, static_cast<char>(octet))) {
        // Another byte comes back; the host waits for the right one, sends again, and the box
        // echoes the resend properly (rule of the lost echo).
        Pousser(static_cast<uint8_t>(octet ^ 0x40), instant + Latence, 0);
        fEchoPerdu = static_cast<char>(octet);
        fInstantEchoPerdu = instant;
        return;
    }
    Pousser(octet, instant + Latence, 0);
    if (Faute(TGenreFauteQ7::EchoDouble, static_cast<char>(octet))) Pousser(octet, instant + Latence, 0);
}

void TBoitierQ7Simule::Envoyer(const std::string& octets, uint64_t instant, char commande) {
    if (Faute(TGenreFauteQ7::ReponseAbsente, commande)) return;
    std::string s = octets;
    if (Faute(TGenreFauteQ7::ReponseTronquee, commande)) s.resize(s.size() / 2);
    int id = ++fNumeroReponse;
    for (char c : s) Pousser(static_cast<uint8_t>(c), instant + Latence, id);
}

// ---------------------------------------------------------------- bytes from the host

void TBoitierQ7Simule::AbandonTrame(uint8_t octet, uint64_t instant) {
    Violation("trame capteur interrompue : " + fCommande);
    fBrut.clear();
    fEtat = TEtat::Commande;
    Recevoir(octet, instant);
}

void TBoitierQ7Simule::Recevoir(uint8_t octet, uint64_t instant) {
    // An unplugged box takes nothing; given a command letter, the unplug comes as the box takes it.
    if (!fBranche) return;
    for (auto it = fFautes.begin(); it != fFautes.end(); ++it) {
        if (it->Genre != TGenreFauteQ7::Debranchement || it->Octet == 0 || it->Octet != static_cast<char>(octet) ||
            fPointsEnvoyes < it->ApresPoints)
            continue;
        if (it->Nombre >= 0 && --it->Nombre <= 0) fFautes.erase(it);
        Debrancher();
        return;
    }
    bool echoEtat = fEtat == TEtat::Commande || fEtat == TEtat::Champ || fEtat == TEtat::RValeur ||
                    fEtat == TEtat::BusTrame;
    if (echoEtat && Faute(TGenreFauteQ7::OctetPerdu, static_cast<char>(octet))) return;
    if (echoEtat && fEchoPerdu != 0) {
        // Rule of this box: the same byte coming again after its echo was lost is the host's resend
        // (the host cannot tell a lost echo from a lost byte); it is echoed, not taken twice.
        char perdu = fEchoPerdu;
        fEchoPerdu = 0;
        if (static_cast<char>(octet) == perdu) {
            Echo(octet, instant);
            return;
        }
    }
    uint64_t ecart = instant - fDernierOctet;
    fDernierOctet = instant;
    switch (fEtat) {
    case TEtat::Commande: {
        // Rule of this box for over-wide fields: the box answers a fixed field as soon as its last
        // character came. A further byte arriving in the same burst, while that answer is still
        // entirely unread, means the field was wider than the box reads: the order is refused (its
        // answer withdrawn), the violation logged, and the rest of the burst swallowed.
        bool nonLue = fReponseEnAttente != 0 && !fSortie.empty() && fSortie.Reponse(0) == fReponseEnAttente;
        if (nonLue && instant - fFinOrdre < kRafale) {
            int id = fReponseEnAttente;
            fSortie.EffacerSi([id](uint64_t, int reponse) { return reponse == id; });
            std::string ordre = fCommandes.empty() ? std::string() : fCommandes.back();
            // The refused order leaves the previous value in force.
            if (fOrdreAnnulable != 0) {
                if (fValeurAnnulable)
                    fOrdres[fOrdreAnnulable] = *fValeurAnnulable;
                else
                    fOrdres.erase(fOrdreAnnulable);
            }
            Violation("champ trop long après \"" + ordre + "\"");
            if (!fCommandes.empty()) fCommandes.back() += " (refusé)";
            fReponseEnAttente = 0;
            fRefus = true;
            Echo(octet, instant);
            return;
        }
        if (fRefus && ecart < kRafale) {
            Echo(octet, instant);
            return;
        }
        fRefus = false;
        fReponseEnAttente = 0;
        fOrdreAnnulable = 0;
        RecevoirCommande(octet, instant);
        return;
    }
    case TEtat::Champ:
        Echo(octet, instant);
        fCommande += static_cast<char>(octet);
        if (fCommande.size() == 1 + fLongueurChamp) FinChamp(instant);
        return;
    case TEtat::RValeur: {
        Echo(octet, instant);
        int id = fReponseEnAttente;
        if (fCommande.size() == 1 && id != 0 &&
            fSortie.ContientReponse(id)) {
            // Console form "R00" in one order: its ":" was not awaited. Answered whole at the end.
            fSortie.EffacerSi([id](uint64_t, int reponse) { return reponse == id; });
            fFormeConsole = true;
        }
        fCommande += static_cast<char>(octet);
        if (fCommande.size() == 3) {
            Memoriser('R', fCommande.substr(1));
            Noter(fCommandes, fCommande);
            fEtat = TEtat::Commande;
            uint64_t v = 0;
            if (!LireHex(fCommande.substr(1), v)) Violation("valeur de R non hexadécimale");
            Envoyer(fFormeConsole ? ":@\n\r" : "@\n\r", instant, 'R');
            fFormeConsole = false;
            fReponseEnAttente = fNumeroReponse;
            fFinOrdre = instant;
        }
        return;
    }
    case TEtat::KDonnees: {
        size_t attendu = fOrdres.count('N') ? 2 * static_cast<size_t>(std::stoul(fOrdres['N'], nullptr, 16)) : 0;
        if (!fBrut.empty() && ecart > kAbandonBrut) {
            // The host stopped before the count of the last "N": that is a violation too.
            Violation("K : " + std::to_string(fBrut.size()) + " octets reçus pour " + std::to_string(attendu));
            fBrut.clear();
            fEtat = TEtat::Commande;
            Recevoir(octet, instant);
            return;
        }
        fBrut.push_back(octet);
        if (fBrut.size() >= attendu) {
            fEchantillonsDac.clear();
            for (size_t i = 0; i + 1 < fBrut.size(); i += 2)
                fEchantillonsDac.push_back(static_cast<uint16_t>(fBrut[i] | (fBrut[i + 1] << 8)));
            fBrut.clear();
            fEtat = TEtat::Commande;
            Envoyer(":@\n\r", instant, 'K');
            fReponseEnAttente = fNumeroReponse;
            fFinOrdre = instant;
        }
        return;
    }
    case TEtat::XBlocs:
        fBrut.push_back(octet);
        if (fBrut.size() == 512) {
            size_t debut = static_cast<size_t>(fBlocFlash) * 512;
            std::copy(fBrut.begin(), fBrut.end(), fFlash.begin() + static_cast<long>(debut));
            TFauteQ7 f;
            if (Faute(TGenreFauteQ7::FlashCorrompue, 0, &f)) fFlash[debut + 17] ^= 0x5A;
            fBrut.clear();
            // Read-back: the block as the flash now holds it, raw.
            for (size_t i = 0; i < 512; ++i) Pousser(fFlash[debut + i], instant + Latence, 0);
            if (++fBlocFlash == 94) fEtat = TEtat::Commande;
        }
        return;
    case TEtat::YCalibrage:
        fBrut.push_back(octet);
        if (fBrut.size() == 128) {
            std::memcpy(&fModele.Calibrage, fBrut.data(), 128);
            if (Faute(TGenreFauteQ7::CalibrageCorrompu, 0)) reinterpret_cast<uint8_t*>(&fModele.Calibrage)[5] ^= 0x01;
            fBrut.clear();
            const uint8_t* r = reinterpret_cast<const uint8_t*>(&fModele.Calibrage);
            for (size_t i = 0; i < 128; ++i) Pousser(r[i], instant + Latence, 0);
            fEtat = TEtat::Commande;
        }
        return;
    case TEtat::BusTrame:
        if (ecart > kAbandonBrut) {
            AbandonTrame(octet, instant);
            return;
        }
        Echo(octet, instant);
        fCommande += static_cast<char>(octet);
        if (fCommande.size() == 13) {
            uint64_t longueur = 0;
            if (!LireHex(fCommande.substr(11, 2), longueur)) {
                Violation("trame capteur incorrecte : " + fCommande);
                fEtat = TEtat::Commande;
                return;
            }
            fBrut.clear();
            if (longueur == 0)
                ExecuterBus(instant);
            else
                fEtat = TEtat::BusCharge;
        }
        return;
    case TEtat::BusCharge: {
        if (ecart > kAbandonBrut) {
            AbandonTrame(octet, instant);
            return;
        }
        fBrut.push_back(octet);
        uint64_t longueur = 0;
        LireHex(fCommande.substr(11, 2), longueur);
        if (fBrut.size() == longueur) ExecuterBus(instant);
        return;
    }
    }
}

void TBoitierQ7Simule::RecevoirCommande(uint8_t octet, uint64_t instant) {
    char c = static_cast<char>(octet);
    fCommande.assign(1, c);
    if (c == '%') {
        // The stop is taken before its echo, which must not wait behind samples never to be sent.
        Executer(fCommande, instant);
        Echo(octet, instant);
        return;
    }
    Echo(octet, instant);
    size_t longueur = 0;
    switch (c) {
    case '1':
    case 'S':
    case 'N':
    case 'P':
    case 'O':
    case 'Y': longueur = 4; break;
    case 'A': longueur = 1; break;
    case 'V': longueur = 10; break;
    case 'E': longueur = 7; break;
    case 'L': longueur = 9; break;
    case 'X': longueur = 10; break;
    case 'H': longueur = 12; break;
    case 'R':
        // The box asks for the value of "R" with a lone ":".
        fEtat = TEtat::RValeur;
        Envoyer(":", instant, 'R');
        fReponseEnAttente = fNumeroReponse;
        return;
    case 'K':
        // Rule of this box: "K" carries no count; the box reads exactly 2 x N bytes, N being the
        // last "N" order. Another count shows as a violation.
        if (!fOrdres.count('N')) Violation("K sans ordre N");
        Noter(fCommandes, "K");
        fBrut.clear();
        fEtat = TEtat::KDonnees;
        if (!fOrdres.count('N') || fOrdres['N'] == "0000") {
            fEtat = TEtat::Commande;
            Envoyer(":@\n\r", instant, 'K');
        }
        return;
    case '5':
        fEtat = TEtat::BusTrame;
        return;
    default: break;
    }
    if (longueur == 0) {
        Executer(fCommande, instant);
        return;
    }
    fLongueurChamp = longueur;
    fEtat = TEtat::Champ;
}

void TBoitierQ7Simule::FinChamp(uint64_t instant) {
    fEtat = TEtat::Commande;
    Executer(fCommande, instant);
}

bool TBoitierQ7Simule::GardeCorrecte(const std::string& garde, const char* commande) {
    // Flash and calibration memory are touched only after the write-guard code.
    if (garde == materiel::Q7_CODE_PROTECTION_ECRITURE) return true;
    Violation(std::string("code de protection incorrect pour ") + commande + " : " + garde);
    return false;
}

void TBoitierQ7Simule::Executer(const std::string& commande, uint64_t instant) {
    char c = commande[0];
    std::string champ = commande.substr(1);
    Noter(fCommandes, commande);
    auto refuser = [&](const std::string& pourquoi) {
        Violation(pourquoi + " : " + commande);
        fCommandes.back() += " (refusé)";
    };
    uint64_t v = 0;
    bool fixe = false;
    switch (c) {
    case 'I':
        Envoyer(std::string(":") + (fModele.Modele == "Q7B" ? "Kalto-Q7-B" : "Kalto-Q7") + "@\n\r", instant, c);
        break;
    case '!':
        fEndormi = true;
        Envoyer(":@\n\r", instant, c);
        break;
    case '0': {
        std::string r(":");
        r.append(reinterpret_cast<const char*>(&fModele.Calibrage), 128);
        Envoyer(r + "@\n\r", instant, c);
        break;
    }
    case '2': Envoyer(":NS=" + fModele.Calibrage.TexteNumeroSerie() + "@\n\r", instant, c); break;
    case '3':
        Envoyer(":DATE=" + std::string(fModele.Calibrage.DateCalibration, 16) + "@\n\r", instant, c);
        break;
    case 'W':
        // The version starts at the tenth character of the answer.
        Envoyer(":FIRMWARE=" + fModele.VersionFirmware + "@\n\r", instant, c);
        break;
    case '1':
    case 'S':
        if (!LireHex(champ, v)) {
            refuser("valeur non hexadécimale");
            return;
        }
        if (c == 'S') fValeurDac = static_cast<int>(std::min<uint64_t>(v, 4095));
        Envoyer(":@\n\r", instant, c);
        fixe = true;
        break;
    case 'A': {
        if (!LireHex(champ, v)) {
            refuser("canal non hexadécimal");
            return;
        }
        double t = static_cast<double>(instant) * 1e-6;
        const std::string mot = Hex(static_cast<uint64_t>(ValeurCode(static_cast<int>(v), t)), 4);
        fixe = true;
        // The stream's faults aimed at the readings act on the answer's word.
        if (FauteLecture(TGenreFauteQ7::FluxInterrompu, c)) break;
        const bool perdu = FauteLecture(TGenreFauteQ7::MotPerdu, c);
        const bool double_ = FauteLecture(TGenreFauteQ7::MotDouble, c) && !perdu;
        const bool etranger = FauteLecture(TGenreFauteQ7::MotEtranger, c);
        const std::string champ =
            (etranger ? Hex(kMotEtrangerQ7, 4) : std::string()) + (perdu ? "" : double_ ? mot + mot : mot);
        Envoyer(":" + champ + "@\n\r", instant, c);
        break;
    }
    case 'J': {
        std::string r;
        for (const TCapteurSimule& s : fCapteurs) r += Hex(s.Present ? static_cast<uint64_t>(s.Type) * 64 : 0, 4);
        Envoyer(":" + r + "@\n\r", instant, c);
        break;
    }
    case '8': Envoyer(MemoireCorrecte ? ":1@\n\r" : ":0@\n\r", instant, c); break;
    case '7': Envoyer(Surcharge ? ":1@\n\r" : ":0@\n\r", instant, c); break;
    case '?': Envoyer(FrontSynchro && instant >= *FrontSynchro ? ":1@\n\r" : ":0@\n\r", instant, c); break;
    case 'N':
    case 'V':
    case 'P':
    case 'O':
        if (!LireHex(champ, v)) {
            refuser("ordre non hexadécimal");
            return;
        }
        Memoriser(c, champ);
        Envoyer(":" + champ + "@\n\r", instant, c);
        fixe = true;
        break;
    case 'E':
        // Both the driver's form (edge, "01", level, channel digit) and the console's are 7
        // characters; both are kept and acknowledged with ":@\n\r".
        Memoriser('E', champ);
        Envoyer(":@\n\r", instant, c);
        fixe = true;
        break;
    case 'L':
        // "L1" + the sensor's bus address: its current and voltage in turn on the points of the next
        // streams, voltage first; "L0...": plain readings.
        fAdresseAlternee = 0;
        if (champ.size() == 9 && champ[0] == '1' && LireHex(champ.substr(1), v)) fAdresseAlternee = v;
        Envoyer(":@\n\r", instant, c);
        break;
    case 'F':
    case 'Q':
        fArme = c;
        Envoyer(":@\n\r", instant, c);
        break;
    case 'G':
    case 'M':
        Envoyer(":@\n\r", instant, c);
        Demarrer(c, instant);
        break;
    case 'C': Demarrer(c, instant); break;
    case 'D':
        if (fArme != 'F' && fArme != 'Q') {
            refuser("D sans acquisition armée");
            return;
        }
        Demarrer(fArme, instant);
        fArme = 0;
        break;
    case '%': {
        // The box stops at once: what it had not sent yet is never sent.
        fAcq.Active = false;
        fFinFlux = std::min(fFinFlux, instant);
        fSortie.EffacerSi([instant](uint64_t t, int reponse) { return reponse == 0 && t > instant; });
        fLienLibre = fSortie.empty() ? instant : fSortie.DernierInstant();
        break;
    }
    case 'X':
        if (!GardeCorrecte(champ.substr(0, 4), "X")) {
            fCommandes.back() += " (refusé)";
            return;
        }
        if (champ.substr(4) != "7A005E") {
            refuser("paramètres d'écriture du firmware");
            return;
        }
        fBrut.clear();
        fBlocFlash = 0;
        fEtat = TEtat::XBlocs;
        break;
    case 'H': {
        uint64_t debut = 0, taille = 0;
        if (!GardeCorrecte(champ.substr(0, 4), "H")) {
            fCommandes.back() += " (refusé)";
            return;
        }
        if (champ[4] != 'H' || !LireHex(champ.substr(5, 4), debut) || !LireHex(champ.substr(9, 3), taille) ||
            debut + taille > fFlash.size()) {
            refuser("lecture du firmware hors limites");
            return;
        }
        std::string r(":");
        for (uint64_t i = 0; i < taille; ++i) r += Hex(fFlash[debut + i], 2);
        Envoyer(r + "@\n\r", instant, c);
        break;
    }
    case 'Y':
        if (!GardeCorrecte(champ, "Y")) {
            fCommandes.back() += " (refusé)";
            return;
        }
        fBrut.clear();
        fEtat = TEtat::YCalibrage;
        break;
    default: Violation(std::string("commande inconnue : ") + c); return;
    }
    if (fixe) {
        fReponseEnAttente = fNumeroReponse;
        fFinOrdre = instant;
    }
}

void TBoitierQ7Simule::ExecuterBus(uint64_t instant) {
    fEtat = TEtat::Commande;
    std::vector<uint8_t> trame(fCommande.begin(), fCommande.end());
    trame.insert(trame.end(), fBrut.begin(), fBrut.end());
    Noter(fTrames, std::move(trame));
    Noter(fCommandes, fCommande);
    uint64_t adresse = 0, commande = 0;
    if (!LireHex(fCommande.substr(1, 8), adresse) || !LireHex(fCommande.substr(9, 2), commande)) {
        Violation("trame capteur incorrecte : " + fCommande);
        return;
    }
    std::array<std::vector<uint8_t>, 4> donnees;
    std::array<bool, 4> repond{};
    double t = static_cast<double>(instant) * 1e-6;
    for (size_t s = 0; s < 4; ++s) {
        TCapteurSimule& cap = fCapteurs[s];
        if (!cap.Present || (adresse != 0xFFFFFFFFu && adresse != cap.NumeroSerie)) continue;
        repond[s] = true;
        std::vector<uint8_t>& d = donnees[s];
        auto segment = [&]() -> std::array<uint8_t, 64>* {
            if (fBrut.size() < 2) return nullptr;
            if (fBrut[0] == 0xBF && fBrut[1] == 0xAC) return &cap.SegmentB;
            if (fBrut[0] == 0xCD && fBrut[1] == 0xEF) return &cap.SegmentC;
            return nullptr;
        };
        switch (commande) {
        case 1:
            for (int k = 0; k < 4; ++k) d.push_back(static_cast<uint8_t>(cap.NumeroSerie >> (8 * k)));
            break;
        case 3:
            if (auto* seg = segment(); seg && fBrut.size() == 66) {
                std::copy(fBrut.begin() + 2, fBrut.end(), seg->begin());
                if (Faute(TGenreFauteQ7::SegmentCorrompu, 0)) (*seg)[10] ^= 0xFF;
            } else {
                Violation("écriture de segment incorrecte");
            }
            break;
        case 4:
            if (auto* seg = segment()) {
                d.assign(seg->begin(), seg->end());
                if (Faute(TGenreFauteQ7::SegmentLongueur, 0)) d.pop_back();
            } else
                Violation("lecture de segment incorrecte");
            break;
        case 5:
            if (fBrut.size() == 2) cap.Potentiometres[fBrut[0]] = fBrut[1];
            break;
        case 9: {
            int val = std::clamp(cap.ValeurBus(t), 0, 0xFFFF);
            d = {static_cast<uint8_t>(val >> 8), static_cast<uint8_t>(val & 0xFF)};
            break;
        }
        case 10:
            if (fBrut.size() == 2) cap.PWM = (fBrut[0] << 8) | fBrut[1];
            break;
        case 17:
            if (fBrut.size() == 1) cap.Mode = fBrut[0];
            break;
        default: break;
        }
    }
    if (adresse != 0xFFFFFFFFu && Faute(TGenreFauteQ7::DeuxCapteurs, 0)) {
        // Another slot answers the frame meant for one sensor, with the same data.
        for (size_t s = 0; s < 4; ++s)
            if (repond[s]) {
                const size_t autre = (s + 1) % 4;
                repond[autre] = true;
                donnees[autre] = donnees[s];
                break;
            }
    }
    std::string r;
    for (size_t s = 0; s < 4; ++s) r += repond[s] ? "01" : "00";
    r += "00000000";
    size_t groupes = 0;
    for (const auto& d : donnees) groupes = std::max(groupes, d.size());
    for (size_t g = 0; g < groupes; ++g)
        for (size_t s = 0; s < 4; ++s) r += Hex(g < donnees[s].size() ? donnees[s][g] : 0, 2);
    Envoyer(":" + r + "@\n\r", instant, '5');
}

// ---------------------------------------------------------------- signals and streams

int TBoitierQ7Simule::BrutEntree(int entree, double volts) const {
    const TCalibrageQ7& c = fModele.Calibrage;
    double g = c.AmpliCan[entree], o = c.OffsetCan[entree];
    // A "Q7+" box from firmware 3.0 on may keep a record made for the +-25 V scale; its converter
    // works on the +-10 V scale all the same.
    // The version text is read only where it matters (this runs for every sample).
    if (entree < 3 && o >= -30 && o <= -20 && CommencePar(fModele.Modele, "Q7+") &&
        std::atof(fModele.VersionFirmware.c_str()) >= 3.0) {
        g /= 2.5;
        o /= 2.5;
    }
    if (!(g != 0) || !std::isfinite(g)) return 0;
    // Nearest, a half to the even value (the program never leaves that rounding mode); rint does not
    // save and restore the floating-point state as nearbyint does, at every sample.
    double r = std::rint((volts - o) / g);
    return static_cast<int>(std::clamp(r, 0.0, 4095.0));
}

double TBoitierQ7Simule::SortieVolts(double t) const {
    int brut = fValeurDac;
    if (fAcq.Active && !fEchantillonsDac.empty() && fAcq.Periode > 0) {
        // Sample i is output from point i on (the small margin absorbs the rounding of t).
        double i = std::floor((t * 1e6 - static_cast<double>(fAcq.Debut)) / fAcq.Periode + 1e-6);
        if (i >= 0) brut = fEchantillonsDac[std::min(static_cast<size_t>(i), fEchantillonsDac.size() - 1)];
    }
    return (brut - OffsetDacPhysique()) / GainDacPhysique();
}

// The converter's real gain and offset are the record's; a record whose gain cannot be one (0,
// negative, not finite) leaves the hardware at its nominal values.
double TBoitierQ7Simule::GainDacPhysique() const {
    const double g = fModele.Calibrage.AmpliDac;
    return std::isfinite(g) && g > 0 ? g : 380.93023255813955;
}
double TBoitierQ7Simule::OffsetDacPhysique() const {
    const double g = fModele.Calibrage.AmpliDac, o = fModele.Calibrage.OffsetDac;
    return std::isfinite(g) && g > 0 && std::isfinite(o) ? o : 2047.5;
}

int TBoitierQ7Simule::ValeurCode(int code, double t, int point) {
    // Channel codes as "A" reads them: even 0-6 are inputs 0-3, 8 the output read-back, odd 1, 3, 5,
    // 7 the sensor slots 0-3 (the trigger gives the sensors these digits too).
    if (code >= 0 && code <= 6 && code % 2 == 0) {
        int e = code / 2;
        const TSourceSignal& source = Sources[static_cast<size_t>(e)];
        // Only the looped-back output reads the output's level.
        return BrutEntree(e, source.Valeur(t, source.Genre == TSourceSignal::Sortie ? SortieVolts(t) : 0.0));
    }
    if (code == 8) {
        return static_cast<int>(std::clamp(
            std::nearbyint(SortieVolts(t) * GainDacPhysique() + OffsetDacPhysique()), 0.0, 4095.0));
    }
    if (code >= 1 && code <= 7 && code % 2 == 1) {
        const TCapteurSimule& s = fCapteurs[static_cast<size_t>(code / 2)];
        if (!s.Present) return 0;
        if (point >= 0 && s.ModeleAlterne && fAdresseAlternee != 0 && fAdresseAlternee == s.NumeroSerie)
            return s.ValeurAlternee(point % 2 == 1, t);
        return std::clamp(s.Valeur(t), 0, 1023);
    }
    return 0;
}

void TBoitierQ7Simule::Demarrer(char lettre, uint64_t instant) {
    TAcquisition a;
    uint64_t n = 0, p = 0, r = 0, o = 0;
    LireHex(Ordre('N'), n);
    LireHex(Ordre('P'), p);
    LireHex(Ordre('R'), r);
    LireHex(Ordre('O'), o);
    switch (lettre) {
    case 'C': a.Periode = static_cast<double>(p) / 1000.0; break;
    case 'F': a.Periode = static_cast<double>(r) * 10 + 10; break;
    case 'Q': a.Periode = static_cast<double>(p) * 20 + 100; break;
    default: a.Periode = static_cast<double>(p) * 1000 + 1000; break;
    }
    a.Continu = lettre == 'M';
    a.Points = static_cast<int>(n);
    // Rule of this box for the sensors: the words of one point follow the V codes in order, with
    // the flagged sensors' words right after the last analog-input code (0, 2, 4, 6), slots in
    // ascending order; with no input code, after all codes.
    std::string v = Ordre('V');
    std::vector<int> codes;
    int drapeaux = 0;
    for (size_t i = 0; i + 2 <= v.size() && i < 10; i += 2) {
        uint64_t c = 0;
        LireHex(v.substr(i, 2), c);
        if (i == 0) drapeaux = static_cast<int>(c & 0xF0);
        if ((c & 0x0F) != 15) codes.push_back(static_cast<int>(c & 0x0F));
    }
    std::vector<int> capteurs;
    for (int s = 0; s < 4; ++s)
        if (drapeaux & (0x10 << s)) capteurs.push_back(2 * s + 1);
    size_t apres = codes.size();
    for (size_t i = codes.size(); i-- > 0;)
        if (codes[i] <= 6 && codes[i] % 2 == 0) {
            apres = i + 1;
            break;
        }
    a.Mots = codes;
    a.Mots.insert(a.Mots.begin() + static_cast<long>(apres), capteurs.begin(), capteurs.end());
    if (a.Mots.empty()) Violation("acquisition sans voie");

    // The box refuses what its model cannot run: the start is answered, no stream follows.
    auto refuser = [&](const std::string& pourquoi) {
        Violation(pourquoi);
        if (!fCommandes.empty()) fCommandes.back() += " (refusé)";
        fAcq = TAcquisition{};
        if (lettre != 'C') Envoyer(":", instant, lettre);
    };
    if (!a.Mots.empty() && a.Periode + 1e-9 < PeriodeMinimale(codes, drapeaux)) {
        refuser("période sous le minimum du modèle");
        return;
    }
    const bool enMemoire = lettre == 'C' || lettre == 'F' || lettre == 'Q';
    if (enMemoire && !a.Mots.empty() &&
        n > static_cast<uint64_t>(std::nearbyint(static_cast<double>(kMemoireMots) / static_cast<double>(a.Mots.size())))) {
        refuser("nombre de points au-delà de la mémoire");
        return;
    }

    // Pre-trigger: the order "O" carries the host's index plus one (plus one more for a threshold
    // watched alone or outside the fast kind); the trigger sample lands on that index.
    double debut = static_cast<double>(instant + Latence);
    std::string e = Ordre('E');
    double te = a.Periode > 0 ? a.Periode : 1;
    const bool seuil = e.size() == 7 && (e[0] == '2' || e[0] == '3' || e[0] == '4') && e.substr(1, 2) == "01";
    const bool externe = e.size() == 7 && e.substr(0, 6) == "102000";
    long indexDeclenchement = static_cast<long>(o) - 1;
    if (seuil && (codes.size() == 1 || lettre != 'F')) --indexDeclenchement;
    indexDeclenchement = std::max(indexDeclenchement, 0L);
    const double avance = static_cast<double>(indexDeclenchement) * te;
    auto attendre = [&] {
        // Never triggered (yet): the box waits and sends nothing.
        a.Active = false;
        fAcq = a;
        Envoyer(":", instant, lettre);
    };
    if (seuil) {
        uint64_t niveau = 0;
        LireHex(e.substr(3, 3), niveau);
        int code = e[6] - '0';
        double t = debut + avance;
        double fin = t + AttenteDeclenchementMax * 1e6;
        bool trouve = false;
        int prec = ValeurCode(code, (t - te) * 1e-6);
        for (long k = 0; t <= fin && k < 20'000'000; ++k, t += te) {
            int cour = ValeurCode(code, t * 1e-6);
            bool monte = prec < static_cast<int>(niveau) && cour >= static_cast<int>(niveau);
            bool descend = prec > static_cast<int>(niveau) && cour <= static_cast<int>(niveau);
            if ((e[0] == '2' && monte) || (e[0] == '3' && descend) || (e[0] == '4' && (monte || descend))) {
                trouve = true;
                break;
            }
            prec = cour;
        }
        if (!trouve) {
            attendre();
            return;
        }
        debut = t - avance;
    } else if (externe) {
        // The first point at or after the edge of the synchronisation input.
        if (!FrontSynchro) {
            attendre();
            return;
        }
        const double t0 = debut + avance;
        const double front = static_cast<double>(*FrontSynchro);
        debut = (front > t0 ? t0 + std::ceil((front - t0) / te) * te : t0) - avance;
    }
    a.Debut = static_cast<uint64_t>(std::max(0.0, debut));
    a.Active = true;
    TFauteQ7 f;
    if (Faute(TGenreFauteQ7::FluxInterrompu, 0, &f)) a.Limite = f.Points;
    fAcq = a;
    Envoyer(":", instant, lettre);
}

double TBoitierQ7Simule::PeriodeMinimale(const std::vector<int>& codes, int drapeaux) const {
    if (drapeaux != 0) return 100;
    const int n = static_cast<int>(codes.size());
    const std::string& m = fModele.Modele;
    if (m == "Q7+6MHz") return n >= 4 ? 1.0 : n > 1 ? 0.5 : 0.167;
    if (m == "Q7+500kHz") return 2.0;
    if (m == "Q7+2MHz") return 0.5 * n >= 2.0 ? 1.0 : 0.5;
    return std::max(10.0 * n, 10.0);
}

void TBoitierQ7Simule::Produire(uint64_t horizon) {
    TAcquisition& a = fAcq;
    while (a.Active) {
        if (!a.Continu && a.Suivant >= a.Points) {
            uint64_t t = fLienLibre;
            for (char c : std::string("@\n\r")) Pousser(static_cast<uint8_t>(c), t, 0);
            fFinFlux = fLienLibre;
            a.Active = false;
            a.Termine = true;
            return;
        }
        if (a.Limite >= 0 && a.Suivant >= a.Limite) return;
        double tp = static_cast<double>(a.Debut) + a.Suivant * a.Periode;
        if (tp > static_cast<double>(horizon) || fLienLibre > horizon) return;
        uint64_t instant = static_cast<uint64_t>(tp);
        if (FauteFlux(TGenreFauteQ7::Debranchement, a.Suivant)) {
            Debrancher();
            return;
        }
        // Faults of the stream act on the first word of a point, from their point of the run on.
        const bool perdu = FauteFlux(TGenreFauteQ7::MotPerdu, a.Suivant);
        const bool double_ = !perdu && FauteFlux(TGenreFauteQ7::MotDouble, a.Suivant);
        const bool etranger = FauteFlux(TGenreFauteQ7::MotEtranger, a.Suivant);
        // The point's words go out in one block, each byte after the previous one on the link.
        fOctetsPoint.clear();
        if (etranger) {
            fOctetsPoint.push_back(static_cast<uint8_t>(kMotEtrangerQ7 & 0xFF));
            fOctetsPoint.push_back(static_cast<uint8_t>(kMotEtrangerQ7 >> 8));
        }
        for (size_t k = 0; k < a.Mots.size(); ++k) {
            int brut = ValeurCode(a.Mots[k], tp * 1e-6, a.Suivant);
            const int fois = k != 0 ? 1 : perdu ? 0 : double_ ? 2 : 1;
            for (int r = 0; r < fois; ++r) {
                fOctetsPoint.push_back(static_cast<uint8_t>(brut & 0xFF));
                fOctetsPoint.push_back(static_cast<uint8_t>((brut >> 8) & 0xFF));
            }
        }
        if (!fOctetsPoint.empty()) {
            const uint64_t debut = std::max(instant, fLienLibre);
            fSortie.AjouterFlux(fOctetsPoint.data(), fOctetsPoint.size(), debut, TempsOctet);
            fLienLibre = debut + fOctetsPoint.size() * TempsOctet;
        }
        ++a.Suivant;
        ++fPointsEnvoyes;
    }
}
