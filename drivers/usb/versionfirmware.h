// The one reading of a Q7 firmware version text ("3.15", "3,15", "3.1-5"): "-" removed, "." or ","
// as the decimal mark, whatever the user's locale. Each caller keeps its own rule for a text that
// does not read.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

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
