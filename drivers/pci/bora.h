// Identification of the sensors on the card's four connectors: an address written on one half of
// port C, the answer read on the other, eight addresses giving one code per connector.
#pragma once

#include <array>
#include <cstdint>

class TMoteurKaltoPCI;

// One identifier per input: code + 256 on inputs 0 to 3, + 256 again on their partners 4 to 7; 0 with
// no sensor. 265 (code 9) is the drop counter.
using TypeTableauIDFCapteur = std::array<int32_t, 8>;
inline constexpr int32_t PCI_ID_COMPTE_GOUTTES = 265;

class TBora {
public:
    // Sets up the identification ports when the card is present (asking the engine opens it).
    explicit TBora(TMoteurKaltoPCI* aParent);
    void lireLesValeurIDF(TypeTableauIDFCapteur& out);

    TMoteurKaltoPCI* FParent;
    uint8_t NPortLecture = 3;
    uint8_t NPortEcriture = 2;
};
