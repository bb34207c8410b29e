#include "core/program/verrouinstance.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/repertoireprive.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr char kMarqueEnCours = 'E';
constexpr char kMarqueFermeture = 'F';
}

bool TVerrouInstance::Prendre(const std::string& chemin) {
    if (fd_ >= 0) return true;
    // O_CLOEXEC: a program started by this one must not inherit the lock.
    const int fd = open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) LeveErreurNiveau1(RemplaceS(i18n::_("Impossible d'ouvrir le fichier verrou %s"), chemin));
    int r;
    do {
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int erreur = errno;
        close(fd);
        if (erreur == EWOULDBLOCK) return false;
        LeveErreurNiveau1(RemplaceS(i18n::_("Impossible d'ouvrir le fichier verrou %s"), chemin));
    }
    fd_ = fd;
    // The mark left by an instance that ended is not ours.
    [[maybe_unused]] const int vide = ftruncate(fd_, 0);
    return true;
}

void TVerrouInstance::Inscrit(const std::string& nomApplication) {
    if (fd_ < 0) return;
    // The state first ('E': running, 'F': ending), then the name.
    const std::string texte = kMarqueEnCours + nomApplication;
    [[maybe_unused]] const ssize_t ecrit = pwrite(fd_, texte.data(), texte.size(), 0);
}

void TVerrouInstance::MarqueFermeture() {
    if (fd_ < 0) return;
    const char marque = kMarqueFermeture;
    [[maybe_unused]] const ssize_t ecrit = pwrite(fd_, &marque, 1, 0);
}

namespace {
std::string LitVerrou(const std::string& chemin) {
    const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    char tampon[512];
    const ssize_t n = pread(fd, tampon, sizeof(tampon), 0);
    close(fd);
    return n > 0 ? std::string(tampon, static_cast<size_t>(n)) : std::string();
}
} // namespace

bool TVerrouInstance::EnFermeture(const std::string& chemin) {
    const std::string t = LitVerrou(chemin);
    return !t.empty() && t[0] == kMarqueFermeture;
}

std::string TVerrouInstance::NomTitulaire(const std::string& chemin) {
    const std::string t = LitVerrou(chemin);
    return t.size() > 1 ? t.substr(1) : std::string();
}

void TVerrouInstance::Libere() {
    if (fd_ < 0) return;
    // Closing the descriptor drops the lock; the file stays, so that a waiting start never races
    // with its removal.
    close(fd_);
    fd_ = -1;
}
