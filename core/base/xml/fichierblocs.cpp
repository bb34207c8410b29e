/*
 * Reads and writes block files under advisory file locks and converts their text between UTF-8 and
 * UTF-16LE. Locks are requested without waiting, so a conflict raises an error at once. Reading
 * opens and checks the file, then returns raw bytes or decodes it piece by piece, with a decoder
 * that remembers a character cut between two reads. Writing encodes pieces cut at character
 * boundaries, after a byte-order mark if the file starts empty.
 */
#include "core/base/xml/fichierblocs.h"

#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/pagecode.h"
#include "core/base/texte/utf8.h"
#include "core/base/xml/erreurxml.h"
#include "shared/ecriturefichier.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fichierblocs {

namespace {

// Low byte first: 0x20AC is stored as AC 20.
void AjouteUnite(std::string& s, uint32_t u) {
    s += static_cast<char>(u & 0xFF);
    s += static_cast<char>((u >> 8) & 0xFF);
}

// Spreads the code point over one to four bytes, six bits per continuation byte: U+20AC gives E2
// 82 AC. Surrogates aren't checked here, so callers must replace them with U+FFFD beforehand.
void AjouteUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The room of a large text asked for as huge pages before it is first written: a document of hundreds
// of megabytes then takes one page fault per 2 MB instead of one per 4 KB.
void GrandesPages(std::string& s) {
    constexpr uintptr_t Page = uintptr_t{1} << 21;
    // From 4 MB up, the buffer holds at least one whole aligned 2 MB page, wherever it starts.
    if (s.capacity() < 2 * Page) return;
    // The start is rounded up and the end down, so that the advice covers only pages lying
    // entirely inside the buffer.
    const auto debut = (reinterpret_cast<uintptr_t>(s.data()) + Page - 1) & ~(Page - 1);
    const auto fin = (reinterpret_cast<uintptr_t>(s.data()) + s.capacity()) & ~(Page - 1);
    // The result is ignored because this is only a hint: a refusal costs speed, not correctness.
    if (fin > debut) ::madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE);
}

} // namespace

void AjouteUtf16LE(std::string& octets, std::string_view utf8) {
    size_t debut = octets.size();
    // Sized for the worst case, two output bytes per input byte, then cut to the bytes really
    // written at the end.
    octets.resize(debut + utf8.size() * 2);
    char* o = octets.data() + debut;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* fin = p + utf8.size();
    while (p < fin) {
        // ASCII runs, the bulk of object XML.
        while (p < fin && *p < 0x80) {
            o[0] = static_cast<char>(*p++);
            o[1] = 0;
            o += 2;
        }
        if (p >= fin) break;
        // These defaults stand for a malformed sequence: one U+FFFD, and only one byte skipped, so
        // decoding resumes at the very next byte.
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        unsigned char c = *p;
        if (c >= 0xC2 && c <= 0xDF && fin - p >= 2 && (p[1] & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF && fin - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            n = 3;
            // Overlong forms and encoded surrogates have a valid shape, so their three bytes are
            // consumed together and give a single U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if (c >= 0xF0 && c <= 0xF4 && fin - p >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 &&
                   (p[3] & 0xC0) == 0x80) {
            cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            n = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        p += n;
        size_t fait = static_cast<size_t>(o - octets.data());
        std::string tmp;
        // Beyond U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // ten bits give D83D and lower ten DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AjouteUnite(tmp, 0xD800 | (cp >> 10));
            AjouteUnite(tmp, 0xDC00 | (cp & 0x3FF));
        } else {
            AjouteUnite(tmp, cp);
        }
        // n input bytes gave at most 2n output bytes: the buffer is large enough.
        std::memcpy(octets.data() + fait, tmp.data(), tmp.size());
        o = octets.data() + fait + tmp.size();
    }
    octets.resize(static_cast<size_t>(o - octets.data()));
}

// Decodes whole units and keeps what the piece leaves unfinished: haut_ holds a high surrogate
// waiting for its pair, impair_ the first byte of a cut unit, or -1.
void TDecodeurUtf16LE::Ajoute(std::string_view octets, std::string& sortie) {
    const auto* b = reinterpret_cast<const unsigned char*>(octets.data());
    size_t n = octets.size();
    size_t k = 0;
    auto unite = [&](uint32_t u) {
        if (haut_) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                AjouteUtf8(sortie, 0x10000 + ((haut_ - 0xD800) << 10) + (u - 0xDC00));
                haut_ = 0;
                return;
            }
            // The waiting surrogate has no pair, so it becomes U+FFFD. The current unit is then
            // handled on its own, as it may itself be a high surrogate.
            AjouteUtf8(sortie, 0xFFFD);
            haut_ = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            haut_ = u;
        else
            AjouteUtf8(sortie, u >= 0xDC00 && u <= 0xDFFF ? 0xFFFD : u);
    };
    // The byte kept from the previous piece is the low half of a unit, and the first byte here is
    // its high half.
    if (impair_ >= 0 && n > 0) {
        unite(static_cast<uint32_t>(impair_) | (uint32_t{b[0]} << 8));
        impair_ = -1;
        k = 1;
    }
    while (k + 1 < n) {
        // ASCII runs, the bulk of object XML.
        if (!haut_) {
            size_t debut = sortie.size();
            size_t j = k;
            // Four units at a time, then one by one.
            for (uint64_t w; j + 8 <= n; j += 8) {
                std::memcpy(&w, b + j, 8);
                // The mask covers each unit's high byte and the top bit of its low byte: zero
                // means four ASCII units.
                if (w & 0xFF80FF80FF80FF80u) break;
            }
            while (j + 1 < n && b[j + 1] == 0 && b[j] < 0x80)
                j += 2;
            if (j > k) {
                const size_t nb = (j - k) / 2;
                sortie.resize(debut + nb);
                char* __restrict o = sortie.data() + debut;
                const unsigned char* __restrict e = b + k;
                for (size_t i = 0; i < nb; ++i)
                    o[i] = static_cast<char>(e[2 * i]);
                k = j;
                continue;
            }
        }
        unite(b[k] | (uint32_t{b[k + 1]} << 8));
        k += 2;
    }
    if (k < n) impair_ = b[k];
}

// Also resets the state, so the same decoder can start another text.
void TDecodeurUtf16LE::Termine(std::string& sortie) {
    if (haut_) AjouteUtf8(sortie, 0xFFFD);
    haut_ = 0;
    impair_ = -1;
}

std::string Utf16LEVersUtf8(std::string_view octets) {
    // Half the byte count suffices for ASCII. Other text may make the string grow, as U+20AC takes
    // two bytes in and three out.
    std::string s;
    s.reserve(octets.size() / 2);
    TDecodeurUtf16LE d;
    d.Ajoute(octets, s);
    d.Termine(s);
    return s;
}

namespace {
class TFichier {
public:
    // A failed open doesn't throw: fd() stays negative and the caller must test it. Only a refused
    // lock raises an error here.
    TFichier(const std::string& nom, int drapeaux, int verrou) : nom_(nom) {
        fd_ = ::open(nom.c_str(), drapeaux | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        // The destructor doesn't run when a constructor throws, so the descriptor is closed by
        // hand.
        if (::flock(fd_, verrou | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
            throw EErreurXML(i18n::_("Le fichier est utilisé par un autre programme : ") + nom);
        }
    }
    ~TFichier() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFichier(const TFichier&) = delete;
    TFichier& operator=(const TFichier&) = delete;
    int fd() const { return fd_; }
    // The member is set to -1 before closing, which keeps the destructor from closing the
    // descriptor again.
    int Ferme() { return ::close(std::exchange(fd_, -1)); }

private:
    std::string nom_;
    int fd_ = -1;
};

// Reads errno, so it must be called right after the operation that failed.
[[noreturn]] void ErreurEcriture(const std::string& nom) {
    PiroxNoteErreurEcriture(errno);
    throw EErreurXML(i18n::_("Impossible d'écrire le fichier : ") + nom + " (" + std::strerror(errno) + ")");
}
} // namespace

namespace {
// Opens a file of outside input and takes the shared lock; false when it does not exist.
bool OuvreEntree(fichierentree::TFichierEntree& f, const std::string& nom) {
    // Absence is tested before Verifie, as it is an ordinary answer for the callers and not an
    // error.
    if (f.Refus() == fichierentree::TRefus::Absent) return false;
    f.Verifie();
    if (::flock(f.fd(), LOCK_SH | LOCK_NB) != 0)
        throw EErreurXML(i18n::_("Le fichier est utilisé par un autre programme : ") + nom);
    if (f.Taille() > TailleMax) throw fichierentree::EFichierEntree(fichierentree::TRefus::TropGrand, nom);
    return true;
}
} // namespace

bool LitFichier(const std::string& nom, std::string& octets) {
    fichierentree::TFichierEntree f(nom);
    if (!OuvreEntree(f, nom)) return false;
    octets = f.LitTout(TailleMax);
    return true;
}

bool LitTexte(const std::string& nom, std::string& texte, uint64_t& taille, bool& bom, bool* utf8) {
    texte.clear();
    taille = 0;
    bom = false;
    if (utf8) *utf8 = false;
    fichierentree::TFichierEntree f(nom);
    if (!OuvreEntree(f, nom)) return false;
    const uint64_t tailleFichier = f.Taille();
    // Read and converted in pieces: the UTF-16 bytes of a large document are never held whole.
    std::string tampon(std::min<uint64_t>(tailleFichier, uint64_t{1} << 20) + 2, '\0');
    TDecodeurUtf16LE decodeur;
    std::string ansi;
    int genre = -1; // -1 not known yet, 0 Windows-1252, 1 UTF-16LE
    std::string debut;
    for (;;) {
        ssize_t r = ::read(f.fd(), tampon.data(), tampon.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            throw fichierentree::EFichierEntree(fichierentree::TRefus::Illisible, nom);
        }
        if (r == 0) break;
        taille += static_cast<uint64_t>(r);
        // Counted again on the bytes really read, since the file may have grown after its size was
        // checked.
        if (taille > TailleMax) throw fichierentree::EFichierEntree(fichierentree::TRefus::TropGrand, nom);
        std::string_view morceau(tampon.data(), static_cast<size_t>(r));
        // The first two bytes decide the encoding. A read may return a single byte, so pieces
        // gather in debut until both are there.
        if (genre < 0) {
            debut.append(morceau);
            if (debut.size() < 2) continue;
            genre =
                static_cast<unsigned char>(debut[0]) == 0xFF && static_cast<unsigned char>(debut[1]) == 0xFE;
            if (genre == 1) {
                texte.reserve(static_cast<size_t>(tailleFichier) / 2);
                GrandesPages(texte);
            }
            morceau = std::string_view(debut).substr(genre == 1 ? 2 : 0);
        }
        if (genre == 1)
            decodeur.Ajoute(morceau, texte);
        else
            ansi.append(morceau);
        // Cleared only now because morceau may still have been a view into debut.
        debut.clear();
    }
    bom = genre == 1;
    if (genre == 1) {
        decodeur.Termine(texte);
        return true;
    }
    // An undecided genre means a file of fewer than two bytes, whose content is still in debut.
    std::string& octets = genre < 0 ? debut : ansi;
    // Pure ASCII takes the other branch and leaves utf8 false, as it reads the same in both
    // encodings.
    if (!EstAscii(octets) && Utf8Valide(octets)) {
        if (octets.compare(0, 3, "\xEF\xBB\xBF") == 0) octets.erase(0, 3);
        texte = std::move(octets);
        if (utf8) *utf8 = true;
    } else {
        texte = AnsiVersUtf8(octets);
    }
    return true;
}

void EcritFichier(const std::string& nom, std::initializer_list<std::string_view> textes, bool rewrite) {
    // Opened without O_TRUNC, which would empty the file before the lock is obtained, even while
    // another program is using it.
    TFichier f(nom, O_RDWR | O_CREAT, LOCK_EX);
    if (f.fd() < 0) ErreurEcriture(nom);
    // A rewritten file is written over from the start and cut to its new length at the end, which
    // reuses its cached pages.
    off_t fin = rewrite ? ::lseek(f.fd(), 0, SEEK_SET) : ::lseek(f.fd(), 0, SEEK_END);
    if (fin < 0) ErreurEcriture(nom);
    auto ecrit = [&](std::string_view m) {
        // A write may take only part of the bytes, so it is repeated on the remainder.
        while (!m.empty()) {
            ssize_t r = PiroxEcrit(f.fd(), m.data(), m.size());
            if (r < 0) {
                if (errno == EINTR) continue;
                ErreurEcriture(nom);
            }
            m.remove_prefix(static_cast<size_t>(r));
        }
    };
    // Position 0 means a rewrite or an empty file. Appending to existing content adds no second
    // mark in the middle.
    if (fin == 0) ecrit(std::string_view("\xFF\xFE", 2));
    // Converted in pieces that never cut a UTF-8 sequence.
    constexpr size_t Morceau = size_t{1} << 19;
    std::string octets;
    for (std::string_view texte : textes) {
        while (!texte.empty()) {
            size_t n = std::min(Morceau, texte.size());
            // Steps back while the next piece would begin with a continuation byte: a cut after
            // the first two bytes of a three-byte character moves back by two.
            while (n < texte.size() && n > 0 && (static_cast<unsigned char>(texte[n]) & 0xC0) == 0x80)
                --n;
            // With nothing but continuation bytes the step back reaches 0. The full length is then
            // restored, or the loop would never advance.
            if (n == 0) n = std::min(Morceau, texte.size());
            octets.clear();
            AjouteUtf16LE(octets, texte.substr(0, n));
            ecrit(octets);
            texte.remove_prefix(n);
        }
    }
    if (rewrite) {
        // The current position is the new length: 60 KB written over a 100 KB file drops the last
        // 40 KB.
        off_t longueur = ::lseek(f.fd(), 0, SEEK_CUR);
        if (longueur < 0 || ::ftruncate(f.fd(), longueur) != 0) ErreurEcriture(nom);
    }
    // Closed explicitly because close can report a write error, which the destructor would ignore.
    if (f.Ferme() != 0) ErreurEcriture(nom);
}

} // namespace fichierblocs
