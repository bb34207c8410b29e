/*
 * Opens a file for reading while refusing whatever is not a regular file, and reports each refusal
 * with a precise message. The constructor does not throw a refusal but records it; Verifie and
 * LitTout raise it later. LitFichier wraps the sequence and returns the refusal as a value
 * instead.
 */
#include "core/base/fichiers/fichierentree.h"

#include "core/base/langue/i18n.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fichierentree {

namespace {

// Replacement is plain text, so a percent sign in the file name has no effect.
std::string Remplace(std::string motif, const std::string& nom) {
    const size_t p = motif.find("%s");
    if (p != std::string::npos) motif.replace(p, 2, nom);
    return motif;
}

TRefus RefusDuType(mode_t mode) {
    if (S_ISREG(mode)) return TRefus::Aucun;
    if (S_ISDIR(mode)) return TRefus::Dossier;
    if (S_ISFIFO(mode)) return TRefus::Tube;
    if (S_ISSOCK(mode)) return TRefus::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return TRefus::Peripherique;
    return TRefus::Illisible;
}

} // namespace

std::string MessageRefus(TRefus refus, const std::string& nom) {
    switch (refus) {
    case TRefus::Aucun: return {};
    case TRefus::Absent: return Remplace(i18n::_("Le fichier %s n'existe pas"), nom);
    case TRefus::Dossier: return Remplace(i18n::_("%s est un dossier et non un fichier."), nom);
    case TRefus::Tube: return Remplace(i18n::_("%s est un tube nommé et non un fichier."), nom);
    case TRefus::Peripherique: return Remplace(i18n::_("%s est un périphérique et non un fichier."), nom);
    case TRefus::Socket: return Remplace(i18n::_("%s est une socket et non un fichier."), nom);
    case TRefus::Boucle: return Remplace(i18n::_("%s est un lien symbolique qui boucle."), nom);
    case TRefus::Acces: return Remplace(i18n::_("Accès refusé au fichier %s."), nom);
    case TRefus::Illisible: return i18n::_("Impossible de lire le fichier : ") + nom;
    case TRefus::TropGrand: return i18n::_("Fichier trop volumineux : ") + nom;
    }
    // Reached only by a value outside the enumeration, since the cases above all return.
    return {};
}

EFichierEntree::EFichierEntree(TRefus refus, const std::string& nom)
    : std::runtime_error(MessageRefus(refus, nom)), refus_(refus) {}

TFichierEntree::TFichierEntree(const std::string& nom) : nom_(nom) {
    if (nom.empty()) {
        refus_ = TRefus::Absent;
        return;
    }
    // O_NONBLOCK: opening a named pipe with no writer returns at once instead of waiting.
    fd_ = ::open(nom.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int e = errno;
        struct stat st {};
        switch (e) {
        case ENOENT:
        case ENOTDIR: refus_ = TRefus::Absent; break;
        case ELOOP: refus_ = TRefus::Boucle; break;
        case EACCES:
        case EPERM: refus_ = TRefus::Acces; break;
        // The open failed, so the kind is looked up by name, just to choose the message; a regular
        // file or a failed stat falls back to unreadable.
        case ENXIO:
            // A socket, or a device with nothing behind it.
            refus_ = ::stat(nom.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? RefusDuType(st.st_mode)
                                                                           : TRefus::Illisible;
            break;
        case EISDIR: refus_ = TRefus::Dossier; break;
        default: refus_ = TRefus::Illisible;
        }
        return;
    }
    struct stat st {};
    // Examining the descriptor and not the name ensures that type and size belong to the file
    // actually opened, even if the name is replaced meanwhile. Directories generally open without
    // error for reading and are refused here.
    if (::fstat(fd_, &st) != 0) {
        refus_ = TRefus::Illisible;
    } else {
        refus_ = RefusDuType(st.st_mode);
        taille_ = static_cast<uint64_t>(st.st_size);
    }
    if (refus_ != TRefus::Aucun) {
        ::close(fd_);
        // Resetting to -1 keeps the destructor from closing a descriptor number that may have been
        // reused.
        fd_ = -1;
        return;
    }
    // Non-blocking mode was needed only for the open; the reads that follow expect ordinary
    // blocking behaviour.
    const int drapeaux = ::fcntl(fd_, F_GETFL);
    if (drapeaux >= 0) ::fcntl(fd_, F_SETFL, drapeaux & ~O_NONBLOCK);
}

TFichierEntree::~TFichierEntree() {
    if (fd_ >= 0) ::close(fd_);
}

void TFichierEntree::Verifie() const {
    if (refus_ != TRefus::Aucun) throw EFichierEntree(refus_, nom_);
}

// Reads from the current position without rewinding, so a second call starts where the first
// stopped.
std::string TFichierEntree::LitTout(uint64_t tailleMax) {
    Verifie();
    // The limit is tested before the buffer is allocated, so an oversized file costs no memory; a
    // size equal to the limit is accepted.
    if (taille_ > tailleMax) throw EFichierEntree(TRefus::TropGrand, nom_);
    std::string octets(static_cast<size_t>(taille_), '\0');
    size_t lu = 0;
    // A read may return fewer bytes than asked, so it is repeated until the buffer is full or the
    // file ends; an interruption by a signal is simply retried.
    while (lu < octets.size()) {
        const ssize_t r = ::read(fd_, octets.data() + lu, octets.size() - lu);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw EFichierEntree(TRefus::Illisible, nom_);
        }
        if (r == 0) break;
        lu += static_cast<size_t>(r);
    }
    // A file that shrank meanwhile gives what it still holds; one that grew, its size at the check.
    octets.resize(lu);
    return octets;
}

// The output is cleared first, so it is empty after a refusal. The message, when requested, is
// written on success too, as an empty text.
TRefus LitFichier(const std::string& nom, std::string& octets, uint64_t tailleMax, std::string* message) {
    octets.clear();
    TFichierEntree f(nom);
    TRefus r = f.Refus();
    if (r == TRefus::Aucun) {
        try {
            octets = f.LitTout(tailleMax);
        } catch (const EFichierEntree& e) {
            r = e.Refus();
        }
    }
    if (message) *message = MessageRefus(r, nom);
    return r;
}

} // namespace fichierentree
