// The system's 8-bit code page for texts and files ("ANSI"): Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 to Windows-1252; a character the code page lacks (or a byte that is not UTF-8) becomes "?".
std::string Utf8VersAnsi(std::string_view utf8);
// Windows-1252 to UTF-8; the five unassigned bytes keep their C1 control meaning.
std::string AnsiVersUtf8(std::string_view ansi);

// Bytes of the UTF-8 sequence led by c: 0 when c leads none.
inline size_t LongueurSequenceUtf8(unsigned char c) {
    return c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
}

// A whole sequence of LongueurSequenceUtf8(s[0]) bytes: valid, no overlong form, no surrogate, not past
// U+10FFFF.
inline bool SequenceUtf8Valide(const unsigned char* s, size_t n) {
    uint32_t cp = s[0] & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (s[i] & 0x3Fu);
    }
    return n != 3 ? (n != 4 || (cp >= 0x10000 && cp <= 0x10FFFF)) : cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
}

// The whole text is valid UTF-8 in the sense of SequenceUtf8Valide (an empty or ASCII text is).
bool Utf8Valide(std::string_view octets);
