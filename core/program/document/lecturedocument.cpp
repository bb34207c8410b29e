#include "core/program/document/lecturedocument.h"

#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/pagecode.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"
#include "shared/colonneslues.h"
#include "shared/safecall.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace fichierdocument {

TColonnesLues::~TColonnesLues() {
    for (const std::string& j : jetons_) colonneslues::Prend(j);
}

namespace {

// Bytes of memory the system can still give without swapping (MemAvailable).
uint64_t MemoireDisponible() {
    if (MemoireDisponibleEssai) return MemoireDisponibleEssai();
    if (FILE* f = std::fopen("/proc/meminfo", "re")) {
        char ligne[256];
        unsigned long long ko = 0;
        bool trouve = false;
        while (!trouve && std::fgets(ligne, sizeof ligne, f))
            trouve = std::sscanf(ligne, "MemAvailable: %llu kB", &ko) == 1;
        std::fclose(f);
        if (trouve) return uint64_t{ko} * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) : UINT64_MAX;
}

constexpr std::array<uint8_t, 256> TableChiffres() {
    std::array<uint8_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c)
        t[c] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
               : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
               : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10)
                                      : 0x10;
    return t;
}
constexpr std::array<uint8_t, 256> ValeurChiffre = TableChiffres();

// The text of a document read in pieces: what lies between "<DONNEES>" and the next "<" is decoded
// into a column as it comes, 16 digits a value; anything else there (a blank, a short value, a column
// too small to be worth one) puts the digits back into the text as they were read, so that the
// curve's reader sees them and judges them as before.
class TLecteurColonnes {
public:
    TLecteurColonnes(std::string& texte, TColonnesLues& colonnes, const std::string& nom)
        : texte_(texte), colonnes_(colonnes), nom_(nom), disponible_(MemoireDisponible()) {}

    // m: the next piece of text; resteFichier: how many characters at most the file still holds after it.
    void Morceau(std::string_view m, uint64_t resteFichier) {
        reste_ = resteFichier + m.size();
        while (!m.empty()) {
            if (colonne_) {
                m.remove_prefix(Donnees(m));
                continue;
            }
            // An opening cut between two pieces.
            const size_t avant = std::min<size_t>(texte_.size(), Ouvrante.size() - 1);
            if (avant > 0) {
                std::string pont = texte_.substr(texte_.size() - avant);
                pont.append(m.substr(0, Ouvrante.size() - 1));
                const size_t q = pont.find(Ouvrante);
                if (q != std::string::npos && q < avant) {
                    const size_t pris = q + Ouvrante.size() - avant;
                    AjouteTexte(m.substr(0, pris));
                    m.remove_prefix(pris);
                    Debut();
                    continue;
                }
            }
            const size_t p = m.find(Ouvrante);
            if (p == std::string_view::npos) {
                AjouteTexte(m);
                break;
            }
            AjouteTexte(m.substr(0, p + Ouvrante.size()));
            m.remove_prefix(p + Ouvrante.size());
            Debut();
        }
    }

    // Inside a column: the digits of the value begun (fewer than 16).
    bool DansColonne() const { return colonne_ != nullptr; }
    size_t Entames() const { return brut_.size(); }

    // Whole values straight from UTF-16LE bytes that start at a unit, inside a column with no value
    // begun: 32 bytes a value, up to the first value holding anything but ASCII hexadecimal digits.
    // Returns the bytes used.
    size_t DonneesUtf16(std::string_view o) {
        const auto* p = reinterpret_cast<const unsigned char*>(o.data());
        const size_t n = o.size() / 32;
        size_t k = 0;
        while (k < n) {
            if (lues_ == place_) Agrandit();
            double* v = colonne_->Data();
            const size_t max = lues_ + std::min(place_ - lues_, n - k);
            for (; lues_ < max; ++lues_, ++k) {
                uint64_t w[4];
                std::memcpy(w, p + 32 * k, 32);
                uint64_t b = 0;
                bool bon = true;
                for (uint64_t u : w) {
                    uint64_t q = 0;
                    bon &= QuatreChiffres(u, q);
                    b = (b << 16) | q;
                }
                if (!bon) return 32 * k;
                std::memcpy(v + lues_, &b, 8);
            }
        }
        return 32 * k;
    }

    // The text ends in a NUL outside the values: more NULs would change nothing.
    bool DansNuls() const { return !colonne_ && !texte_.empty() && texte_.back() == '\0'; }

    // End of the file inside a column: its digits go back into the text.
    void Termine() {
        if (colonne_) RendTexte();
    }

private:
    static constexpr std::string_view Ouvrante = "<DONNEES>";

    // Text outside the values; a run of NUL characters (a zeroed or sparse file) is kept as one: it
    // carries nothing, and a block it falls in is still seen damaged.
    void AjouteTexte(std::string_view m) {
        while (!m.empty()) {
            size_t k = 0;
            if (!texte_.empty() && texte_.back() == '\0') {
                for (uint64_t w; k + 8 <= m.size(); k += 8) {
                    std::memcpy(&w, m.data() + k, 8);
                    if (w != 0) break;
                }
                while (k < m.size() && m[k] == '\0') ++k;
                m.remove_prefix(k);
            }
            const size_t nul = m.find('\0');
            const size_t n = nul == std::string_view::npos ? m.size() : nul + 1;
            texte_.append(m.substr(0, n));
            m.remove_prefix(n);
        }
    }

    // The count the curve announced just before ("<NBDATA>n</NBDATA>"), 0 when none.
    uint64_t Annonce() const {
        const size_t fin = texte_.size() - Ouvrante.size();
        const size_t p = texte_.rfind("<NBDATA>", fin);
        if (p == std::string::npos || fin - p > 256) return 0;
        uint64_t n = 0;
        for (size_t k = p + 8; k < fin && texte_[k] >= '0' && texte_[k] <= '9'; ++k) {
            if (n > UINT64_MAX / 20) return 0;
            n = n * 10 + static_cast<uint64_t>(texte_[k] - '0');
        }
        return n;
    }

    [[noreturn]] void Refuse(uint64_t valeurs) const {
        std::string m = i18n::_("Mémoire insuffisante pour ouvrir le document %s : ses courbes demandent %s Mo.");
        const size_t p = m.find("%s");
        if (p != std::string::npos) m.replace(p, 2, nom_);
        const size_t q = m.find("%s", p == std::string::npos ? 0 : p + nom_.size());
        if (q != std::string::npos) m.replace(q, 2, std::to_string((pris_ + valeurs * sizeof(double)) >> 20));
        throw std::runtime_error(m);
    }

    // Room for n values in the column, taken without writing it (huge pages for a large one): each
    // value is written once as it is decoded, and the column's size covers only the values written.
    void Taille(uint64_t n) {
        if (n * sizeof(double) + pris_ > disponible_) Refuse(n);
        try {
            colonne_->Reserve(static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            Refuse(n);
        }
        place_ = colonne_->Capacite();
    }

    void Debut() {
        colonne_ = std::make_unique<TSafeArrayDouble>();
        lues_ = 0;
        place_ = 0;
        brut_.clear();
        // The announced count, bounded by what the rest of the file can hold (16 characters a value).
        const uint64_t possible = reste_ / 16 + 1;
        const uint64_t annonce = std::min(Annonce(), possible);
        Taille(annonce > 0 ? annonce : std::min<uint64_t>(possible, MinValeursColonne));
    }

    void Agrandit() { Taille(place_ + std::max<uint64_t>(place_ / 2, MinValeursColonne)); }

    // Decodes the start of m; returns how much was used (up to the "<" that ends the values, or the
    // character that makes them text again).
    size_t Donnees(std::string_view m) {
        const auto* p = reinterpret_cast<const unsigned char*>(m.data());
        const size_t n = m.size();
        size_t k = 0;
        while (k < n) {
            if (brut_.empty() && k + 16 <= n) {
                // Whole values straight from the piece.
                if (lues_ == place_) Agrandit();
                double* v = colonne_->Data();
                const size_t max = lues_ + std::min(place_ - lues_, (n - k) / 16);
                const size_t debut = lues_;
                for (; lues_ < max; ++lues_, k += 16) {
                    uint64_t b = 0;
                    unsigned mauvais = 0;
                    for (size_t j = 0; j < 16; ++j) {
                        const uint8_t d = ValeurChiffre[p[k + j]];
                        mauvais |= d;
                        b = (b << 4) | (d & 0xFu);
                    }
                    if (mauvais & 0x10) break;
                    std::memcpy(v + lues_, &b, 8);
                }
                if (lues_ == max && lues_ > debut) continue;
            }
            // One character at a time: the end of the values, a value cut between pieces, or text.
            const unsigned char c = p[k];
            if (c == '<') {
                if (brut_.empty())
                    Fin();
                else
                    RendTexte();
                return k;
            }
            if (ValeurChiffre[c] & 0x10) {
                RendTexte();
                return k;
            }
            brut_ += static_cast<char>(c);
            ++k;
            if (brut_.size() == 16) {
                if (lues_ == place_) Agrandit();
                uint64_t b = 0;
                for (char d : brut_) b = (b << 4) | ValeurChiffre[static_cast<unsigned char>(d)];
                std::memcpy(colonne_->Data() + lues_, &b, 8);
                ++lues_;
                brut_.clear();
            }
        }
        return k;
    }

    // The values read so far back into the text as digits, then the digits of the value begun.
    void RendTexte() {
        static const char hex[] = "0123456789ABCDEF";
        const size_t d = texte_.size();
        texte_.resize(d + 16 * lues_);
        char* o = texte_.data() + d;
        for (size_t i = 0; i < lues_; ++i, o += 16) {
            uint64_t b;
            std::memcpy(&b, colonne_->Data() + i, 8);
            for (int k = 15; k >= 0; --k) {
                o[k] = hex[b & 0xF];
                b >>= 4;
            }
        }
        texte_ += brut_;
        brut_.clear();
        colonne_.reset();
    }

    void Fin() {
        if (lues_ < MinValeursColonne) {
            RendTexte();
            return;
        }
        // Values 0 to lues_ - 1 were all written.
        colonne_->Etend(lues_);
        pris_ += lues_ * sizeof(double);
        const std::string jeton = colonneslues::Depose(std::move(colonne_));
        colonnes_.Ajoute(jeton);
        texte_ += jeton;
    }

    std::string& texte_;
    TColonnesLues& colonnes_;
    const std::string& nom_;
    uint64_t disponible_;
    uint64_t pris_ = 0;
    uint64_t reste_ = 0;
    std::unique_ptr<TSafeArrayDouble> colonne_;
    size_t lues_ = 0;
    // The column's room: values lues_ and above are not written yet.
    size_t place_ = 0;
    std::string brut_;
};

// The bytes of a document as UTF-8 text, in pieces cut anywhere: UTF-16LE after the byte-order mark
// FF FE; else UTF-8 (its mark EF BB BF dropped) as long as every sequence is valid, Windows-1252 once
// one is not. The text goes to Sortie as it comes; when a document first taken for UTF-8 turns out
// to be Windows-1252, Bascule converts what was given so far (the bytes as they were, after the mark)
// and the rest follows converted. Muet: the rest is only checked, not given.
class TDecodeurDocument {
public:
    enum class TCodage { Inconnu, Utf16, Utf8, Ansi };

    TDecodeurDocument(std::function<void(std::string_view)> sortie, std::function<void(bool marque)> bascule)
        : sortie_(std::move(sortie)), bascule_(std::move(bascule)) {}

    TCodage Codage() const { return codage_; }
    // No sequence begun: the next byte starts a character (a UTF-16 unit at an even offset).
    bool Neutre() const {
        return codage_ == TCodage::Utf16 ? utf16_.Neutre() : codage_ != TCodage::Inconnu && suite_.empty();
    }
    // Valid UTF-8 with some character beyond ASCII (its mark counts).
    bool HorsAscii() const { return horsAscii_; }
    void Muet() { muet_ = true; }

    void Ajoute(std::string_view o) {
        if (codage_ == TCodage::Inconnu) {
            const size_t pris = std::min(o.size(), 3 - debut_.size());
            debut_.append(o.substr(0, pris));
            o.remove_prefix(pris);
            if (debut_.size() < 3) return;
            Decide();
        }
        Suite(o);
    }

    void Termine() {
        if (codage_ == TCodage::Inconnu) Decide();
        if (codage_ == TCodage::Utf16) {
            morceau_.clear();
            utf16_.Termine(morceau_);
            Donne(morceau_);
        } else if (codage_ == TCodage::Utf8 && !suite_.empty()) {
            // A sequence cut by the end of the file.
            const std::string reste = std::move(suite_);
            suite_.clear();
            EnAnsi(reste);
        }
    }

private:
    void Decide() {
        const std::string d = std::move(debut_);
        debut_.clear();
        if (d.size() >= 2 && d.compare(0, 2, "\xFF\xFE") == 0) {
            codage_ = TCodage::Utf16;
            Suite(std::string_view(d).substr(2));
        } else if (d.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            codage_ = TCodage::Utf8;
            marque_ = horsAscii_ = true;
        } else {
            codage_ = TCodage::Utf8;
            Suite(d);
        }
    }

    void Suite(std::string_view o) {
        switch (codage_) {
        case TCodage::Utf16:
            morceau_.clear();
            utf16_.Ajoute(o, morceau_);
            Donne(morceau_);
            break;
        case TCodage::Utf8: Utf8(o); break;
        case TCodage::Ansi:
            if (!muet_) Donne(AnsiVersUtf8(o));
            break;
        case TCodage::Inconnu: break;
        }
    }

    void Donne(std::string_view m) {
        if (!muet_ && !m.empty()) sortie_(m);
    }

    // Bytes from the first that is not UTF-8 on: what was given is converted, the rest follows.
    void EnAnsi(std::string_view reste) {
        codage_ = TCodage::Ansi;
        horsAscii_ = false;
        bascule_(marque_);
        if (!muet_) Donne(AnsiVersUtf8(reste));
    }

    void Utf8(std::string_view o) {
        const auto* p = reinterpret_cast<const unsigned char*>(o.data());
        const size_t n = o.size();
        size_t k = 0;
        if (!suite_.empty()) {
            // The sequence begun at the end of the previous piece.
            const size_t total = LongueurSequenceUtf8(static_cast<unsigned char>(suite_[0]));
            const size_t pris = std::min(total - suite_.size(), n);
            std::string s = suite_;
            s.append(o.substr(0, pris));
            if (s.size() < total) {
                bool bon = true;
                for (size_t i = 1; i < s.size(); ++i) bon = bon && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
                if (bon) {
                    suite_ = std::move(s);
                    return;
                }
            }
            if (s.size() < total || !SequenceUtf8Valide(reinterpret_cast<const unsigned char*>(s.data()), total)) {
                std::string reste = std::move(suite_);
                suite_.clear();
                reste.append(o);
                EnAnsi(reste);
                return;
            }
            suite_.clear();
            horsAscii_ = true;
            Donne(s);
            k = pris;
        }
        const size_t debut = k;
        while (k < n) {
            // ASCII eight bytes at a time, the bulk of a document.
            for (uint64_t w; k + 8 <= n; k += 8) {
                std::memcpy(&w, p + k, 8);
                if (w & 0x8080808080808080u) break;
            }
            while (k < n && p[k] < 0x80) ++k;
            if (k == n) break;
            const size_t l = LongueurSequenceUtf8(p[k]);
            if (l == 0 || (k + l <= n && !SequenceUtf8Valide(p + k, l))) {
                Donne(o.substr(debut, k - debut));
                EnAnsi(o.substr(k));
                return;
            }
            if (k + l > n) {
                Donne(o.substr(debut, k - debut));
                suite_.assign(o.substr(k));
                return;
            }
            horsAscii_ = true;
            k += l;
        }
        Donne(o.substr(debut));
    }

    std::function<void(std::string_view)> sortie_;
    std::function<void(bool)> bascule_;
    TCodage codage_ = TCodage::Inconnu;
    std::string debut_;
    std::string suite_;
    std::string morceau_;
    fichierblocs::TDecodeurUtf16LE utf16_;
    bool marque_ = false;
    bool horsAscii_ = false;
    bool muet_ = false;
};

constexpr std::string_view OuvranteUtf16("<\0D\0O\0N\0N\0E\0E\0S\0>\0", 18);

// Opens a document and takes the shared lock, as the block files are read; false when it does not
// exist.
bool OuvreDocument(fichierentree::TFichierEntree& f, const std::string& nom) {
    if (f.Refus() == fichierentree::TRefus::Absent) return false;
    f.Verifie();
    if (::flock(f.fd(), LOCK_SH | LOCK_NB) != 0)
        throw EErreurXML(i18n::_("Le fichier est utilisé par un autre programme : ") + nom);
    return true;
}

} // namespace

bool LitParColonnes(const std::string& nomFichier, std::string& texte, bool& ansi,
                    const std::function<void(std::string&)>& conversionAncienne, TColonnesLues& colonnes,
                    const std::string& finBloc, TSuiviLecture* suivi) {
    texte.clear();
    const std::string fermante = finBloc.empty() ? std::string() : "</" + finBloc + ">";
    fichierentree::TFichierEntree f(nomFichier);
    if (!OuvreDocument(f, nomFichier)) return false;
    const uint64_t taille = f.Taille();
    // Whether the text began as a document does: checked until it shows one of the openings.
    bool reconnu = !suivi || suivi->Ouvertures.empty();
    auto verifieDebut = [&](bool fin) {
        if (reconnu) return;
        const std::string_view debut = std::string_view(texte).substr(0, DebutReconnu);
        for (const std::string& o : suivi->Ouvertures)
            if (debut.find(o) != std::string_view::npos) {
                reconnu = true;
                return;
            }
        if (texte.size() >= DebutReconnu || fin) {
            std::string m = i18n::_("Le fichier %s n'est pas un document lisible.");
            const size_t p = m.find("%s");
            if (p != std::string::npos) m.replace(p, 2, nomFichier);
            throw std::runtime_error(m);
        }
    };
    if (suivi) {
        suivi->Identite = TIdentiteFichier::DuDescripteur(f.fd());
        suivi->Taille = taille;
        suivi->Lus = 0;
    }
    std::string tampon(TailleMorceauEssai > 0 ? TailleMorceauEssai : size_t{1} << 20, '\0');
    TLecteurColonnes lecteur(texte, colonnes, nomFichier);
    uint64_t lus = 0, fourni = 0;
    TDecodeurDocument* d = nullptr;
    TDecodeurDocument decodeur(
        [&](std::string_view m) {
            // What the rest of the file can still hold, in characters.
            const uint64_t reste = fourni < taille ? taille - fourni : 0;
            lecteur.Morceau(m, d->Codage() == TDecodeurDocument::TCodage::Utf16 ? reste / 2 : reste);
        },
        [&](bool marque) {
            // Windows-1252 after all: the text given so far holds the bytes as they were (the column
            // tokens and digits are ASCII, the same in both).
            texte = AnsiVersUtf8((marque ? std::string("\xEF\xBB\xBF") : std::string()) + texte);
        });
    d = &decodeur;
    bool muet = false;
    for (;;) {
        if (lecteur.DansNuls() && decodeur.Neutre()) {
            // A hole of a sparse file reads as NUL characters: skipped, up to the next data.
            const off_t donnees = ::lseek(f.fd(), static_cast<off_t>(lus), SEEK_DATA);
            if (donnees < 0 && errno == ENXIO) break;
            if (donnees > static_cast<off_t>(lus)) {
                const uint64_t saut = (static_cast<uint64_t>(donnees) - lus) & ~uint64_t{1};
                lus += saut;
                if (::lseek(f.fd(), static_cast<off_t>(lus), SEEK_SET) < 0)
                    throw fichierentree::EFichierEntree(fichierentree::TRefus::Illisible, nomFichier);
            }
        }
        if (suivi) {
            suivi->Lus = lus;
            if (suivi->Arret) throw EArretUtilisateur();
        }
        const ssize_t r = ::read(f.fd(), tampon.data(), tampon.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            throw fichierentree::EFichierEntree(fichierentree::TRefus::Illisible, nomFichier);
        }
        if (r == 0) break;
        lus += static_cast<uint64_t>(r);
        if (MorceauLuEssai) MorceauLuEssai();
        const size_t avant = texte.size();
        std::string_view o(tampon.data(), static_cast<size_t>(r));
        if (decodeur.Codage() != TDecodeurDocument::TCodage::Utf16) {
            fourni = lus;
            decodeur.Ajoute(o);
            o = {};
        }
        uint64_t position = lus - o.size();
        // UTF-16: the values of a column are decoded straight from the bytes; the rest is converted.
        auto donne = [&](size_t n) {
            fourni = position + n;
            decodeur.Ajoute(o.substr(0, n));
            o.remove_prefix(n);
            position += n;
        };
        while (!o.empty()) {
            if (lecteur.DansColonne() && !decodeur.Neutre()) {
                // A unit or a surrogate pair cut by the previous piece.
                donne(std::min<size_t>(o.size(), position % 2 ? 1 : 2));
                continue;
            }
            if (lecteur.DansColonne()) {
                if (const size_t entames = lecteur.Entames()) {
                    donne(std::min(o.size(), 2 * (16 - entames)));
                    continue;
                }
                const size_t pris = lecteur.DonneesUtf16(o);
                o.remove_prefix(pris);
                position += pris;
                if (o.empty()) break;
            }
            // Up to the end of the next opening of values, or to the end of the piece.
            size_t fin = o.size();
            for (size_t q = o.find(OuvranteUtf16); q != std::string_view::npos; q = o.find(OuvranteUtf16, q + 1)) {
                if ((position + q) % 2 == 0) {
                    fin = q + OuvranteUtf16.size();
                    break;
                }
            }
            donne(fin);
        }
        // A file read only up to a block's end (finBloc) is no whole document: not checked.
        if (fermante.empty()) verifieDebut(false);
        if (!muet && !fermante.empty() &&
            texte.find(fermante, avant > fermante.size() ? avant - fermante.size() : 0) != std::string::npos) {
            // The rest of a UTF-8 document is still checked: one byte that is not UTF-8 makes the whole
            // document Windows-1252.
            muet = true;
            if (decodeur.Codage() != TDecodeurDocument::TCodage::Utf8) break;
            decodeur.Muet();
        }
    }
    decodeur.Termine();
    lecteur.Termine();
    if (fermante.empty() && !TexteVide(texte)) verifieDebut(true);
    if (suivi) suivi->Lus = lus;
    ansi = decodeur.Codage() != TDecodeurDocument::TCodage::Utf16;
    // A document saved as UTF-8 by another tool keeps its accents; older ones are converted.
    if (ansi && !decodeur.HorsAscii() && conversionAncienne) conversionAncienne(texte);
    return true;
}

std::string BlocDuTexte(const std::string& texte, const std::string& tag) {
    const size_t d = texte.find("<" + tag + " ");
    if (d == std::string::npos) return {};
    const std::string fermante = "</" + tag + ">";
    const size_t f = texte.find(fermante, d);
    return f == std::string::npos ? std::string() : texte.substr(d, f + fermante.size() - d);
}

void ChargeCommeFichier(const std::string& texte, const std::function<void(const std::string&)>& charge) {
    const int fd = ::memfd_create("bloc-document", MFD_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "memfd_create");
    struct TFerme {
        int fd;
        ~TFerme() { ::close(fd); }
    } ferme{fd};
    for (std::string_view reste = texte; !reste.empty();) {
        const ssize_t r = ::write(fd, reste.data(), reste.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw std::system_error(r < 0 ? errno : EIO, std::generic_category(), "memfd");
        reste.remove_prefix(static_cast<size_t>(r));
    }
    charge("/proc/self/fd/" + std::to_string(fd));
}

} // namespace fichierdocument
