// A smart sensor in one slot of the simulated Q7 box: bus serial number, type, factory segment B,
// user segment C, acquisition mode, potentiometers, PWM output and a scriptable raw value.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

struct TCapteurSimule {
    bool Present = false;
    uint32_t NumeroSerie = 0;
    // Type number reported by "J" (the sensor kind).
    int Type = 0;
    std::array<uint8_t, 64> SegmentB{};
    std::array<uint8_t, 64> SegmentC{};
    int Mode = 0;
    std::array<int, 256> Potentiometres{};
    int PWM = 0;
    // Raw value (10 bits) at t seconds; ValeurFixe when no script is given.
    std::function<int(double t)> Script;
    int ValeurFixe = 0;

    int Valeur(double t) const { return Script ? Script(t) : ValeurFixe; }

    static void EcrireSingle(std::array<uint8_t, 64>& segment, int offset, float valeur) {
        if (offset >= 0 && offset + 4 <= 64) std::memcpy(segment.data() + offset, &valeur, 4);
    }
    // A sensor with coefficient set m = 0 of gain and offset in both segments, and its default mode
    // (byte 35 of segment B).
    static TCapteurSimule Fait(uint32_t numeroSerie, int type, float gain, float offset, int mode = 0) {
        TCapteurSimule c;
        c.Present = true;
        c.NumeroSerie = numeroSerie;
        c.Type = type;
        for (int m = 0; m < 4; ++m) {
            EcrireSingle(c.SegmentB, 19 + 4 * m, gain);
            EcrireSingle(c.SegmentC, 12 + 4 * m, gain);
        }
        // Segment B holds the mode at 35, then the offsets from 36; segment C its offsets from 29.
        for (int m = 0; m < 4; ++m) {
            EcrireSingle(c.SegmentB, 36 + 4 * m, offset);
            EcrireSingle(c.SegmentC, 29 + 4 * m, offset);
        }
        c.SegmentB[35] = static_cast<uint8_t>(mode);
        c.Mode = mode;
        return c;
    }
};
