// Block files of object XML: UTF-16LE text after a byte-order mark (8-bit Windows-1252 text without
// it, see core/base/texte/pagecode.h); conversions between UTF-8 and UTF-16LE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fichierblocs {

// Largest file read: a bigger one is refused before anything is allocated.
inline constexpr uint64_t TailleMax = uint64_t{1} << 30;

// Appends the UTF-16LE bytes of a UTF-8 text (invalid sequences become U+FFFD).
void AjouteUtf16LE(std::string& octets, std::string_view utf8);
// UTF-8 text of UTF-16LE bytes (an odd last byte is ignored; lone surrogates become U+FFFD).
std::string Utf16LEVersUtf8(std::string_view octets);

// Whole content of a file; false when it does not exist. Other writers are refused while it is read.
// Errors: file that cannot be opened or read, file over TailleMax.
bool LitFichier(const std::string& nom, std::string& octets);
// Writes UTF-16LE bytes into a file, created anew (rewrite or absent) or appended to; the byte-order
// mark FF FE first when the file is new or empty. Other writers are refused meanwhile.
void EcritFichier(const std::string& nom, std::string_view octetsUtf16, bool rewrite);

} // namespace fichierblocs
