/*
 * Streams the writer's UTF-8 text into a UTF-16LE file piece by piece. The writer appends to
 * Texte() and calls Vide, which passes the text on once it reaches Morceau bytes; AjouteHexa skips
 * the text and formats straight into file bytes. Both find the output through a thread-local
 * pointer, so they act only on the thread that made it. The first piece opens and locks the file,
 * and Termine must be called to write what is left. A separate lock-free table links properties to
 * their own writers.
 */
#include "core/base/xml/sortiexml.h"

#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/fichierblocs.h"
#include "shared/ecriturefichier.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sortiexml {
namespace {
// Few properties have one: a short table read without a lock, each entry published once filled.
constexpr size_t NbFlux = 32;
std::array<std::atomic<const TPropInfo*>, NbFlux> proprietes{};
std::array<TAjoutFlux, NbFlux> ajouts;
std::mutex verrou;
} // namespace

void EnregistreFlux(const TPropInfo& propriete, TAjoutFlux ajout) {
    std::lock_guard<std::mutex> g(verrou);
    for (size_t k = 0; k < NbFlux; ++k) {
        if (proprietes[k].load(std::memory_order_relaxed) == &propriete) return;
        if (proprietes[k].load(std::memory_order_relaxed)) continue;
        // The writer is stored before the pointer is published with release order; a reader that
        // sees the pointer with acquire order therefore also sees the complete function.
        ajouts[k] = std::move(ajout);
        proprietes[k].store(&propriete, std::memory_order_release);
        return;
    }
}

const TAjoutFlux* Flux(const TPropInfo& propriete) {
    for (size_t k = 0; k < NbFlux; ++k) {
        const TPropInfo* p = proprietes[k].load(std::memory_order_acquire);
        // Slots are filled in order and never emptied, so the first empty one ends the search.
        if (!p) return nullptr;
        if (p == &propriete) return &ajouts[k];
    }
    return nullptr;
}
} // namespace sortiexml

namespace {

thread_local TSortieXML* active = nullptr;

constexpr char Chiffres[] = "0123456789ABCDEF";

// The two digits of a byte, as two characters and as two UTF-16LE units.
constexpr std::array<uint16_t, 256> TableAscii() {
    std::array<uint16_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = static_cast<uint16_t>(static_cast<unsigned char>(Chiffres[b >> 4]) |
                                     (static_cast<unsigned char>(Chiffres[b & 0xF]) << 8));
    return t;
}
constexpr std::array<uint32_t, 256> TableUtf16() {
    std::array<uint32_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = static_cast<uint32_t>(static_cast<unsigned char>(Chiffres[b >> 4])) |
               (static_cast<uint32_t>(static_cast<unsigned char>(Chiffres[b & 0xF])) << 16);
    return t;
}
// The first digit sits in the low byte, so copying an entry on a little-endian machine gives the
// digits in reading order: 0x4A yields 4, then A.
constexpr std::array<uint16_t, 256> DeuxChiffres = TableAscii();
constexpr std::array<uint32_t, 256> DeuxUnites = TableUtf16();

// The digits of n values at o, from the most significant byte: 16 bytes a value with the characters'
// table, 32 with the units'.
template <class T> void Formate(const double* v, size_t n, char* o, const std::array<T, 256>& table) {
    for (size_t i = 0; i < n; ++i) {
        uint64_t b;
        std::memcpy(&b, v + i, 8);
        T paires[8];
        // Shifts run from 56 down to 0, so the most significant byte comes first whatever the
        // memory order: 1.0 gives 3FF0000000000000.
        for (int k = 0; k < 8; ++k)
            paires[k] = table[(b >> (56 - 8 * k)) & 0xFF];
        std::memcpy(o, paires, sizeof paires);
        o += sizeof paires;
    }
}

} // namespace

TSortieXML::TSortieXML(std::string nom, bool rewrite)
    : nom_(std::move(nom)), rewrite_(rewrite), precedente_(active) {
    // Outputs nest: the previous one is remembered and restored by the destructor, so they must
    // end in reverse order on the same thread.
    active = this;
}

TSortieXML::~TSortieXML() {
    active = precedente_;
    if (fd_ >= 0) ::close(fd_);
}

TSortieXML* TSortieXML::Active(const std::string& s) {
    // Compares addresses, not contents: only the very string returned by Texte() counts as the
    // output's text.
    return active && &active->texte_ == &s ? active : nullptr;
}

// Reads errno, so it must be called straight after the failing call.
void TSortieXML::Erreur() const {
    PiroxNoteErreurEcriture(errno);
    throw EErreurXML(i18n::_("Impossible d'écrire le fichier : ") + nom_ + " (" + std::strerror(errno) + ")");
}

void TSortieXML::Ouvre() {
    if (fd_ >= 0) return;
    // Opened without O_TRUNC, since that would empty a file another program has locked before the
    // lock below is tried.
    const int fd = ::open(nom_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) Erreur();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw EErreurXML(i18n::_("Le fichier est utilisé par un autre programme : ") + nom_);
    }
    fd_ = fd;
    // A rewritten file is written over from the start and cut to its new length at the end.
    const off_t fin = rewrite_ ? ::lseek(fd_, 0, SEEK_SET) : ::lseek(fd_, 0, SEEK_END);
    if (fin < 0) Erreur();
    // Position 0 means a rewrite or an empty file, which needs the byte-order mark; text appended
    // to existing content gets none.
    if (fin == 0) Ecrit(std::string_view("\xFF\xFE", 2));
}

void TSortieXML::Ecrit(std::string_view m) {
    while (!m.empty()) {
        const ssize_t r = PiroxEcrit(fd_, m.data(), m.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            Erreur();
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        m.remove_prefix(static_cast<size_t>(r));
    }
}

// The writer appends whole characters: the text always ends on one.
void TSortieXML::VideTexte() {
    Ouvre();
    octets_.clear();
    fichierblocs::AjouteUtf16LE(octets_, texte_);
    Ecrit(octets_);
    texte_.clear();
}

void TSortieXML::Termine() {
    VideTexte();
    if (rewrite_) {
        // The position after the last write is the new length; cutting there removes what remains
        // of a longer earlier content.
        const off_t longueur = ::lseek(fd_, 0, SEEK_CUR);
        if (longueur < 0 || ::ftruncate(fd_, longueur) != 0) Erreur();
    }
    // fd_ becomes -1 before the result is known, so the destructor does not close the descriptor
    // again when Erreur throws.
    if (::close(std::exchange(fd_, -1)) != 0) Erreur();
}

void TSortieXML::Vide(std::string& s) {
    if (s.size() < Morceau) return;
    if (TSortieXML* sortie = Active(s)) sortie->VideTexte();
}

void TSortieXML::AjouteHexa(std::string& s, const double* valeurs, size_t n) {
    TSortieXML* sortie = Active(s);
    if (!sortie) {
        const size_t debut = s.size();
        s.resize(debut + 16 * n);
        Formate(valeurs, n, s.data() + debut, DeuxChiffres);
        return;
    }
    // Pending text goes out first to keep the file in order; this also opens the file and frees
    // octets_ for the digits.
    sortie->VideTexte();
    // Each value takes 16 digits of 2 bytes, so a packet holds 262144 / 32 = 8192 values and
    // octets_ stays within one piece here.
    constexpr size_t Paquet = Morceau / 32;
    while (n > 0) {
        const size_t k = n < Paquet ? n : Paquet;
        sortie->octets_.resize(32 * k);
        Formate(valeurs, k, sortie->octets_.data(), DeuxUnites);
        sortie->Ecrit(sortie->octets_);
        valeurs += k;
        n -= k;
    }
}
