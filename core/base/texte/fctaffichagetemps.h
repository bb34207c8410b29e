// A duration in seconds as text with time units (cursor read-outs of graphs).
#pragma once

#include <cstdint>
#include <string>

struct TFctAffichageTemps {
    // Value in seconds, aPrecision decimals, aNbChiffreSignificatif significant digits (used when the
    // intelligent engineering form is off).
    static std::string TempsEnCompletEx(long double Value, int32_t aPrecision, int32_t aNbChiffreSignificatif,
                                        bool aNotationIngenieurIntelligente);
    static std::string TempsEnComplet(long double Value) { return TempsEnCompletEx(Value, 3, 4, true); }
};
