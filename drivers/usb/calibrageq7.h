// The Q7 box's calibration record, 128 bytes, little-endian, as the box stores it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#pragma pack(push, 1)
struct TCalibrageQ7 {
    float AmpliCan[4];      // volts per raw step, inputs 0 to 3
    float OffsetCan[4];     // volts at raw 0
    float AmpliDac;         // output raw steps per volt
    float OffsetDac;        // output raw value at 0 V
    uint16_t ReglageZeroDAc;
    uint32_t ST_NS;
    uint8_t ST_OK;
    uint8_t Dummy2[17];
    char NumeroSerie[16];
    char DateCalibration[16];
    uint8_t Dummy[32];

    std::string TexteNumeroSerie() const { return std::string(NumeroSerie, sizeof NumeroSerie); }
    void DefinirNumeroSerie(const std::string& texte) { Remplir(NumeroSerie, texte); }
    void DefinirDateCalibration(const std::string& texte) { Remplir(DateCalibration, texte); }

private:
    // Unwritten memory reads 0xFF.
    static void Remplir(char (&champ)[16], const std::string& texte) {
        std::memset(champ, 0xFF, sizeof champ);
        std::memcpy(champ, texte.data(), texte.size() < sizeof champ ? texte.size() : sizeof champ);
    }
};
#pragma pack(pop)

static_assert(sizeof(TCalibrageQ7) == 128, "the box's record is 128 bytes");
