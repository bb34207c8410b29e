// UTF-8 to and from code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends one code point as UTF-8.
void AjouteUtf8(std::string& texte, uint32_t codePoint);
// Code points of a UTF-8 text; a byte that starts no valid sequence becomes U+FFFD.
std::u32string VersCodePoints(const std::string& texte);
std::string VersUtf8(const std::u32string& texte);
// Bytes below 0x80 only: the text reads the same in UTF-8 and in any 8-bit code page.
inline bool EstAscii(std::string_view texte) {
    for (char c : texte)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
