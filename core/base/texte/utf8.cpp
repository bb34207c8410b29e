/*
 * Converts between UTF-8 bytes and code points. VersUtf8 appends each code point through
 * AjouteUtf8; VersCodePoints goes the other way and replaces malformed bytes instead of failing.
 */
#include "core/base/texte/utf8.h"

// Encodes the value as given, without a range check; TLecteur drops lone surrogates before
// calling.
void AjouteUtf8(std::string& r, uint32_t cp) {
    if (cp < 0x80) {
        r += static_cast<char>(cp);
    } else if (cp < 0x800) {
        r += static_cast<char>(0xC0 | (cp >> 6));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then 6 and 6.
        r += static_cast<char>(0xE0 | (cp >> 12));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (cp >> 18));
        r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string VersCodePoints(const std::string& t) {
    std::u32string r;
    // Large enough, since a code point takes at least one byte.
    r.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            r += U'\uFFFD';
            ++i;
            continue;
        }
        bool ok = i + n <= t.size();
        for (size_t k = 1; ok && k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(t[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Advances by one byte, so a good character after a broken sequence survives: E2 82 41
        // gives U+FFFD twice, then "A".
        if (!ok) {
            r += U'\uFFFD';
            ++i;
            continue;
        }
        r += cp;
        i += n;
    }
    return r;
}

std::string VersUtf8(const std::u32string& t) {
    std::string r;
    r.reserve(t.size());
    for (char32_t cp : t) AjouteUtf8(r, cp);
    return r;
}
