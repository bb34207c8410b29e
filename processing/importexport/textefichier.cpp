/*
 * Loads a text file as UTF-8, cuts it into lines, cells and numbers, and writes text back through
 * a temporary file. TTexteFichier owns the bytes, either mapped or converted, and the views from
 * Texte and Lignes point into them, so the object must outlive those views. Cellules then cuts one
 * line, using a caller's buffer for quoted cells, and LireNombre reads one cell. File failures
 * raise translated messages, while an unreadable number is only reported by false.
 */
#include "processing/importexport/textefichier.h"

#include "core/base/fichiers/fichierentree.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/pagecode.h"
#include "shared/safearray.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texte_fichier {

namespace {
// Columns of values are indexed by 32-bit counts.
constexpr long long kTailleMaximale = 1LL << 31;

// Never returns, so callers need no exit path after it.
[[noreturn]] void Echec(std::string_view francais, const std::string& nomFichier) {
    LeveErreurNiveau1(Message(francais, nomFichier));
}

bool Blanc(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

// The text is translated before the value goes in, so a translation may place %s elsewhere. Only
// the first %s is replaced, and a text without one comes back unchanged.
std::string Message(std::string_view francais, const std::string& valeur) {
    std::string m = i18n::_(francais);
    const size_t p = m.find("%s");
    if (p != std::string::npos) m.replace(p, 2, valeur);
    return m;
}

TTexteFichier::TTexteFichier(const std::string& nomFichier) {
    fichierentree::TFichierEntree f(nomFichier);
    if (f.Refus() != fichierentree::TRefus::Aucun) LeveErreurNiveau1(f.Message());
    // The limit itself is refused: 2147483648 bytes is too large, one byte less is accepted.
    if (f.Taille() >= static_cast<uint64_t>(kTailleMaximale))
        LeveErreurNiveau1(i18n::_("Fichier trop volumineux : ") + nomFichier);
    FTaille = static_cast<size_t>(f.Taille());
    // mmap refuses a length of zero, so an empty file keeps FCarte null.
    if (FTaille > 0) {
        // A mapping stays valid after its descriptor is closed, so the text does not depend on f
        // living on.
        void* carte = mmap(nullptr, FTaille, PROT_READ, MAP_PRIVATE | MAP_POPULATE, f.fd(), 0);
        if (carte == MAP_FAILED) LeveErreurNiveau1(i18n::_("Impossible de lire le fichier : ") + nomFichier);
        FCarte = carte;
    }
    // A refused text gives its mapping back (the destructor does not run after a throw).
    struct TRendCarte {
        TTexteFichier& f;
        bool garde = false;
        ~TRendCarte() {
            if (!garde && f.FCarte) {
                munmap(f.FCarte, f.FTaille);
                f.FCarte = nullptr;
            }
        }
    } rend{*this};
    // An empty file still gives a valid (empty) text.
    std::string_view octets = FCarte ? std::string_view(static_cast<const char*>(FCarte), FTaille) : std::string_view("");
    if (!octets.empty() && std::memchr(octets.data(), '\0', octets.size()) != nullptr)
        Echec("Le fichier %s n'est pas un fichier texte", nomFichier);
    // The mark announces UTF-8, so invalid bytes after it are refused rather than read as
    // Windows-1252.
    if (octets.size() >= 3 && octets.substr(0, 3) == "\xEF\xBB\xBF") {
        octets.remove_prefix(3);
        if (!Utf8Valide(octets)) Echec("Le fichier %s n'est pas un fichier texte", nomFichier);
        FTexte = octets;
    } else if (Utf8Valide(octets)) {
        FTexte = octets;
    } else {
        // The converted text is kept in a member because FTexte is only a view on it.
        FConverti = AnsiVersUtf8(octets);
        FTexte = FConverti;
    }
    // Must stay the last step: until it is set, leaving by an exception unmaps the file.
    rend.garde = true;
}

TTexteFichier::~TTexteFichier() {
    if (FCarte) munmap(FCarte, FTaille);
}

void Ecrire(const std::string& nomFichier, const std::string& texte) {
    std::string octets = Utf8VersAnsi(texte);
    // Converting there and back shows whether anything was lost; if the result differs, some
    // character does not fit and the original UTF-8 is written instead.
    if (AnsiVersUtf8(octets) != texte) octets = "\xEF\xBB\xBF" + texte;
    const size_t barre = nomFichier.rfind('/');
    const std::string dossier = barre == std::string::npos ? "." : nomFichier.substr(0, barre + 1);
    // Sharing the target's folder keeps the final rename within one file system. For /data/a.csv
    // the pattern starts with /data/.pirox-export-, and mkstemp puts the real name into modele,
    // which the rename and the cleanup use.
    std::string modele = (barre == std::string::npos ? std::string("./") : dossier) + ".pirox-export-XXXXXX";
    const int fd = mkstemp(modele.data());
    if (fd < 0) Echec("Impossible de créer le fichier %s", nomFichier);
    bool ok = true;
    size_t ecrits = 0;
    while (ok && ecrits < octets.size()) {
        // write may take only part of the bytes, so the loop resumes at ecrits; an interrupted
        // call is retried and any other failure ends the loop.
        const ssize_t r = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) ok = false;
        else ecrits += static_cast<size_t>(r);
    }
    // mkstemp makes the file private; the export gets the usual permissions of a new file.
    const mode_t masque = umask(0);
    // umask can only be read by replacing it, so the previous mask is put back at once. A mask of
    // 022 gives the file mode 0644.
    umask(masque);
    // The data is flushed to disk before the rename, so the target's name is not given to a file
    // whose content is still pending.
    ok = ok && fchmod(fd, 0666 & ~masque) == 0 && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even after an
    // earlier failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(modele.c_str(), nomFichier.c_str()) != 0) {
        std::remove(modele.c_str());
        Echec("Impossible d'écrire le fichier %s", nomFichier);
    }
}

// The lines are views into texte, without their end marks. Empty lines in between are kept, so
// "a", CR LF, CR LF, "b" gives three lines.
std::vector<std::string_view> Lignes(std::string_view texte) {
    std::vector<std::string_view> lignes;
    size_t debut = 0;
    const size_t n = texte.size();
    const char* d = texte.data();
    while (debut < n) {
        size_t p = debut;
        while (p < n && d[p] != '\r' && d[p] != '\n')
            ++p;
        lignes.emplace_back(d + debut, p - debut);
        // Steps over the CR of a CR LF pair, which would otherwise count as two line ends.
        if (p < n && d[p] == '\r' && p + 1 < n && d[p + 1] == '\n') ++p;
        debut = p + 1;
    }
    return lignes;
}

// Copies each line, so the list stays valid after texte is gone.
std::vector<std::string> ElementsListe(std::string_view texte) {
    std::vector<std::string> r;
    for (std::string_view l : Lignes(texte))
        if (!l.empty()) r.emplace_back(l);
    return r;
}

// Cells are views into ligne, or into tampon when quoted, so both must stay alive and unchanged
// while the cells are used. With ";" as separator, a;"b;c"; gives a, then b;c, then an empty cell.
// An empty line gives one empty cell.
void Cellules(std::string_view ligne, char s1, char s2, std::vector<std::string_view>& cellules,
              std::string& tampon, size_t maximum) {
    auto estSeparateur = [s1, s2](char c) { return c == s1 || c == s2; };
    cellules.clear();
    tampon.clear();
    // Each character put into the buffer comes from at least one of the line, so this capacity is
    // enough; growing later would invalidate the quoted cells already stored.
    tampon.reserve(ligne.size());
    const size_t n = ligne.size();
    size_t p = 0;
    while (cellules.size() < maximum) {
        // A quote only opens a quoted cell in first position; further on it is an ordinary
        // character.
        if (p < n && ligne[p] == '"') {
            // Quoted cell: unquoted into the buffer, which never reallocates (reserved above).
            const size_t debut = tampon.size();
            ++p;
            while (p < n) {
                if (ligne[p] == '"') {
                    if (p + 1 < n && ligne[p + 1] == '"') {
                        tampon += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                tampon += ligne[p++];
            }
            // Anything between the closing quote and the separator belongs to the cell.
            while (p < n && !estSeparateur(ligne[p]))
                tampon += ligne[p++];
            cellules.emplace_back(tampon.data() + debut, tampon.size() - debut);
        } else {
            const size_t debut = p;
            while (p < n && !estSeparateur(ligne[p]))
                ++p;
            cellules.push_back(ligne.substr(debut, p - debut));
        }
        if (p >= n) break;
        ++p; // the separator: a cell follows, empty at the end of the line
        if (p == n && cellules.size() < maximum) {
            cellules.push_back(std::string_view());
            break;
        }
    }
}

// valeur is written only when the result is true, so a caller's default survives a refused cell.
bool LireNombre(std::string_view c, double& valeur) {
    while (!c.empty() && Blanc(c.front()))
        c.remove_prefix(1);
    while (!c.empty() && Blanc(c.back()))
        c.remove_suffix(1);
    // The bound keeps the copy below within its 72 characters.
    if (c.empty() || c.size() > 64) return false;
    char tampon[72];
    const char* debut = c.data();
    const char* fin = debut + c.size();
    // from_chars knows only the point as decimal mark. "1,5" becomes 1.5, while "1,234.5" becomes
    // "1.234.5" and is refused because reading stops at the second point.
    if (std::memchr(debut, ',', c.size()) != nullptr) {
        for (size_t i = 0; i < c.size(); ++i)
            tampon[i] = c[i] == ',' ? '.' : c[i];
        debut = tampon;
        fin = tampon + c.size();
    }
    // from_chars does not accept a leading plus, so it is skipped here; the flag then keeps "+-5"
    // from passing as a number.
    const bool plus = *debut == '+';
    if (plus) ++debut;
    // Only the texts the system writes for the special values ("NAN", "INF", "-INF").
    const char premier = debut < fin ? *debut : '\0';
    // Only a digit or a point, possibly after a minus, goes on to from_chars, which would
    // otherwise accept other spellings such as "infinity".
    const bool chiffre = (premier >= '0' && premier <= '9') || premier == '.' ||
                         (premier == '-' && !plus && debut + 1 < fin && ((debut[1] >= '0' && debut[1] <= '9') || debut[1] == '.'));
    if (!chiffre) {
        const std::string_view reste(debut, static_cast<size_t>(fin - debut));
        if (!plus && (reste == "NAN" || reste == "nan")) {
            valeur = NaNPirox;
            return true;
        }
        if (reste == "INF" || reste == "inf" || (!plus && (reste == "-INF" || reste == "-inf"))) {
            valeur = reste[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return true;
        }
        return false;
    }
    double v = 0;
    const auto r = std::from_chars(debut, fin, v, std::chars_format::general);
    // The whole cell must be consumed, so "12 V" is refused, as is "1e400", which a double cannot
    // hold.
    if (r.ec != std::errc() || r.ptr != fin) return false;
    valeur = v;
    return true;
}

} // namespace texte_fichier
