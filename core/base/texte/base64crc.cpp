/*
 * Turns bytes into Base64 text and back, and computes a CRC-32, all with tables built at compile
 * time. Base64 passes each group of three bytes or four characters through one 24-bit integer. The
 * CRC functions are stacked: the text is converted to the 8-bit code page, the start value is set,
 * then the update runs over the bytes. The update takes and returns the running value, so long
 * data can be fed in pieces.
 */
#include "core/base/texte/base64crc.h"

#include "core/base/texte/pagecode.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> TableDecodage() {
    std::array<int8_t, 256> t{};
    // -1 marks the characters outside the alphabet, "=" included, so the decoder rejects them with
    // one sign test.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kDecodage = TableDecodage();

// Eight tables for the byte-at-a-time update done eight bytes at once.
constexpr std::array<std::array<uint32_t, 256>, 8> TablesCrc() {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    // t[j][i] is the effect of byte i followed by j zero bytes, each obtained from the table
    // before it by one more byte step.
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t j = 1; j < 8; ++j) t[j][i] = (t[j - 1][i] >> 8) ^ t[0][t[j - 1][i] & 0xFF];
    return t;
}
constexpr auto kCrc = TablesCrc();

} // namespace

std::string Base64EncodeChaine(std::string_view d) {
    std::string r;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    r.reserve((d.size() + 2) / 3 * 4);
    size_t i = 0;
    auto octet = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(d[k])); };
    for (; i + 3 <= d.size(); i += 3) {
        uint32_t v = (octet(i) << 16) | (octet(i + 1) << 8) | octet(i + 2);
        r += kAlphabet[v >> 18];
        r += kAlphabet[(v >> 12) & 63];
        r += kAlphabet[(v >> 6) & 63];
        r += kAlphabet[v & 63];
    }
    // One byte fills two characters, the second padded with zero bits: "M" (0x4D) gives indexes 19
    // and 16, hence "TQ==".
    if (d.size() - i == 1) {
        uint32_t v = octet(i) << 16;
        r += kAlphabet[v >> 18];
        r += kAlphabet[(v >> 12) & 63];
        r += "==";
    } else if (d.size() - i == 2) {
        uint32_t v = (octet(i) << 16) | (octet(i + 1) << 8);
        r += kAlphabet[v >> 18];
        r += kAlphabet[(v >> 12) & 63];
        r += kAlphabet[(v >> 6) & 63];
        r += '=';
    }
    return r;
}

std::string Base64DecodeChaine(std::string_view t) {
    if (t.size() < 4 || t.size() % 4 != 0) return {};
    std::string r;
    r.reserve(t.size() / 4 * 3);
    for (size_t i = 0; i < t.size(); i += 4) {
        // Padding is accepted in the last group only; elsewhere "=" reads as -1 and the whole text
        // is refused.
        const bool dernier = i + 4 == t.size();
        int v[4];
        int octets = 3;
        for (int k = 0; k < 4; ++k) {
            const char c = t[i + static_cast<size_t>(k)];
            if (c == '=' && dernier && k >= 2) {
                // A third "=" ends the data after one byte, a fourth after two.
                if (k == 2 && t[i + 3] != '=' && kDecodage[static_cast<unsigned char>(t[i + 3])] < 0) return {};
                octets = k - 1;
                break;
            }
            v[k] = kDecodage[static_cast<unsigned char>(c)];
            if (v[k] < 0) return {};
        }
        // v[2] and v[3] stay unset when padding ended the loop early, hence the tests on octets
        // before they are read.
        const uint32_t x = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                           (octets > 1 ? static_cast<uint32_t>(v[2]) << 6 : 0) |
                           (octets > 2 ? static_cast<uint32_t>(v[3]) : 0);
        r += static_cast<char>(x >> 16);
        if (octets > 1) r += static_cast<char>((x >> 8) & 0xFF);
        if (octets > 2) r += static_cast<char>(x & 0xFF);
    }
    return r;
}

uint32_t Crc32MiseAJour(uint32_t crc, const void* donnees, size_t longueur) {
    const auto* p = static_cast<const unsigned char*>(donnees);
    // On a big-endian machine this loop is skipped and the byte loop below does all the work, with
    // the same result.
    while (std::endian::native == std::endian::little && longueur >= 8) {
        uint32_t bas;
        uint32_t haut;
        std::memcpy(&bas, p, 4);
        std::memcpy(&haut, p + 4, 4);
        // Little-endian loads: the first byte is in the low bits.
        bas ^= crc;
        // The first byte still has seven bytes after it and so uses table 7, the last one table 0.
        // Only the first four bytes are mixed with crc, which is 32 bits wide.
        crc = kCrc[7][bas & 0xFF] ^ kCrc[6][(bas >> 8) & 0xFF] ^ kCrc[5][(bas >> 16) & 0xFF] ^ kCrc[4][bas >> 24] ^
              kCrc[3][haut & 0xFF] ^ kCrc[2][(haut >> 8) & 0xFF] ^ kCrc[1][(haut >> 16) & 0xFF] ^ kCrc[0][haut >> 24];
        p += 8;
        longueur -= 8;
    }
    while (longueur-- > 0) crc = (crc >> 8) ^ kCrc[0][(crc ^ *p++) & 0xFF];
    return crc;
}

int32_t Crc32Ansi(std::string_view donnees) {
    // Without this test an empty input would give the start value, -1 once signed.
    if (donnees.empty()) return 0;
    return static_cast<int32_t>(Crc32MiseAJour(0xFFFFFFFFu, donnees.data(), donnees.size()));
}

int32_t Crc32Chaine(std::string_view texteUtf8) { return Crc32Ansi(Utf8VersAnsi(texteUtf8)); }
