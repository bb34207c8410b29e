/*
 * Packs a firmware image behind a tool's executable, reads it back from there and writes it to a
 * connected box. JoindreFirmware and LireFirmwareJoint are the two ends of one byte layout, so a
 * change to the order or width of a trailer field must be made in both. ProgrammeMiseAJour reads
 * the joined image, hands it to MiseAJourQ7 and turns an exception into a printed text and exit
 * code 1. The link state and the exchange limit are shared with the USB driver, so they are set
 * before the box object is built.
 */
#include "tools/update/miseajour.h"

#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7.h"
#include "drivers/usb/q7_ex.h"
#include "drivers/usb/versionfirmware.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each exchange with the box is bounded: a box that stops answering ends the run with a failure.
constexpr uint64_t kBorneEchangeMs = 10000;

// The whole of a regular file, read without following it into a pipe or a device.
std::string LireFichier(const std::string& chemin) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the type is
    // then checked on the descriptor itself, so the file tested is the file read.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EErreurMiseAJour("Lecture impossible de " + chemin + " : " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EErreurMiseAJour("Lecture impossible de " + chemin);
    }
    std::string contenu(static_cast<size_t>(st.st_size), '\0');
    size_t lu = 0;
    while (lu < contenu.size()) {
        // A read may return less than asked, so the loop resumes at the offset already reached.
        const ssize_t r = ::read(fd, contenu.data() + lu, contenu.size() - lu);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        lu += static_cast<size_t>(r);
    }
    ::close(fd);
    contenu.resize(lu);
    return contenu;
}

// A failed exchange and an empty answer both come back as an empty string, which callers treat as
// no answer.
std::string Reponse(TQ7& q7, const char* commande) {
    bool ok = false;
    std::string r;
    q7.SynchoAvecReponse(ok, commande, r, Q7_ATTENTE, -1);
    return ok ? r : std::string();
}
} // namespace

TFirmwareJoint LireFirmwareJoint(const std::string& executable) {
    const std::string contenu = LireFichier(executable);
    const EErreurMiseAJour absent("Aucun firmware joint a ce programme");
    if (contenu.size() < kTailleTrailerFirmware) throw absent;
    const size_t trailer = contenu.size() - kTailleTrailerFirmware;
    uint64_t brut = 0;
    // The length sits at offset 68, after 4 version and 64 identity bytes. Going from the last
    // byte down undoes the little-endian order: bytes 00 02 followed by six zeros give 512.
    for (int i = 7; i >= 0; --i)
        brut = (brut << 8) | static_cast<unsigned char>(contenu[trailer + 68 + static_cast<size_t>(i)]);
    const auto longueur = static_cast<int64_t>(brut);
    // The sign is tested before the cast to unsigned, and the bound by `trailer` keeps the
    // subtraction that locates the image from wrapping.
    if (longueur <= 0 || static_cast<uint64_t>(longueur) > trailer) throw absent;
    TFirmwareJoint f;
    f.Version = contenu.substr(trailer, 4);
    for (size_t i = 0; i < kTailleIdentiteFirmware; ++i) {
        const char c = contenu[trailer + 4 + i];
        if (static_cast<unsigned char>(c) != kRemplissageIdentite) f.Identite += c;
    }
    f.Image = contenu.substr(trailer - static_cast<size_t>(longueur), static_cast<size_t>(longueur));
    // Rethrown with the same text under this module's error type.
    try {
        VerifierImageFirmware(f.Image);
    } catch (const std::exception& e) {
        throw EErreurMiseAJour(e.what());
    }
    return f;
}

void JoindreFirmware(const std::string& outil, const std::string& image, const std::string& version,
                     const std::string& identite, const std::string& sortie) {
    if (version.size() != 4) throw EErreurMiseAJour("La version doit compter 4 caractères : " + version);
    if (identite.size() > kTailleIdentiteFirmware)
        throw EErreurMiseAJour("Identité trop longue : " + identite);
    std::string contenu = LireFichier(outil);
    contenu += image;
    contenu += version;
    contenu += identite;
    // The size check above keeps this count from wrapping; a 10-byte identity gets 54 bytes of
    // padding.
    contenu.append(kTailleIdentiteFirmware - identite.size(), static_cast<char>(kRemplissageIdentite));
    uint64_t n = image.size();
    for (int i = 0; i < 8; ++i, n >>= 8) contenu += static_cast<char>(n & 0xFF);
    // Written beside the target under a new name, then renamed over it.
    const std::string temporaire = sortie + ".tmp" + std::to_string(::getpid());
    // O_EXCL makes the open fail if the temporary name already exists, and mode 0755, less the
    // umask, makes the result executable.
    const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0755);
    if (fd < 0) throw EErreurMiseAJour("Écriture impossible de " + sortie + " : " + std::strerror(errno));
    size_t ecrit = 0;
    while (ecrit < contenu.size()) {
        const ssize_t w = ::write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        ecrit += static_cast<size_t>(w);
    }
    // The data is flushed to disk before the rename, so the target name is not given to a partly
    // written file.
    const bool ok = ecrit == contenu.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporaire.c_str(), sortie.c_str()) != 0) {
        ::unlink(temporaire.c_str());
        throw EErreurMiseAJour("Écriture impossible de " + sortie);
    }
}

std::vector<uint32_t> VersionMiseAJour(const std::string& texte) {
    std::string s = texte;
    // The change is made on a copy so that the error can quote the text as received.
    for (char& c : s)
        if (c == 'A' || c == 'a') c = '0';
    std::vector<uint32_t> v;
    if (!LireVersionPointee(s, v))
        throw EErreurMiseAJour("Version de firmware illisible : \"" + texte + "\"");
    return v;
}

int MiseAJourQ7(const TFirmwareJoint& firmware, bool force, std::ostream& sortie, std::istream& entree) {
    // Refusals: the box already has this version or a newer one (1), or is another model (2).
    int etat = 0;
    bool comparaison = false, transfert = false;
    int echecs = 0;
    {
        // The joined firmware is checked before the box is opened.
        if (firmware.Identite.empty()) throw EErreurMiseAJour(kIdentiteAbsente);
        const std::vector<uint32_t> versionImage = VersionMiseAJour(firmware.Version);
        DefinirLatenceQ7(100);
        DefinirBorneCommandes(kBorneEchangeMs);
        TEtatLiaisonQ7& e = EtatLiaisonQ7();
        // The mode is set before construction because the link state is examined right after it.
        // If the link is not open, the first object is destroyed before the second attempt in the
        // other mode.
        e.ModeQ7B = false;
        auto q7 = std::make_unique<TQ7_Ex>();
        if (!e.LiaisonOuverte) {
            q7.reset();
            e.ModeQ7B = true;
            q7 = std::make_unique<TQ7_Ex>();
        }
        q7->SortieProgression = &sortie;
        // With no open link both answers stay empty, which skips the comparison and leads to the
        // failure outcome.
        const std::string w = e.LiaisonOuverte ? Reponse(*q7, "W") : std::string();
        const std::string identite = e.LiaisonOuverte ? Reponse(*q7, "I") : std::string();
        // The model is told once the box has answered.
        if (!identite.empty())
            sortie << (e.ModeQ7B ? "KaltoQ7B detectee" : "KaltoQ7 detectee") << '\n';
        else if (!e.LiaisonOuverte)
            sortie << "Aucune centrale trouvee : verifier son branchement" << '\n';
        else
            sortie << "La centrale ne repond pas" << '\n';
        if (!firmware.Identite.empty() && !identite.empty()) {
            // The version starts after the first 9 characters of the answer; the size test avoids
            // substr throwing on a shorter one.
            const std::vector<uint32_t> versionBoitier =
                VersionMiseAJour(w.size() > 9 ? w.substr(9) : std::string());
            // A box at 3.9 is older than an image at 3.10, so it goes on. `force` bypasses this
            // order but not the identity check inside.
            if (CompareVersions(versionBoitier, versionImage) < 0 || force) {
                if (firmware.Identite == identite) {
                    sortie << "Debut de la mise a jour..." << '\n';
                    transfert = true;
                    echecs = q7->ImageToFirmware(firmware.Image);
                } else {
                    etat = 2;
                }
            } else {
                // A different model takes precedence over the version, so such a box is reported
                // as incompatible even when its firmware is newer.
                etat = firmware.Identite == identite ? 1 : 2;
            }
            comparaison = true;
        }
    }
    // The box object is destroyed at the end of the block above, while the exchange limit still
    // applies.
    DefinirBorneCommandes(0);
    int code = 0;
    if (comparaison && etat == 1) {
        sortie << "Mise a jour impossible : La centrale possede une version de firmware identique ou plus "
                  "recente"
               << '\n';
    } else if (comparaison && etat == 2) {
        sortie << "Mise a jour impossible : La centrale n'est pas compatible avec ce firmware" << '\n';
    } else if (comparaison && transfert && echecs == 0) {
        sortie << "Mise a jour effectuee !" << '\n'
               << "Veuillez debrancher puis reconnecter la centrale pour initialisation" << '\n';
    } else {
        // Reached when no comparison took place or when the transfer counted failures; refusals
        // keep exit code 0.
        sortie << "Erreur lors de la mise a jour !" << '\n';
        code = 1;
    }
    sortie << "Appuyer sur Entree pour quitter" << std::endl;
    std::string ligne;
    std::getline(entree, ligne);
    return code;
}

int ProgrammeMiseAJour(int argc, const char* const* argv, const std::string& executable,
                       std::ostream& sortie, std::istream& entree) {
    const bool force = argc > 1 && std::strcmp(argv[1], "force") == 0;
    try {
        const TFirmwareJoint firmware = LireFirmwareJoint(executable);
        return MiseAJourQ7(firmware, force, sortie, entree);
    } catch (const std::exception& e) {
        // An exception leaves MiseAJourQ7 before its own reset, so the limit is lifted here too.
        DefinirBorneCommandes(0);
        sortie << e.what() << std::endl;
        return 1;
    }
}
