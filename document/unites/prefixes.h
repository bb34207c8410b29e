// The SI prefix table: the prefix index (0 yocto .. 10 none .. 20 yotta) names a prefix everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct TDetailPrefixeUnite {
    std::string_view Nom;
    std::string_view Symbole;
    int32_t Facteur;
};

inline constexpr std::array<TDetailPrefixeUnite, 21> TablePrefixes = {{
    {"yocto", "y", -24}, {"zepto", "z", -21}, {"atto", "a", -18}, {"femto", "f", -15}, {"pico", "p", -12},
    {"nano", "n", -9},   {"micro", "µ", -6},  {"milli", "m", -3}, {"centi", "c", -2},  {"déci", "d", -1},
    {"---", "", 0},      {"déca", "da", 1},   {"hecto", "h", 2},  {"kilo", "k", 3},    {"méga", "M", 6},
    {"giga", "G", 9},    {"téra", "T", 12},   {"peta", "P", 15},  {"exa", "E", 18},    {"zetta", "Z", 21},
    {"yotta", "Y", 24},
}};

// The index whose factor is the power; `absent` when no entry has it (10 where a prefix must be shown,
// 65535 where a missing prefix must be told apart).
inline int32_t IndexPrefixePuissance(int32_t puissance, int32_t absent = 10) {
    for (int32_t i = 0; i < 21; ++i)
        if (TablePrefixes[static_cast<size_t>(i)].Facteur == puissance) return i;
    return absent;
}

inline bool PrefixeValide(int32_t index) { return index >= 0 && index <= 20; }
