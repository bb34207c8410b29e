#include "core/program/canalinstance.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/repertoireprive.h"

#include <cerrno>
#include <algorithm>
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

bool PairEstNotreUtilisateur(int fd, pid_t* processus = nullptr) {
    ucred cred{};
    socklen_t longueur = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &longueur) != 0 || longueur != sizeof(cred))
        return false;
    if (processus) *processus = cred.pid;
    return cred.uid == geteuid();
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
    if (listen(fd.Get(), 128) != 0 || lstat(chemin.c_str(), &st) != 0) {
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

struct TCanalInstance::TConnexion {
    int fd = -1;
    pid_t processus = 0;
    uint64_t numero = 0; // rank among the accepted connections
    uint64_t videe = 0;  // rank of the last connection accepted when a read found nothing more
    std::chrono::steady_clock::time_point debut;
    unsigned char entete[12] = {};
    size_t lusEntete = 0;
    std::string donnees;
    size_t lusDonnees = 0;
    bool entiere = false; // the frame is whole and waits for its turn
    bool finie = false;   // handled, or closed unanswered
    ~TConnexion() {
        if (fd >= 0) close(fd);
    }
};

std::chrono::steady_clock::time_point TCanalInstance::Maintenant() const {
    return horloge_ ? horloge_() : Horloge::now();
}

bool TCanalInstance::Avance(TConnexion& c) {
    // At most this much of one connection per turn, so that one big frame cannot hold the others.
    constexpr size_t kParTour = 256u << 10;
    size_t lusCeTour = 0;
    while (!c.entiere) {
        char* tampon;
        size_t voulu;
        if (c.lusEntete < sizeof(c.entete)) {
            tampon = reinterpret_cast<char*>(c.entete) + c.lusEntete;
            voulu = sizeof(c.entete) - c.lusEntete;
        } else {
            tampon = c.donnees.data() + c.lusDonnees;
            voulu = c.donnees.size() - c.lusDonnees;
        }
        if (voulu == 0) {
            c.entiere = true;
            break;
        }
        if (lusCeTour >= kParTour) break;
        const ssize_t r = recv(c.fd, tampon, std::min(voulu, kParTour - lusCeTour), 0);
        if (r == 0) return true; // closed before its frame was whole
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return true;
            c.videe = acceptees_;
            break;
        }
        lusCeTour += static_cast<size_t>(r);
        if (c.lusEntete < sizeof(c.entete)) {
            c.lusEntete += static_cast<size_t>(r);
            if (c.lusEntete < sizeof(c.entete)) continue;
            if (std::memcmp(c.entete, MagicTrame, 4) != 0) return true;
            const uint32_t taille = Lit32(c.entete + 8);
            if (taille > TailleMaxTrame) return true;
            c.donnees.assign(taille, '\0');
        } else {
            c.lusDonnees += static_cast<size_t>(r);
        }
    }
    return false;
}

bool TCanalInstance::Precedee(const TConnexion& c, size_t avant) const {
    // A sender writes its whole frame before it connects for the next one: an older connection of the
    // same process that was read to its end after this one was accepted, and is not whole, comes from
    // another of its threads.
    for (size_t j = 0; j < avant && j < connexions_.size(); ++j) {
        const TConnexion& x = *connexions_[j];
        if (!x.finie && x.processus == c.processus && (x.entiere || x.videe < c.numero)) return true;
    }
    return false;
}

void TCanalInstance::Livre(TConnexion& c, const TGestionnaire& gestionnaire, int& traites) {
    // Over before the handler runs: a handler that throws never has the frame handed to it twice.
    c.finie = true;
    const int32_t type = static_cast<int32_t>(Lit32(c.entete + 4));
    int32_t reponse = ReponsePresence;
    if (type != TypePresence) {
        ++traites;
        reponse = gestionnaire(type, c.donnees);
    }
    unsigned char trameReponse[8];
    std::memcpy(trameReponse, MagicReponse, 4);
    Ecrit32(trameReponse + 4, static_cast<uint32_t>(reponse));
    // Eight bytes fit the socket's buffer; a sender that gave up changes nothing here.
    send(c.fd, trameReponse, sizeof(trameReponse), MSG_NOSIGNAL | MSG_DONTWAIT);
}

int TCanalInstance::TraiterConnexions(const TGestionnaire& gestionnaire) {
    // A handler that turns the event loop comes back here: that inner turn does nothing.
    if (enCours_) return 0;
    enCours_ = true;
    struct TFin {
        TCanalInstance& canal;
        ~TFin() {
            // Connections kept in the order they were accepted; the next turn reads from where this
            // one stopped.
            auto& v = canal.connexions_;
            size_t gardees = 0, reprise = 0;
            for (size_t i = 0; i < v.size(); ++i) {
                if (i == canal.suivante_) reprise = gardees;
                if (v[i]->finie) continue;
                if (gardees != i) v[gardees] = std::move(v[i]);
                ++gardees;
            }
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(gardees), v.end());
            canal.suivante_ = v.empty() ? 0 : reprise % v.size();
            canal.enCours_ = false;
        }
    } fin_{*this};
    const auto debut = Maintenant();
    const auto fin = debut + BudgetParTour;
    int traites = 0;
    // New connections first, each checked for its user and read at once: a sender writes its frame as
    // soon as it is connected. A bounded number a turn, within the budget. A whole frame waits while an
    // older connection of the same process may still hold an earlier frame: that sender may have been
    // accepted before it wrote, and its frames are handled in the order it sent them (a closing, then
    // the new identity).
    for (int k = 0; k < 256 && (k == 0 || Maintenant() < fin); ++k) {
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        auto c = std::make_unique<TConnexion>();
        c->fd = fd;
        c->numero = ++acceptees_;
        c->debut = debut;
        if (!PairEstNotreUtilisateur(fd, &c->processus) || Avance(*c)) continue;
        if (c->entiere && !Precedee(*c, connexions_.size())) {
            Livre(*c, gestionnaire, traites);
            continue;
        }
        if (connexions_.size() >= MaxConnexions) {
            // Full: the oldest that has sent nothing goes, else the oldest whose frame is not whole,
            // else the oldest.
            auto perdue = std::find_if(connexions_.begin(), connexions_.end(),
                                       [](const auto& x) { return x->lusEntete == 0; });
            if (perdue == connexions_.end())
                perdue = std::find_if(connexions_.begin(), connexions_.end(),
                                      [](const auto& x) { return !x->entiere; });
            if (perdue == connexions_.end()) perdue = connexions_.begin();
            if (static_cast<size_t>(perdue - connexions_.begin()) < suivante_) --suivante_;
            connexions_.erase(perdue);
        }
        connexions_.push_back(std::move(c));
    }
    // Then a little of each, in turn from where the last turn stopped, within the budget.
    const size_t n = connexions_.size();
    size_t vues = 0;
    for (; vues < n; ++vues) {
        if (vues > 0 && Maintenant() >= fin) break;
        TConnexion& c = *connexions_[(suivante_ + vues) % n];
        if (c.entiere) continue;
        c.finie = Avance(c) || (!c.entiere && Maintenant() - c.debut > DelaiLecture);
    }
    suivante_ = n == 0 ? 0 : (suivante_ + vues) % n;
    // The whole frames, in the order their connections were accepted, as long as the budget lasts (at
    // least one a turn).
    int livrees = 0;
    for (size_t i = 0; i < n; ++i) {
        TConnexion& c = *connexions_[i];
        if (c.finie || !c.entiere || Precedee(c, i)) continue;
        if (livrees > 0 && Maintenant() >= fin) break;
        Livre(c, gestionnaire, traites);
        ++livrees;
    }
    return traites;
}

TCanalInstance::TEnvoi TCanalInstance::EcritTrame(const std::string& chemin, int32_t type,
                                                  std::string_view donnees,
                                                  std::chrono::milliseconds attenteConnexion, int& fdSortie,
                                                  bool& coupee) {
    fdSortie = -1;
    coupee = false;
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
    if (!EcritTout(fd, trame.data(), trame.size())) {
        coupee = errno == EPIPE || errno == ECONNRESET;
        return TEnvoi::Refuse;
    }
    fdSortie = connexion.Libere();
    return TEnvoi::Transmis;
}

TCanalInstance::TEnvoi TCanalInstance::Poster(const std::string& chemin, int32_t type,
                                              std::string_view donnees) {
    int fd = -1;
    bool coupee = false;
    const TEnvoi r = EcritTrame(chemin, type, donnees, std::chrono::milliseconds(0), fd, coupee);
    if (fd >= 0) close(fd);
    return r;
}

TCanalInstance::TEnvoi TCanalInstance::Envoyer(const std::string& chemin, int32_t type,
                                               std::string_view donnees, int32_t* reponse,
                                               std::chrono::milliseconds attenteConnexion,
                                               std::chrono::milliseconds attenteReponse) {
    const auto limite = Horloge::now() + attenteConnexion;
    for (;;) {
        const auto reste = std::max(std::chrono::milliseconds(0),
                                    std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now()));
        int brut = -1;
        bool coupee = false;
        const TEnvoi ecrit = EcritTrame(chemin, type, donnees, reste, brut, coupee);
        if (brut < 0) {
            // Closed by the receiver before the frame was whole (a busy receiver drops connections it
            // cannot read yet, even one accepted before its sender wrote): the frame was not handled.
            if (coupee && Horloge::now() < limite) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            return ecrit;
        }
        TDescripteur connexion(brut);
        const int fd = brut;

        DelaiSocket(fd, SO_RCVTIMEO, attenteReponse);
        unsigned char trameReponse[8];
        size_t lus = 0;
        bool fermeeSansReponse = false;
        while (lus < sizeof(trameReponse)) {
            const ssize_t r = recv(fd, trameReponse + lus, sizeof(trameReponse) - lus, 0);
            if (r > 0)
                lus += static_cast<size_t>(r);
            else if (r < 0 && errno == EINTR)
                continue;
            else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return TEnvoi::Transmis;
            else {
                fermeeSansReponse = true;
                break;
            }
        }
        if (fermeeSansReponse) {
            // The receiver answers every frame it handles, so a close with no answer at all means the
            // frame was never handled (a busy receiver drops connections it cannot read yet): send it
            // again while the connection delay lasts.
            if (lus == 0 && Horloge::now() < limite) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            return TEnvoi::Refuse;
        }
        if (std::memcmp(trameReponse, MagicReponse, 4) != 0) return TEnvoi::Transmis;
        if (reponse) *reponse = static_cast<int32_t>(Lit32(trameReponse + 4));
        return TEnvoi::Recu;
    }
}

std::string TCanalInstance::CheminCanal(const std::string& repertoirePrive,
                                        const std::string& nomApplication) {
    std::string r = repertoirePrive;
    if (r.empty() || r.back() != '/') r += '/';
    return r + NomFichierSur(nomApplication) + ".sock";
}
