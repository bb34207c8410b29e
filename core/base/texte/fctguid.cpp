/*
 * Reads and writes GUIDs as braced text and creates random ones. Reading checks the whole shape
 * before converting and lets no exception out, so the TFctGuid helpers can turn a bad text into
 * the null GUID.
 */
#include "core/base/texte/fctguid.h"

#include <random>

namespace {
// The cast keeps bytes of 0x80 and above from counting as negative, hence as blanks.
bool EstBlanc(char c) { return static_cast<unsigned char>(c) <= ' '; }
} // namespace

bool TryStringToGUID(std::string_view t, TGUID& guid) noexcept {
    while (!t.empty() && EstBlanc(t.front())) t.remove_prefix(1);
    while (!t.empty() && EstBlanc(t.back())) t.remove_suffix(1);
    if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-' ||
        t[24] != '-')
        return false;
    for (size_t i = 1; i < 37; ++i)
        if (i != 9 && i != 14 && i != 19 && i != 24 && guid_detail::HexDigit(t[i]) < 0) return false;
    // An exception leaving a noexcept function would end the program; on failure guid is not
    // assigned.
    try {
        guid = GuidLiteral(t);
    } catch (...) {
        return false;
    }
    return true;
}

std::string GUIDToString(const TGUID& g) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Filled with dashes, so ++p just steps over the four separators.
    std::string t(38, '-');
    char* p = t.data();
    auto octet = [&p](unsigned v) {
        *p++ = kHex[(v >> 4) & 0xF];
        *p++ = kHex[v & 0xF];
    };
    *p++ = '{';
    for (int s = 24; s >= 0; s -= 8) octet(g.D1 >> s);
    ++p;
    octet(static_cast<unsigned>(g.D2) >> 8);
    octet(g.D2);
    ++p;
    octet(static_cast<unsigned>(g.D3) >> 8);
    octet(g.D3);
    ++p;
    octet(g.D4[0]);
    octet(g.D4[1]);
    ++p;
    for (int i = 2; i < 8; ++i) octet(g.D4[i]);
    *p = '}';
    return t;
}

TGUID CreeGuid() {
    // One generator per thread, seeded on first use, so no lock is needed.
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    uint64_t a = gen(), b = gen();
    TGUID g;
    g.D1 = static_cast<uint32_t>(a >> 32);
    g.D2 = static_cast<uint16_t>(a >> 16);
    // The top four bits hold the version, 4; the other 12 stay random.
    g.D3 = static_cast<uint16_t>((a & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) g.D4[i] = static_cast<uint8_t>(b >> (8 * i));
    // The top two bits become binary 10, the variant mark.
    g.D4[0] = static_cast<uint8_t>((g.D4[0] & 0x3F) | 0x80);
    return g;
}

TGUID TFctGuid::StringToGuidSecurise(std::string_view aTextGuid) noexcept {
    TGUID g;
    if (aTextGuid.empty() || !TryStringToGUID(aTextGuid, g)) return GUID_NULL;
    return g;
}

bool TFctGuid::GuidIdentique(const TGUID& aGuid1, const TGUID& aGuid2) noexcept { return aGuid1 == aGuid2; }

bool TFctGuid::GuidisNull(const TGUID& aGuid) noexcept { return aGuid.IsNull(); }

// True for an unreadable text as well, since that also gives the null GUID.
bool TFctGuid::StringGuidisNull(std::string_view aGuid) noexcept {
    return GuidisNull(StringToGuidSecurise(aGuid));
}
