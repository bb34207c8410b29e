#include "document/base/outils.h"

#include "shared/runtime.h"
#include "shared/safearray.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace melvane {

TGUID StringToGuidStrict(std::string_view texte) {
    TGUID g;
    if (!TryStringToGUID(texte, g))
        throw std::runtime_error("'" + std::string(texte) + "' n'est pas une valeur GUID correcte");
    return g;
}

std::string FloatToStrExact(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    std::string out;
    out.reserve(s.size());
    const char sep = PiroxSeparateurDecimal();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.') {
            out.push_back(sep);
        } else if (c == 'e') {
            out.push_back('E');
            size_t j = i + 1;
            if (j < s.size() && s[j] == '+') ++j;
            if (j < s.size() && s[j] == '-') out.push_back(s[j++]);
            while (j + 1 < s.size() && s[j] == '0') ++j;
            out.append(s, j, std::string::npos);
            break;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return std::string(s.substr(a, b - a));
}

std::string MajusculesAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool EgalSansCasse(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

uint32_t Crc32Jam(const void* donnees, size_t taille, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[i] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const uint8_t*>(donnees);
    for (size_t i = 0; i < taille; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::string RemplaceTout(std::string s, std::string_view de, std::string_view par) {
    if (de.empty()) return s;
    std::string r;
    size_t pos = 0;
    for (;;) {
        size_t q = s.find(de, pos);
        if (q == std::string::npos) break;
        r.append(s, pos, q - pos);
        r.append(par);
        pos = q + de.size();
    }
    if (pos == 0) return s;
    r.append(s, pos, std::string::npos);
    return r;
}

} // namespace melvane
