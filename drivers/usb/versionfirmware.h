// The one reading of a Q7 firmware version text ("3.15", "3,15", "3.1-5"): "-" removed, "." or ","
// as the decimal mark, whatever the user's locale. Each caller keeps its own rule for a text that
// does not read.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

inline double LireVersionFirmware(const std::string& texte, bool& ok) {
    std::string s;
    for (char c : texte) {
        if (c == '-') continue;
        s += c == ',' ? '.' : c;
    }
    double v = 0;
    auto [fin, err] = std::from_chars(s.data(), s.data() + s.size(), v);
    ok = !s.empty() && err == std::errc() && fin == s.data() + s.size() && std::isfinite(v);
    return ok ? v : 0.0;
}

// A version in its own form: whole numbers joined by points ("3.15", "3.1.2"; "," taken as a point),
// spaces around it ignored. Nothing else reads: "1e99", "3.1.x", "3..1", "" are refused (false).
inline bool LireVersionPointee(const std::string& texte, std::vector<uint32_t>& parties) {
    parties.clear();
    size_t debut = texte.find_first_not_of(' '), fin = texte.find_last_not_of(' ');
    if (debut == std::string::npos) return false;
    uint64_t partie = 0;
    size_t chiffres = 0;
    for (size_t i = debut; i <= fin; ++i) {
        const char c = texte[i];
        if (c >= '0' && c <= '9') {
            partie = partie * 10 + static_cast<uint64_t>(c - '0');
            if (++chiffres > 9) return false;
        } else if ((c == '.' || c == ',') && chiffres > 0) {
            parties.push_back(static_cast<uint32_t>(partie));
            partie = 0;
            chiffres = 0;
        } else {
            return false;
        }
    }
    if (chiffres == 0) return false;
    parties.push_back(static_cast<uint32_t>(partie));
    return true;
}

// Part by part as numbers, a missing part counting as 0 ("3.10" above "3.9", "3.1" equal to "3.1.0"):
// negative, zero or positive.
inline int CompareVersions(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}
