// GUID record shared by every deliverable, with a compile-time parser for interface identifiers.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

// Holds a 128-bit identifier as integer fields that can be compared, ordered and built at compile
// time. GuidLiteral checks the length and punctuation of a text, then passes each run of digits to
// Hex, which throws on a character HexDigit rejects with -1. The fields default to zero, the value
// IsNull tests for.
struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    constexpr bool operator==(const TGUID& o) const {
        if (D1 != o.D1 || D2 != o.D2 || D3 != o.D3) return false;
        for (int i = 0; i < 8; ++i)
            if (D4[i] != o.D4[i]) return false;
        return true;
    }
    constexpr bool operator!=(const TGUID& o) const { return !(*this == o); }
    // The first differing field decides, from D1 to D4[7], compared unsigned; equal values give
    // false, as ordered containers require.
    constexpr bool operator<(const TGUID& o) const {
        if (D1 != o.D1) return D1 < o.D1;
        if (D2 != o.D2) return D2 < o.D2;
        if (D3 != o.D3) return D3 < o.D3;
        for (int i = 0; i < 8; ++i)
            if (D4[i] != o.D4[i]) return D4[i] < o.D4[i];
        return false;
    }
    constexpr bool IsNull() const { return *this == TGUID{}; }
};

inline constexpr TGUID GUID_NULL{};

namespace guid_detail {
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Most significant digit first: "1F" gives 1 * 16 + 15 = 31. The caller keeps pos + n within s,
// and n at most 16 or the top digits are lost.
constexpr uint64_t Hex(std::string_view s, size_t pos, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = HexDigit(s[pos + i]);
        if (d < 0) throw std::invalid_argument("GUID");
        v = v * 16 + static_cast<uint64_t>(d);
    }
    return v;
}
} // namespace guid_detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required). Throws std::invalid_argument,
// which makes a malformed literal a compile error when used in a constant expression.
constexpr TGUID GuidLiteral(std::string_view s) {
    using guid_detail::Hex;
    // Length comes first, so the short-circuit keeps every later index in range.
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
        s[24] != '-')
        throw std::invalid_argument("GUID");
    TGUID g;
    g.D1 = static_cast<uint32_t>(Hex(s, 1, 8));
    g.D2 = static_cast<uint16_t>(Hex(s, 10, 4));
    g.D3 = static_cast<uint16_t>(Hex(s, 15, 4));
    g.D4[0] = static_cast<uint8_t>(Hex(s, 20, 2));
    g.D4[1] = static_cast<uint8_t>(Hex(s, 22, 2));
    // Skips the dash at 24: i = 0 reads 25-26, i = 5 reads 35-36, just before the brace.
    for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(Hex(s, 25 + 2 * static_cast<size_t>(i), 2));
    return g;
}
