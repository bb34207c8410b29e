// UTF-8 to and from code points.
#pragma once

#include <cstdint>
#include <string>

// Appends one code point as UTF-8.
void AjouteUtf8(std::string& texte, uint32_t codePoint);
// Code points of a UTF-8 text; a byte that starts no valid sequence becomes U+FFFD.
std::u32string VersCodePoints(const std::string& texte);
std::string VersUtf8(const std::u32string& texte);
