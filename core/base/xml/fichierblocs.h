// Block files of object XML: UTF-16LE text after a byte-order mark (8-bit Windows-1252 text without
// it, see core/base/texte/pagecode.h); conversions between UTF-8 and UTF-16LE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fichierblocs {

// Largest file read: a bigger one is refused before anything is allocated.
inline constexpr uint64_t TailleMax = uint64_t{1} << 30;

// Appends the UTF-16LE bytes of a UTF-8 text (invalid sequences become U+FFFD).
void AjouteUtf16LE(std::string& octets, std::string_view utf8);
// UTF-8 text of UTF-16LE bytes (an odd last byte is ignored; lone surrogates become U+FFFD).
std::string Utf16LEVersUtf8(std::string_view octets);

// The same in pieces: bytes may be cut anywhere between two calls of Ajoute.
class TDecodeurUtf16LE {
public:
    void Ajoute(std::string_view octets, std::string& sortie);
    // End of the text: a high surrogate left alone becomes U+FFFD, an odd byte is dropped.
    void Termine(std::string& sortie);
    // No unit begun and no high surrogate waiting for its pair.
    bool Neutre() const { return haut_ == 0 && impair_ < 0; }

private:
    uint32_t haut_ = 0;
    int impair_ = -1;
};

// Whole content of a file; false when it does not exist. Other writers are refused while it is read.
// Errors: file that cannot be opened or read, file over TailleMax.
bool LitFichier(const std::string& nom, std::string& octets);
// Text of a block file as UTF-8: UTF-16LE after the byte-order mark; else UTF-8 when the whole file is
// valid UTF-8 with some character beyond ASCII (its mark EF BB BF dropped; utf8 set), as a document's
// open decides, and Windows-1252 otherwise. False when the file does not exist; taille: the file's size
// in bytes; bom: whether it starts with the UTF-16 byte-order mark. Same errors as LitFichier.
bool LitTexte(const std::string& nom, std::string& texte, uint64_t& taille, bool& bom, bool* utf8 = nullptr);
// Writes UTF-8 texts as UTF-16LE into a file, created anew (rewrite or absent) or appended to; the
// byte-order mark FF FE first when the file is new or empty. Other writers are refused meanwhile.
void EcritFichier(const std::string& nom, std::initializer_list<std::string_view> textes, bool rewrite);

} // namespace fichierblocs
