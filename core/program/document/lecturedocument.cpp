#include "core/program/document/lecturedocument.h"

#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"
#include "shared/colonneslues.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#include <sys/file.h>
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

    void Morceau(std::string_view m, uint64_t resteFichier) {
        reste_ = resteFichier + 2 * m.size();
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
                    texte_.append(m.substr(0, pris));
                    m.remove_prefix(pris);
                    Debut();
                    continue;
                }
            }
            const size_t p = m.find(Ouvrante);
            if (p == std::string_view::npos) {
                texte_.append(m);
                break;
            }
            texte_.append(m.substr(0, p + Ouvrante.size()));
            m.remove_prefix(p + Ouvrante.size());
            Debut();
        }
    }

    // End of the file inside a column: its digits go back into the text.
    void Termine() {
        if (colonne_) RendTexte();
    }

private:
    static constexpr std::string_view Ouvrante = "<DONNEES>";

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

    // Room for n values in the column.
    void Taille(uint64_t n) {
        if (n * sizeof(double) + pris_ > disponible_) Refuse(n);
        try {
            colonne_->Redim(static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            Refuse(n);
        }
    }

    void Debut() {
        colonne_ = std::make_unique<TSafeArrayDouble>();
        lues_ = 0;
        brut_.clear();
        // The announced count, bounded by what the rest of the file can hold (32 bytes a value).
        const uint64_t possible = reste_ / 32 + 1;
        const uint64_t annonce = std::min(Annonce(), possible);
        Taille(annonce > 0 ? annonce : std::min<uint64_t>(possible, MinValeursColonne));
    }

    void Agrandit() { Taille(colonne_->Size() + std::max<uint64_t>(colonne_->Size() / 2, MinValeursColonne)); }

    // Decodes the start of m; returns how much was used (up to the "<" that ends the values, or the
    // character that makes them text again).
    size_t Donnees(std::string_view m) {
        const auto* p = reinterpret_cast<const unsigned char*>(m.data());
        const size_t n = m.size();
        size_t k = 0;
        while (k < n) {
            if (brut_.empty() && k + 16 <= n) {
                // Whole values straight from the piece.
                if (lues_ == colonne_->Size()) Agrandit();
                double* v = colonne_->Data();
                const size_t max = lues_ + std::min(colonne_->Size() - lues_, (n - k) / 16);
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
                if (lues_ == colonne_->Size()) Agrandit();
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
        colonne_->Redim(lues_);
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
    std::string brut_;
};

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
                    const std::function<std::string(const std::string&)>& conversionAncienne,
                    TColonnesLues& colonnes, const std::string& finBloc) {
    texte.clear();
    const std::string fermante = finBloc.empty() ? std::string() : "</" + finBloc + ">";
    bool utf16 = false;
    {
        fichierentree::TFichierEntree f(nomFichier);
        if (!OuvreDocument(f, nomFichier)) return false;
        const uint64_t taille = f.Taille();
        std::string tampon(size_t{1} << 20, '\0');
        std::string morceau;
        fichierblocs::TDecodeurUtf16LE decodeur;
        TLecteurColonnes lecteur(texte, colonnes, nomFichier);
        uint64_t lus = 0;
        bool premier = true;
        for (;;) {
            const ssize_t r = ::read(f.fd(), tampon.data(), premier ? 2 : tampon.size());
            if (r < 0) {
                if (errno == EINTR) continue;
                throw fichierentree::EFichierEntree(fichierentree::TRefus::Illisible, nomFichier);
            }
            if (r == 0) break;
            lus += static_cast<uint64_t>(r);
            std::string_view octets(tampon.data(), static_cast<size_t>(r));
            if (premier) {
                premier = false;
                // Anything but the byte-order mark whole in the first read: read as Lit reads it.
                if (octets != std::string_view("\xFF\xFE", 2)) break;
                utf16 = true;
                continue;
            }
            morceau.clear();
            decodeur.Ajoute(octets, morceau);
            const size_t avant = texte.size();
            lecteur.Morceau(morceau, lus < taille ? taille - lus : 0);
            if (!fermante.empty() &&
                texte.find(fermante, avant > fermante.size() ? avant - fermante.size() : 0) != std::string::npos)
                break;
        }
        if (utf16) {
            morceau.clear();
            decodeur.Termine(morceau);
            lecteur.Morceau(morceau, 0);
            lecteur.Termine();
            ansi = false;
            return true;
        }
    }
    texte.clear();
    return Lit(nomFichier, texte, ansi, conversionAncienne);
}

} // namespace fichierdocument
