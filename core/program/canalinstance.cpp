#include "core/program/canalinstance.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/repertoireprive.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
using Horloge = std::chrono::steady_clock;

// "PXM1": a frame; "PXR1": an answer.
constexpr unsigned char MagicTrame[4] = {'P', 'X', 'M', '1'};
constexpr unsigned char MagicReponse[4] = {'P', 'X', 'R', '1'};

class TDescripteur {
public:
    explicit TDescripteur(int fd = -1) : fd_(fd) {}
    TDescripteur(const TDescripteur&) = delete;
    TDescripteur& operator=(const TDescripteur&) = delete;
    ~TDescripteur() {
        if (fd_ >= 0) close(fd_);
    }
    int Get() const { return fd_; }
    int Libere() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void Ecrit32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t Lit32(const unsigned char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

bool AdresseSocket(const std::string& chemin, sockaddr_un& adresse) {
    std::memset(&adresse, 0, sizeof(adresse));
    adresse.sun_family = AF_UNIX;
    if (chemin.empty() || chemin.size() >= sizeof(adresse.sun_path)) return false;
    std::memcpy(adresse.sun_path, chemin.data(), chemin.size());
    return true;
}

bool PairEstNotreUtilisateur(int fd) {
    ucred cred{};
    socklen_t longueur = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &longueur) != 0 || longueur != sizeof(cred))
        return false;
    return cred.uid == geteuid();
}

// Reads exactly n bytes from a non-blocking socket before the deadline.
bool LitTout(int fd, void* tampon, size_t n, Horloge::time_point limite) {
    auto* p = static_cast<char*>(tampon);
    while (n > 0) {
        const ssize_t r = recv(fd, p, n, 0);
        if (r > 0) {
            p += r;
            n -= static_cast<size_t>(r);
            continue;
        }
        if (r == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
        if (reste.count() <= 0) return false;
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, static_cast<int>(reste.count())) < 0 && errno != EINTR) return false;
    }
    return true;
}

bool EcritTout(int fd, const void* tampon, size_t n) {
    const auto* p = static_cast<const char*>(tampon);
    while (n > 0) {
        const ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r > 0) {
            p += r;
            n -= static_cast<size_t>(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

void DelaiSocket(int fd, int option, std::chrono::milliseconds delai) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(delai.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((delai.count() % 1000) * 1000);
    setsockopt(fd, SOL_SOCKET, option, &tv, sizeof(tv));
}

[[noreturn]] void Echec(const std::string& chemin) {
    LeveErreurNiveau1(RemplaceS(i18n::_("Impossible d'ouvrir le canal entre instances %s"), chemin));
}
} // namespace

TCanalInstance::TCanalInstance(const std::string& chemin) : chemin_(chemin) {
    sockaddr_un adresse;
    if (!AdresseSocket(chemin, adresse)) Echec(chemin);
    struct stat st {};
    if (lstat(chemin.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(chemin.c_str());
    TDescripteur fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) Echec(chemin);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&adresse), sizeof(adresse)) != 0) Echec(chemin);
    if (listen(fd.Get(), 16) != 0 || lstat(chemin.c_str(), &st) != 0) {
        unlink(chemin.c_str());
        Echec(chemin);
    }
    inode_ = static_cast<unsigned long long>(st.st_ino);
    fd_ = fd.Libere();
}

TCanalInstance::~TCanalInstance() {
    if (fd_ >= 0) close(fd_);
    // Removes the socket only when it is still ours.
    struct stat st {};
    if (lstat(chemin_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        static_cast<unsigned long long>(st.st_ino) == inode_)
        unlink(chemin_.c_str());
}

int TCanalInstance::TraiterConnexions(const TGestionnaire& gestionnaire) {
    int traites = 0;
    for (;;) {
        const int c = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return traites;
        }
        TDescripteur connexion(c);
        if (!PairEstNotreUtilisateur(c)) continue;
        const auto limite = Horloge::now() + DelaiLecture;
        unsigned char entete[12];
        if (!LitTout(c, entete, sizeof(entete), limite)) continue;
        if (std::memcmp(entete, MagicTrame, 4) != 0) continue;
        const auto type = static_cast<int32_t>(Lit32(entete + 4));
        const uint32_t taille = Lit32(entete + 8);
        if (taille > TailleMaxTrame) continue;
        std::string donnees(taille, '\0');
        if (taille > 0 && !LitTout(c, donnees.data(), taille, limite)) continue;
        const int32_t reponse = gestionnaire(type, donnees);
        ++traites;
        unsigned char trameReponse[8];
        std::memcpy(trameReponse, MagicReponse, 4);
        Ecrit32(trameReponse + 4, static_cast<uint32_t>(reponse));
        // The sender may have given up waiting: a failed answer changes nothing here.
        EcritTout(c, trameReponse, sizeof(trameReponse));
    }
}

TCanalInstance::TEnvoi TCanalInstance::EcritTrame(const std::string& chemin, int32_t type,
                                                  std::string_view donnees,
                                                  std::chrono::milliseconds attenteConnexion, int& fdSortie) {
    fdSortie = -1;
    sockaddr_un adresse;
    if (!AdresseSocket(chemin, adresse)) return TEnvoi::Absent;
    if (donnees.size() > TailleMaxTrame) return TEnvoi::Refuse;

    const auto limite = Horloge::now() + attenteConnexion;
    int fd = -1;
    for (;;) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return TEnvoi::Refuse;
        // Bounds a connect blocked on a full queue and the writes.
        DelaiSocket(fd, SO_SNDTIMEO, std::chrono::milliseconds(5000));
        if (connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof(adresse)) == 0) break;
        const int erreur = errno;
        close(fd);
        fd = -1;
        if (erreur != ENOENT && erreur != ECONNREFUSED && erreur != EINTR && erreur != EAGAIN)
            return TEnvoi::Absent;
        if (Horloge::now() >= limite) return TEnvoi::Absent;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    TDescripteur connexion(fd);
    if (!PairEstNotreUtilisateur(fd)) return TEnvoi::Refuse;

    std::string trame(12, '\0');
    auto* entete = reinterpret_cast<unsigned char*>(trame.data());
    std::memcpy(entete, MagicTrame, 4);
    Ecrit32(entete + 4, static_cast<uint32_t>(type));
    Ecrit32(entete + 8, static_cast<uint32_t>(donnees.size()));
    trame.append(donnees);
    if (!EcritTout(fd, trame.data(), trame.size())) return TEnvoi::Refuse;
    fdSortie = connexion.Libere();
    return TEnvoi::Transmis;
}

TCanalInstance::TEnvoi TCanalInstance::Poster(const std::string& chemin, int32_t type,
                                              std::string_view donnees) {
    int fd = -1;
    const TEnvoi r = EcritTrame(chemin, type, donnees, std::chrono::milliseconds(0), fd);
    if (fd >= 0) close(fd);
    return r;
}

TCanalInstance::TEnvoi TCanalInstance::Envoyer(const std::string& chemin, int32_t type,
                                               std::string_view donnees, int32_t* reponse,
                                               std::chrono::milliseconds attenteConnexion,
                                               std::chrono::milliseconds attenteReponse) {
    int brut = -1;
    const TEnvoi ecrit = EcritTrame(chemin, type, donnees, attenteConnexion, brut);
    if (brut < 0) return ecrit;
    TDescripteur connexion(brut);
    const int fd = brut;

    DelaiSocket(fd, SO_RCVTIMEO, attenteReponse);
    unsigned char trameReponse[8];
    size_t lus = 0;
    while (lus < sizeof(trameReponse)) {
        const ssize_t r = recv(fd, trameReponse + lus, sizeof(trameReponse) - lus, 0);
        if (r > 0)
            lus += static_cast<size_t>(r);
        else if (r < 0 && errno == EINTR)
            continue;
        else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return TEnvoi::Transmis;
        else
            return TEnvoi::Refuse; // closed unanswered: the receiver dropped the frame
    }
    if (std::memcmp(trameReponse, MagicReponse, 4) != 0) return TEnvoi::Transmis;
    if (reponse) *reponse = static_cast<int32_t>(Lit32(trameReponse + 4));
    return TEnvoi::Recu;
}

std::string TCanalInstance::CheminCanal(const std::string& repertoirePrive,
                                        const std::string& nomApplication) {
    std::string r = repertoirePrive;
    if (r.empty() || r.back() != '/') r += '/';
    return r + NomFichierSur(nomApplication) + ".sock";
}
