/*
 * Keeps one locked file per user in a private folder and counts users by trying to lock the files
 * found there. Prendre creates and locks the file, Rendre removes it and then counts who is left.
 * The kernel drops a flock when its holder dies, so a file that can be locked is stale and is
 * deleted during the count.
 */
#include "drivers/rx4/verrouutilisateursrx4.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool DossierPrive(const std::string& dossier) {
    if (dossier.empty()) return false;
    if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link to a folder is refused. An existing folder
    // must also belong to the user and have no group or other bits: 0750 & 077 leaves 050 and is
    // refused.
    if (::lstat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool EstFichierVerrou(const char* nom) {
    const std::size_t n = std::strlen(nom);
    return n > 5 && std::strcmp(nom + n - 5, ".lock") == 0;
}

// Added to the process number so that several locks in one program get files of different names.
std::atomic<unsigned> gNumero{0};

} // namespace

TVerrouUtilisateursRX4::TVerrouUtilisateursRX4(std::string dossier) : fDossier(std::move(dossier)) {}

TVerrouUtilisateursRX4::~TVerrouUtilisateursRX4() { Rendre(); }

std::string TVerrouUtilisateursRX4::DossierParDefaut() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls back to /tmp, with the user number in the name.
    if (xdg && *xdg == '/') return std::string(xdg) + "/pirox-rx4";
    return "/tmp/pirox-rx4-" + std::to_string(::getuid());
}

bool TVerrouUtilisateursRX4::Prendre() {
    if (fDescripteur >= 0) return true;
    if (!DossierPrive(fDossier)) return false;
    fFichier = fDossier + "/utilisateur-" + std::to_string(::getpid()) + "-" + std::to_string(gNumero++) + ".lock";
    const int fd = ::open(fFichier.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fDescripteur = fd;
    return true;
}

int TVerrouUtilisateursRX4::UtilisateursVivants() const {
    int vivants = 0;
    DIR* d = ::opendir(fDossier.c_str());
    if (!d) return fDescripteur >= 0 ? 1 : 0;
    while (dirent* e = ::readdir(d)) {
        if (!EstFichierVerrou(e->d_name)) continue;
        const std::string chemin = fDossier + "/" + e->d_name;
        // The descriptor is tested too because fFichier keeps its value after Rendre or a failed
        // Prendre.
        if (chemin == fFichier && fDescripteur >= 0) {
            ++vivants;
            continue;
        }
        const int fd = ::open(chemin.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A flock belongs to the open file, not to the process, so another lock object of this
        // same program also makes this fail and is counted.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(chemin.c_str());  // left by a program that died: no longer counts
        else
            ++vivants;
        ::close(fd);
    }
    ::closedir(d);
    return vivants;
}

bool TVerrouUtilisateursRX4::Rendre() {
    if (fDescripteur < 0) return false;
    ::unlink(fFichier.c_str());
    ::flock(fDescripteur, LOCK_UN);
    ::close(fDescripteur);
    // Cleared before counting, so that this user is not included in the result.
    fDescripteur = -1;
    return UtilisateursVivants() == 0;
}
