/*
 * Decodes a UTF-8 name one code point at a time and looks each one up in a fixed set of
 * characters. The byte loop handles sequence lengths and continuation bytes, the table test
 * handles the decoded value, and the first refusal from either ends the scan.
 */
#include "document/base/nomsvalides.h"

#include <cstdint>

namespace {
bool Admis(char32_t c, bool accolades) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (accolades && (c == '{' || c == '}')) return true;
    static constexpr std::u32string_view autres = U" &#%_~|µçÇéèàâêôùïîûëÈÉÀÙÔÊÂÛÎÏË";
    if (autres.find(c) != std::u32string_view::npos) return true;
    // Greek capitals Α..Ω (without the unused U+03A2) and small letters α..ω (final sigma U+03C2 is
    // not in the table).
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return true;
    if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return true;
    return false;
}
} // namespace

bool CaracteresNomAdmis(std::string_view nom, bool accolades) {
    size_t i = 0;
    while (i < nom.size()) {
        const auto b0 = static_cast<uint8_t>(nom[i]);
        char32_t c;
        size_t n;
        if (b0 < 0x80) {
            c = b0;
            n = 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            c = b0 & 0x1F;
            n = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            c = b0 & 0x0F;
            n = 3;
        } else {
            // Refuses a stray continuation byte as well as a four-byte lead, so nothing above
            // U+FFFF reaches Admis.
            return false;
        }
        if (i + n > nom.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto b = static_cast<uint8_t>(nom[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            // For é, bytes C3 A9: the lead leaves 3, then (3 << 6) | 0x29 gives 0xE9.
            c = (c << 6) | (b & 0x3F);
        }
        if (!Admis(c, accolades)) return false;
        i += n;
    }
    // An empty name skips the loop and is accepted.
    return true;
}
