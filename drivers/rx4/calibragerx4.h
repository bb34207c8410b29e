// The RX4 box's calibration record, as it lies in the box's EEPROM at 0x1E00 (379 bytes, packed,
// little-endian Singles and Doubles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct TCalibrageRX4 {
    uint8_t Reserved;
    uint8_t NumeroSerie[13];  // length byte, then up to 12 characters
    float Ampli_EA[4][4];     // [converter][gain slot], volts per raw step
    float Offset_EA[8][4];    // [input][gain slot], volts
    float Offset_EADiff[4][4];  // [pair][gain slot], volts
    uint8_t dummy[64];
    float Ampli_SA[2];   // raw steps per volt
    float Offset_SA[2];  // raw steps
    double DateEtalonnage;  // days since 30 December 1899
    double DateCablage;
    uint8_t NumeroSerieCablage[13];
};
#pragma pack(pop)
static_assert(sizeof(TCalibrageRX4) == 379, "the box's record is 379 bytes");
static_assert(offsetof(TCalibrageRX4, Ampli_SA) == 334, "layout of the box's record");
static_assert(offsetof(TCalibrageRX4, NumeroSerieCablage) == 366, "layout of the box's record");

inline constexpr std::size_t TAILLE_CALIBRAGE_RX4 = sizeof(TCalibrageRX4);

// Full scales of the four gain slots (±10 V, ±5 V, ±1 V, ±0.2 V ranges).
inline constexpr double PLEINE_ECHELLE_RX4[4] = {10.24, 5.12, 1.024, 0.2048};

// The serial number as text (at most 12 characters, whatever the length byte says).
inline std::string NumeroSerieRX4(const TCalibrageRX4& c) {
    const std::size_t n = c.NumeroSerie[0] > 12 ? 12 : c.NumeroSerie[0];
    return std::string(reinterpret_cast<const char*>(c.NumeroSerie + 1), n);
}

inline void DefinirNumeroSerieRX4(TCalibrageRX4& c, const std::string& texte) {
    const std::size_t n = texte.size() > 12 ? 12 : texte.size();
    c.NumeroSerie[0] = static_cast<uint8_t>(n);
    for (std::size_t i = 0; i < 12; ++i) c.NumeroSerie[1 + i] = i < n ? static_cast<uint8_t>(texte[i]) : 0;
}

// Replaces the converters' fields by the theoretical calibration: raw 0 is -F and 4095 is +F on the
// inputs, raw 0 is -10 V and 4095 is +10 V on the outputs; the serial number is emptied, the dates
// and the wiring serial number are kept.
inline void CalibrageTheoriqueRX4(TCalibrageRX4& c) {
    DefinirNumeroSerieRX4(c, std::string());
    for (int g = 0; g < 4; ++g) {
        const double f = PLEINE_ECHELLE_RX4[g];
        for (int k = 0; k < 4; ++k) c.Ampli_EA[k][g] = static_cast<float>(2 * f / 4095);
        for (int i = 0; i < 8; ++i) c.Offset_EA[i][g] = static_cast<float>(-f);
        for (int p = 0; p < 4; ++p) c.Offset_EADiff[p][g] = static_cast<float>(-f);
    }
    for (int s = 0; s < 2; ++s) {
        c.Ampli_SA[s] = static_cast<float>(4095.0 / 20);
        c.Offset_SA[s] = 2047.5f;
    }
}
