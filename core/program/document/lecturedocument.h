// A native document read as a stream of pieces with no size limit: the values of each curve are
// decoded into their column as the file is read (shared/colonneslues.h), so that no text of the whole
// document is ever built.
#pragma once

#include "core/program/document/fichierdocument.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fichierdocument {

// Value columns decoded while a document is read: those no curve took are freed with this object.
class TColonnesLues {
public:
    TColonnesLues() = default;
    ~TColonnesLues();
    TColonnesLues(const TColonnesLues&) = delete;
    TColonnesLues& operator=(const TColonnesLues&) = delete;
    void Ajoute(const std::string& jeton) { jetons_.push_back(jeton); }
    size_t Nombre() const { return jetons_.size(); }

private:
    std::vector<std::string> jetons_;
};

// Columns smaller than this stay hexadecimal text.
inline constexpr size_t MinValeursColonne = 4096;

// The memory the reader may still take, in bytes, for the tests (else what the system says).
inline std::function<uint64_t()> MemoireDisponibleEssai;
// The size of the pieces the file is read in, for the tests (0: 1 MiB).
inline size_t TailleMorceauEssai = 0;
// Called on the reading thread after each piece, for the tests that hold a read under way.
inline std::function<void()> MorceauLuEssai;

// A document's text must show one of its block openings within this many characters: any other file
// is refused there, before the rest of it is read.
inline constexpr size_t DebutReconnu = size_t{1} << 20;

// What another thread follows of a read, and what the read learns of its file.
struct TSuiviLecture {
    std::atomic<uint64_t> Lus{0};
    std::atomic<uint64_t> Taille{0};
    // Set from another thread: the read stops at its next piece (EArretUtilisateur).
    std::atomic<bool> Arret{false};
    // The openings ("<" + tag + " ") of which one must begin within DebutReconnu characters of the
    // text; none: no such check.
    std::vector<std::string> Ouvertures;
    // The file as it was read.
    TIdentiteFichier Identite;
};

// Four UTF-16LE units read as one little-endian word: their hexadecimal digits' values, the first unit
// highest; false when a unit is anything but an ASCII hexadecimal digit. Each unit is worked on in
// its own 16 bits, none carrying into the next.
inline bool QuatreChiffres(uint64_t w, uint64_t& q) {
    constexpr uint64_t U = 0x0001000100010001u;
    if (w & 0xFF00FF00FF00FF00u) return false;
    const uint64_t l = w | 0x20 * U;
    const uint64_t chiffre = (w + (0x100 - '0') * U) & ~(w + (0x100 - '9' - 1) * U);
    const uint64_t lettre = (l + (0x100 - 'a') * U) & ~(l + (0x100 - 'f' - 1) * U);
    const uint64_t n = (w & 0xF * U) + 9 * ((w >> 6) & U);
    q = (n & 0xF) << 12 | ((n >> 16) & 0xF) << 8 | ((n >> 32) & 0xF) << 4 | (n >> 48);
    return ((chiffre | lettre) & 0x100 * U) == 0x100 * U;
}

// Lit (fichierdocument.h) for the open of a document, in pieces with no size limit, whatever its
// encoding: UTF-16 after its byte-order mark; without it, UTF-8 when the whole file is valid UTF-8
// (its own mark dropped, conversionAncienne not applied when it holds other than ASCII), else
// Windows-1252 passed through conversionAncienne (which converts the text in place) when given; ansi: no UTF-16 mark. The digits of each
// curve's "DONNEES" element (at least MinValeursColonne values, all digits) are decoded straight into
// a column and the element holds its token instead; a run of NUL characters is kept as one. A
// document whose columns need more than the memory available is refused with a French message
// (before its values are read when its curves announce their sizes).
// finBloc: the text is read only up to the first "</" + finBloc + ">" (the whole file when it has
// none), for a check that needs only the start of the document. suivi: see TSuiviLecture; a file
// whose text shows none of its openings in time is refused with "Le fichier %s n'est pas un document
// lisible.".
bool LitParColonnes(const std::string& nomFichier, std::string& texte, bool& ansi,
                    const std::function<void(std::string&)>& conversionAncienne, TColonnesLues& colonnes,
                    const std::string& finBloc = {}, TSuiviLecture* suivi = nullptr);

// The first block of that tag in a document's text ("<" + tag + " " up to its closing tag), empty
// when it has none.
std::string BlocDuTexte(const std::string& texte, const std::string& tag);

// A text already read handed to a reader that takes a file name: charge is given the name of a file
// in memory that holds only that text, as it is (UTF-8). Raises when the system gives no such file.
void ChargeCommeFichier(const std::string& texte, const std::function<void(const std::string&)>& charge);

} // namespace fichierdocument
