#include "core/program/verrouinstance.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/repertoireprive.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    return true;
}

void TVerrouInstance::Libere() {
    if (fd_ < 0) return;
    // Closing the descriptor drops the lock; the file stays, so that a waiting start never races
    // with its removal.
    close(fd_);
    fd_ = -1;
}
