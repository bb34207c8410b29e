/*
 * Saves a document through a temporary file renamed over it, so the old version stays whole until
 * the new one is complete, and checks the text read back. A save follows links to the real file,
 * clears leftovers, writes and syncs a locked temporary in the same folder, then renames it; a
 * system failure becomes a translated message built from its errno. The identity a save returns
 * can be handed to the next one, which then notices a change made by another program. For reading,
 * the text is loaded and converted if old, its damaged blocks are cut out, and the recorded
 * sensors are compared with the card at hand.
 */
#include "core/program/document/fichierdocument.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/xml/fichierblocs.h"
#include "shared/ecriturefichier.h"
#include "shared/safecall.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fichierdocument {

namespace {

// "%s" and "%d" of a translated text replaced in order by the values (a value's own "%" stays).
std::string Formate(const std::string& motif, std::initializer_list<std::string> valeurs) {
    std::string r;
    auto it = valeurs.begin();
    for (size_t i = 0; i < motif.size(); ++i) {
        // Once the values run out, the remaining markers are copied as plain text instead of
        // reading past the list.
        if (motif[i] == '%' && i + 1 < motif.size() && (motif[i + 1] == 's' || motif[i + 1] == 'd') &&
            it != valeurs.end()) {
            r += *it++;
            ++i;
        } else {
            r += motif[i];
        }
    }
    return r;
}

// Forces a file or a folder's entries to the disk. A failure on a file is thrown, since its
// content may be lost; on a folder it is ignored, since some filesystems cannot sync one.
void Synchronise(const std::string& nom, bool dossier) {
    const int fd = ::open(nom.c_str(), (dossier ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        if (dossier) return;
        throw std::system_error(errno, std::generic_category(), nom);
    }
    const int r = ::fsync(fd);
    // Kept before close, which may overwrite errno.
    const int e = errno;
    ::close(fd);
    if (r != 0 && !dossier) throw std::system_error(e, std::generic_category(), nom);
}

// Permissions a newly created file would normally get. The mask can be read only by setting it, so
// the second call puts it back. With a mask of 022 the result is 0644.
mode_t ModeNouveauFichier() {
    const mode_t masque = ::umask(0);
    ::umask(masque);
    return 0666 & ~masque;
}

// Why a save failed, in the program's language: the errno of the system call that failed, else of
// the last write of the file layer; 0 when neither says.
int CodeDeLaPanne() {
    // Rethrows the exception being handled to learn its type, so this may be called only from
    // inside a catch block; elsewhere the bare throw would end the program.
    try {
        throw;
    } catch (const std::system_error& e) {
        // Codes of other categories are not errno values and would give a wrong cause, so they
        // fall through to the write layer's code.
        if (e.code().category() == std::generic_category() || e.code().category() == std::system_category())
            return e.code().value();
    } catch (...) {
    }
    return PiroxErreurEcriture();
}

// Builds the user's text from an errno. Code 0 means no known cause and gives the general message
// alone; a code without its own case is shown with its number and system text.
std::string MessageEchec(int code) {
    std::string cause;
    switch (code) {
    case 0:
        return MsgErreurLorsDeEnregistrement();
    case ENOSPC:
    case EDQUOT:
        cause = i18n::_("plus de place sur le disque");
        break;
    case EACCES:
    case EPERM:
        cause = i18n::_("accès refusé");
        break;
    case EROFS:
        cause = i18n::_("support en lecture seule");
        break;
    case ENOENT:
    case ENOTDIR:
        cause = i18n::_("dossier inexistant");
        break;
    default:
        cause = i18n::_("erreur système ") + std::to_string(code) + " (" + std::strerror(code) + ")";
    }
    std::string m = i18n::_("Cause : %s.");
    const size_t p = m.find("%s");
    // A translation that lacks the marker is kept as it is, without the cause.
    if (p != std::string::npos) m.replace(p, 2, cause);
    return MsgErreurLorsDeEnregistrement() + " " + m;
}

// Strips spaces only, not tabs; a text made of spaces gives an empty one.
std::string Trim(const std::string& s) {
    const size_t d = s.find_first_not_of(' ');
    if (d == std::string::npos) return {};
    return s.substr(d, s.find_last_not_of(' ') - d + 1);
}

} // namespace

namespace {

// Enregistre builds its temporary names from these two parts and EstTemporaire recognises
// leftovers by them, so both must change together.
constexpr std::string_view PrefixeTemporaire = "Fichier Temporaire.";
constexpr std::string_view SuffixeTemporaire = ".$$$";

// Optional hook told how far a save has got. It runs inside the try block of Enregistre, so an
// exception from it is cleaned up like a failed step.
void Etape(TEtapeEnregistrement e) {
    if (EtapeEnregistrement) EtapeEnregistrement(e);
}

// Exclusive lock of a whole file held by an open file description: released when it is closed or
// its process dies, and independent of the flock the block writers take on the same file.
bool VerrouOFD(int fd, bool attendre) {
    // Zeroed start and length cover the file from byte 0 to its end, however far it grows; open
    // file description locks also require l_pid to be zero.
    struct flock v {};
    v.l_type = F_WRLCK;
    v.l_whence = SEEK_SET;
    return ::fcntl(fd, attendre ? F_OFD_SETLKW : F_OFD_SETLK, &v) == 0;
}

// The strict length test demands at least one character between prefix and suffix, so the two can
// never overlap.
bool EstTemporaire(std::string_view nom) {
    return nom.size() > PrefixeTemporaire.size() + SuffixeTemporaire.size() &&
           nom.substr(0, PrefixeTemporaire.size()) == PrefixeTemporaire &&
           nom.substr(nom.size() - SuffixeTemporaire.size()) == SuffixeTemporaire;
}

// Owns a descriptor and closes it on scope exit, which also drops the lock taken through it.
struct TFd {
    int fd = -1;
    ~TFd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

// Deletes the temporaries left by interrupted saves and returns how many went. A folder that
// cannot be read gives 0 and no exception.
int NettoieTemporaires(const std::string& dossier) {
    int n = 0;
    std::error_code ec;
    fs::directory_iterator it(dossier.empty() ? fs::path(".") : fs::path(dossier), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        if (!EstTemporaire(nom)) continue;
        const std::string chemin = it->path().string();
        TFd f;
        // Write access is needed for an exclusive lock. A symbolic link of that name is refused,
        // and the other flags keep a special file from blocking the open or becoming the
        // controlling terminal.
        f.fd = ::open(chemin.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (f.fd < 0) continue;
        struct stat st {};
        // Tested on the open descriptor, not on the name, so the answer concerns the very file
        // that gets locked. Files of another user are left alone.
        if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // Locked: a save still runs (this program or another instance).
        if (!VerrouOFD(f.fd, false)) continue;
        // Between the open and the lock, the owning save may have renamed its temporary onto the
        // document, and the name may now be gone or belong to a new file.
        struct stat nomme {};
        // Still the same file under that name.
        if (::lstat(chemin.c_str(), &nomme) != 0 || nomme.st_ino != st.st_ino || nomme.st_dev != st.st_dev)
            continue;
        if (::unlink(chemin.c_str()) == 0) ++n;
    }
    return n;
}

namespace {
TIdentiteFichier IdentiteDe(const struct stat& st) {
    TIdentiteFichier r;
    r.Existe = true;
    r.Peripherique = static_cast<uint64_t>(st.st_dev);
    r.Noeud = static_cast<uint64_t>(st.st_ino);
    r.Taille = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005. The cast comes
    // first so that the product is computed in 64 bits.
    r.ModifieNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return r;
}
} // namespace

// Identity of the open file, whatever its name has become; a failed fstat gives a default
// identity.
TIdentiteFichier TIdentiteFichier::DuDescripteur(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? IdentiteDe(st) : TIdentiteFichier();
}

// Identity of the file now under this name, links followed; a missing or unreachable file gives a
// default identity.
TIdentiteFichier TIdentiteFichier::DuNom(const std::string& nom) {
    struct stat st {};
    return ::stat(nom.c_str(), &st) == 0 ? IdentiteDe(st) : TIdentiteFichier();
}

std::string CibleLiens(const std::string& nomFichier) {
    fs::path p(nomFichier);
    // As many links as the system follows itself.
    for (int n = 0; n < 40; ++n) {
        struct stat st {};
        // A name that does not exist is returned too, so a new document, or a link to a file not
        // yet created, can be saved.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        const fs::path lien = fs::read_symlink(p, ec);
        if (ec) throw std::system_error(ec, p.string());
        // A relative link counts from the folder that holds it: /a/doc pointing to ../b/x becomes
        // /a/../b/x.
        p = lien.is_absolute() ? lien : p.parent_path() / lien;
    }
    // Links that loop end here instead of being followed forever.
    throw std::system_error(ELOOP, std::generic_category(), nomFichier);
}

// Writes the document and returns the identity of the new file. A user stop and a refused
// replacement leave with their own exception types; other failures go through LeveErreurNiveau1
// with a readable cause.
TIdentiteFichier Enregistre(const std::string& nomFichierDonne,
                            const std::function<void(const std::string&)>& ecrireBlocs,
                            const TIdentiteFichier* attendu, const std::function<bool()>& remplacer) {
    std::string nomFichier = nomFichierDonne;
    std::string bak, temporaire;
    // True only while a ".bak" made by this save exists, so the handlers never delete one they did
    // not make.
    bool bakFait = false;
    // Declared outside the try block so that the lock still holds while a handler deletes the
    // temporary.
    TFd verrou;
    TIdentiteFichier identite;
    // Clears the code of an earlier write, which CodeDeLaPanne could otherwise report as the cause
    // of this failure.
    PiroxNoteErreurEcriture(0);
    try {
        // Through a link, the file it names is written and the link stays.
        nomFichier = CibleLiens(nomFichierDonne);
        const fs::path cible(nomFichier);
        const fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");
        bak = nomFichier + ".bak";
        // Done before this save's own temporary exists; it also frees the space held by leftovers
        // before the new text is written.
        NettoieTemporaires(dossier.string());
        // Placed in the document's folder because rename cannot cross filesystems.
        std::string modele = (dossier / (std::string(PrefixeTemporaire) + "XXXXXX" + std::string(SuffixeTemporaire))).string();
        // Replaces the six X in place, so modele then holds the real name; the suffix length tells
        // it where they stand.
        verrou.fd = ::mkostemps(modele.data(), static_cast<int>(SuffixeTemporaire.size()), O_CLOEXEC);
        if (verrou.fd < 0) throw std::system_error(errno, std::generic_category(), modele);
        // Set only once the file exists, so the handlers have nothing to delete if its creation
        // failed.
        temporaire = modele;
        // Held until the end, so that a save of another instance never takes this file for a leftover.
        if (!VerrouOFD(verrou.fd, true)) throw std::system_error(errno, std::generic_category(), modele);
        // mkostemps creates the file readable by its owner alone, so it is given the old
        // document's mode, or the usual one for a new document. A target that is not a regular
        // file is refused, as the rename would replace it.
        struct stat ancien {};
        const bool existe = ::stat(nomFichier.c_str(), &ancien) == 0;
        if (existe && !S_ISREG(ancien.st_mode)) throw std::system_error(EISDIR, std::generic_category(), nomFichier);
        ::fchmod(verrou.fd, existe ? (ancien.st_mode & 07777) : ModeNouveauFichier());

        // The callback gets a name, not the descriptor. It must write into this same file and not
        // swap it for another, since the lock and the identity read below belong to the file
        // opened above.
        ecrireBlocs(temporaire);
        // Must precede the rename: otherwise a power cut could leave the document's name on
        // incomplete content.
        Synchronise(temporaire, false);
        Etape(TEtapeEnregistrement::TemporaireComplet);
        // Another program changed the file since this one read or saved it: asked just before
        // it would be lost.
        if (attendu && attendu->Existe) {
            // No question is asked if the file has vanished or is unchanged. Without a remplacer
            // callback, a changed file counts as a refusal.
            const TIdentiteFichier maintenant = TIdentiteFichier::DuNom(nomFichier);
            if (maintenant.Existe && !(maintenant == *attendu) && !(remplacer && remplacer()))
                throw EFichierModifie();
        }
        // Read after the last write; the rename changes neither inode, size nor modification time,
        // so a later DuNom on the document matches it until someone alters the file.
        identite = TIdentiteFichier::DuDescripteur(verrou.fd);

        // The previous version stays reachable as ".bak" while the new one takes its name: a hard
        // link, which costs no space; a filesystem without hard links gets none, the rename below
        // keeping the old document whole until the new one is complete anyway.
        if (::unlink(bak.c_str()) != 0 && errno != ENOENT) throw std::system_error(errno, std::generic_category(), bak);
        if (existe && ::link(nomFichier.c_str(), bak.c_str()) == 0) bakFait = true;
        Etape(TEtapeEnregistrement::BakLie);
        if (::rename(temporaire.c_str(), nomFichier.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), nomFichier);
        // The temporary name no longer exists, so a later failure must not try to delete it.
        temporaire.clear();
        Etape(TEtapeEnregistrement::Renomme);
        // Makes the rename itself durable before the link to the previous version is removed.
        Synchronise(dossier.string(), true);
        if (bakFait) ::unlink(bak.c_str());
        bakFait = false;
        Etape(TEtapeEnregistrement::BakSupprime);
    } catch (const EArretUtilisateur&) {
        if (!temporaire.empty()) ::unlink(temporaire.c_str());
        if (bakFait) ::unlink(bak.c_str());
        throw;
    } catch (const EFichierModifie&) {
        // Thrown before the ".bak" link is made, so only the temporary has to go.
        if (!temporaire.empty()) ::unlink(temporaire.c_str());
        throw;
    } catch (...) {
        const int code = CodeDeLaPanne();
        if (!temporaire.empty()) ::unlink(temporaire.c_str());
        if (bakFait) ::unlink(bak.c_str());
        LeveErreurNiveau1(MessageEchec(code));
    }
    return identite;
}

bool Lit(const std::string& nomFichier, std::string& texte, bool& ansi,
         const std::function<void(std::string&)>& conversionAncienne) {
    uint64_t taille = 0;
    bool bom = false, utf8 = false;
    if (!fichierblocs::LitTexte(nomFichier, texte, taille, bom, &utf8)) return false;
    // Reports the lack of a byte order mark, so it is also true for plain UTF-8, which is
    // nevertheless not converted.
    ansi = !bom;
    // A document saved as UTF-8 by another tool keeps its accents; older ones are converted.
    if (ansi && !utf8 && conversionAncienne) conversionAncienne(texte);
    return true;
}

bool TexteVide(std::string_view texte) {
    for (char c : texte)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

namespace {
// Returns a reference into blocs, or to a lasting empty string for an unknown tag; the list must
// outlive its use. The first entry with the tag wins.
const std::string& LigneDe(const std::vector<TBlocDocument>& blocs, const std::string& tag) {
    static const std::string aucune;
    for (const TBlocDocument& b : blocs)
        if (b.Tag == tag) return b.Ligne;
    return aucune;
}
} // namespace

namespace {
// The next "<" or ">" at or after a position that never goes back: each sign found with memchr and
// kept until passed (a curve block holds megabytes without either).
class TChevrons {
public:
    explicit TChevrons(std::string_view t) : t_(t) {}
    size_t Suivant(size_t k) {
        // A sign not found stays npos and is never searched again, which avoids rescanning the
        // rest of a large text. pret_ forces the first search, as the initial 0 is not below k =
        // 0. For "a<b>", Suivant(0) gives 1 and Suivant(2) gives 3.
        if (ouvrant_ != std::string_view::npos && (ouvrant_ < k || !pret_)) ouvrant_ = t_.find('<', k);
        if (fermant_ != std::string_view::npos && (fermant_ < k || !pret_)) fermant_ = t_.find('>', k);
        pret_ = true;
        return std::min(ouvrant_, fermant_);
    }

private:
    std::string_view t_;
    size_t ouvrant_ = 0, fermant_ = 0;
    bool pret_ = false;
};
} // namespace

// Tells whether a block is well formed by keeping a stack of its open inner elements. The element
// must start at its opening "<" and end with the closing tag; attribute values are not checked.
bool ElementIntact(std::string_view element, std::string_view tag) {
    constexpr size_t ProfondeurMax = 256;
    const std::string fermante = "</" + std::string(tag) + ">";
    if (element.size() < fermante.size() || element.substr(element.size() - fermante.size()) != fermante)
        return false;
    if (element.find('\0') != std::string_view::npos) return false;
    const size_t finOuvrante = element.find('>');
    // A second "<" before the first ">" means that the opening tag was cut short.
    if (finOuvrante == std::string_view::npos || element.substr(0, finOuvrante).find('<', 1) != std::string_view::npos)
        return false;
    if (finOuvrante > 0 && element[finOuvrante - 1] == '/') return false;
    // The first ">" belongs to the opening tag, as the test above refuses one reached across
    // another "<"; the length therefore cannot fall below zero for a block that starts with its
    // opening tag.
    const std::string_view interieur =
        element.substr(finOuvrante + 1, element.size() - fermante.size() - finOuvrante - 1);
    std::vector<std::string_view> pile;
    TChevrons chevrons(interieur);
    size_t k = 0;
    while (k < interieur.size()) {
        const size_t d = chevrons.Suivant(k);
        if (d == std::string_view::npos) break;
        // A ">" outside a tag: the writer escapes it, so the text is damaged.
        if (interieur[d] == '>') return false;
        // The sign after a "<" must be its ">": both "<a<b>" and a tag cut at the end are refused.
        const size_t f = chevrons.Suivant(d + 1);
        if (f == std::string_view::npos || interieur[f] == '<') return false;
        const std::string_view jeton = interieur.substr(d + 1, f - d - 1);
        k = f + 1;
        if (jeton.empty()) return false;
        if (jeton.front() == '?' || jeton.front() == '!') continue;
        if (jeton.front() == '/') {
            std::string_view nom = jeton.substr(1);
            while (!nom.empty() && nom.back() == ' ') nom.remove_suffix(1);
            // Elements must close in reverse order of opening, with exactly the same name apart
            // from trailing spaces.
            if (pile.empty() || pile.back() != nom) return false;
            pile.pop_back();
            continue;
        }
        if (jeton.back() == '/') continue;
        // The name runs up to the first attribute: it may hold several words ("MESURE AUTO 0 FICHE").
        const size_t egal = jeton.find('=');
        // Cuts at the last space before the first "=": in "MESURE AUTO 0 FICHE NOM=1" the name is
        // "MESURE AUTO 0 FICHE". Without "=", the whole token is the name.
        std::string_view nom = jeton.substr(0, egal == std::string_view::npos ? jeton.size() : jeton.rfind(' ', egal));
        while (!nom.empty() && nom.back() == ' ') nom.remove_suffix(1);
        if (nom.empty()) return false;
        pile.push_back(nom);
        if (pile.size() > ProfondeurMax) return false;
    }
    return pile.empty();
}

// Removes or disables damaged blocks in texte itself and returns their tags and lines, leaving
// intact blocks untouched. For each entry of the list, only the first matching opening is checked.
TControleDocument ControleBlocs(std::string& texte, const std::vector<TBlocDocument>& blocs) {
    TControleDocument r;
    // The "<BLOC-" openings, found in one pass: a tag of that kind absent from them is not searched
    // through the whole text (the list names every window that may save a block). Damaged blocks
    // are only ever taken out of the text, so no opening appears later.
    const std::string prefixe = "<BLOC-";
    std::vector<size_t> ouvertures;
    // These positions hold for the text before removals; they serve only to choose the tags to
    // search and must not be used once a block has been erased.
    for (size_t p = texte.find(prefixe); p != std::string::npos; p = texte.find(prefixe, p + prefixe.size()))
        ouvertures.push_back(p);
    std::vector<const TBlocDocument*> aChercher;
    for (const TBlocDocument& b : blocs) {
        const std::string ouvrante = "<" + b.Tag + " ";
        if (ouvrante.rfind(prefixe, 0) == 0 &&
            std::none_of(ouvertures.begin(), ouvertures.end(),
                         [&](size_t p) { return texte.compare(p, ouvrante.size(), ouvrante) == 0; }))
            continue;
        aChercher.push_back(&b);
    }
    for (const TBlocDocument* bloc : aChercher) {
        const TBlocDocument& b = *bloc;
        const std::string ouvrante = "<" + b.Tag + " ";
        // The tag is followed by its attributes, not by more words of a longer tag
        // ("BLOC-REGLAGE ACQUISITON" and "BLOC-REGLAGE ACQUISITON KORDAVI").
        size_t d = texte.find(ouvrante);
        while (d != std::string::npos) {
            const size_t debut = d + ouvrante.size();
            const size_t fin = texte.find_first_of(" />", debut);
            const std::string_view mot =
                std::string_view(texte).substr(debut, (fin == std::string::npos ? texte.size() : fin) - debut);
            // An empty word or one with "=" marks the right tag. After "<BLOC-REGLAGE ACQUISITON
            // ", the word "KORDAVI" has no "=", so the search moves to the next opening.
            if (mot.empty() || mot.find('=') != std::string_view::npos) break;
            d = texte.find(ouvrante, d + 1);
        }
        if (d == std::string::npos) continue;
        // Set even if the block proves damaged: it says that a listed tag was found, not that it
        // can be read.
        r.Reconnu = true;
        const std::string fermante = "</" + b.Tag + ">";
        const size_t f = texte.find(fermante, d);
        if (f != std::string::npos &&
            ElementIntact(std::string_view(texte).substr(d, f + fermante.size() - d), b.Tag))
            continue;
        // Two blocks of one window share its line: listed once.
        if (std::none_of(r.Endommages.begin(), r.Endommages.end(),
                         [&](const std::string& t) { return t != b.Tag && LigneDe(blocs, t) == b.Ligne; }))
            r.Echecs += b.Ligne;
        r.Endommages.push_back(b.Tag);
        if (f != std::string::npos) {
            // The erase shifts what follows, which is harmless as the next tag is searched from
            // the start of the text.
            texte.erase(d, f + fermante.size() - d);
        } else {
            // No end: every opening of the tag is made unrecognisable, the rest of the text stays.
            for (size_t p = texte.find("<" + b.Tag, d); p != std::string::npos; p = texte.find("<" + b.Tag, p))
                texte[p] = ' ';
        }
    }
    return r;
}

// Picks the document's folder, then the working path, then the program's folder, which is returned
// without a check. The error code form makes an unreachable path count as no folder instead of
// throwing.
std::string CheminDeTravail(const std::string& nomFichier, const std::string& cheminTravail,
                            const std::string& dossierProgramme) {
    std::error_code ec;
    if (!nomFichier.empty()) {
        const fs::path d = fs::path(nomFichier).parent_path();
        if (!d.empty() && fs::is_directory(d, ec)) return d.string();
    }
    if (!cheminTravail.empty() && fs::is_directory(cheminTravail, ec)) return cheminTravail;
    return dossierProgramme;
}

// Reads one identifier per line, the line's rank being its index. "12", an empty line and "abc"
// give 12, 0 and 0; lines beyond the table are ignored.
TCapteursFichier TCapteursFichier::Depuis(const std::string& liste) {
    TCapteursFichier r;
    size_t debut = 0, ligne = 0;
    while (debut <= liste.size() && ligne < r.Identifiants.size()) {
        size_t fin = liste.find_first_of("\r\n", debut);
        if (fin == std::string::npos) fin = liste.size();
        const std::string t = Trim(liste.substr(debut, fin - debut));
        int32_t v = 0;
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole trimmed line must be a number that fits: "12a" and an overflow both give 0,
        // and the ranks of later lines do not shift.
        r.Identifiants[ligne] = (ec == std::errc() && p == t.data() + t.size()) ? v : 0;
        ++ligne;
        if (fin == liste.size()) break;
        // "\r\n" counts as one line end, so it does not add an empty line that would shift the
        // ranks.
        debut = fin + ((liste[fin] == '\r' && fin + 1 < liste.size() && liste[fin + 1] == '\n') ? 2 : 1);
        if (debut == liste.size()) break;
    }
    for (int32_t v : r.Identifiants)
        if (v > 0) r.CptDansFichier = true;
    return r;
}

// Compares the card and sensors of the file with those present and prepares the message for the
// user; an empty message means nothing to report.
TVerificationCarte VerifieCarte(const TCarteChargee& carte, const std::string& nomCarteFichier,
                                const TCapteursFichier& capteurs) {
    TVerificationCarte v;
    // One cell per input, -1 meaning no user sensor. A negative count is raised to 0, as the cast
    // would otherwise ask for a huge table.
    if (carte.Chargee) v.TableauCptUser.assign(static_cast<size_t>(std::max(0, carte.NombreEntrees)), -1);
    if (carte.Chargee && carte.Nom != nomCarteFichier && !nomCarteFichier.empty() && carte.Presente) {
        v.Message = Formate(i18n::_("Le fichier à été enregistré avec une carte %s."), {nomCarteFichier}) + "\r\n" +
                    i18n::_("Pour une relecture a l'identique utiliser le même type de carte");
        v.InhibeEntrees = true;
        return v;
    }
    if (!capteurs.CptDansFichier || !carte.Chargee || carte.Nom != nomCarteFichier) return v;

    const int base = carte.NumeroteDepuisUn ? 1 : 0;
    std::string lignesCapteurs;
    bool capteurTrouve = false;
    for (int slot = 0; slot < 4; ++slot) {
        const int position = carte.PositionsCapteurs[static_cast<size_t>(slot)];
        // A position outside 0 to 15 gives identifier 0 instead of reading outside the list.
        const int32_t materiel =
            position >= 0 && position < 16 ? capteurs.Identifiants[static_cast<size_t>(position)] : 0;
        std::string nom, reference, etiquette, texte = " --- ";
        if (carte.CapteurMateriel && carte.CapteurMateriel(materiel, nom, reference)) {
            // The label stops at the first parenthesis: "Sonde (A)" becomes "Sonde ".
            const size_t p = nom.find('(');
            etiquette = Trim(p == std::string::npos ? nom : nom.substr(0, p)) + " ";
            texte = reference;
            capteurTrouve = true;
        }
        lignesCapteurs += Formate(i18n::_("    Capteur %d :%s%s"), {std::to_string(slot + base), etiquette, texte}) +
                          "\r\n";
    }
    std::string lignesEntrees;
    bool utilisateurTrouve = false;
    for (int32_t e = 0; e < carte.NombreEntrees; ++e) {
        const int32_t id = e < 16 ? capteurs.Identifiants[static_cast<size_t>(e)] : 0;
        std::string nom = "---";
        // Identifiers from 0x10000 up denote user sensors, numbered from that base: 0x10002 is
        // user sensor 2. Smaller ones leave the input shown as "---".
        if (id >= 0x10000) {
            std::string trouve;
            if (carte.CapteurUtilisateur && carte.CapteurUtilisateur(id - 0x10000, trouve)) {
                nom = trouve;
                v.TableauCptUser[static_cast<size_t>(e)] = id - 0x10000;
                utilisateurTrouve = true;
            }
        }
        lignesEntrees += Formate(i18n::_("     Entrée %d : %s"), {std::to_string(e + base), nom}) + "\r\n";
    }
    // Without a single recognised sensor there is nothing to ask the user to connect, so the
    // message stays empty.
    if (!capteurTrouve && !utilisateurTrouve) return v;
    // A list appears only if one of its sensors was recognised, but then in full, with dashes for
    // the others.
    v.Message = i18n::_("Le fichier a été enregistré avec les capteurs suivants:") + "\r\n" +
                (utilisateurTrouve ? lignesEntrees : std::string()) +
                (capteurTrouve ? lignesCapteurs : std::string()) +
                i18n::_("Pour une relecture à l'identique connecter les mêmes capteurs au même endroit et cliquer sur ") +
                "\"OK\"";
    return v;
}

} // namespace fichierdocument
