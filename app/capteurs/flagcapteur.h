// The flag word of one input in the detection text of notification 8.
#pragma once

#include <cstdint>

class TFlagCapteur {
public:
    explicit TFlagCapteur(uint32_t aValue = 0) : fValue(aValue) {}

    bool GetByIndex(int n) const { return n >= 0 && n < 32 && ((fValue >> n) & 1u) != 0; }
    void SetByIndex(int n, bool v) {
        if (n < 0 || n >= 32) return;
        if (v)
            fValue |= 1u << n;
        else
            fValue &= ~(1u << n);
    }

    // The identifier on the input differs from the one of the previous detection.
    bool Changement() const { return GetByIndex(0); }
    // The input carries a user sensor.
    bool CapteurUser() const { return GetByIndex(1); }
    // The card reports a maker's sensor on the input.
    bool CapteurTavomirel() const { return GetByIndex(2); }
    bool AucunCapteur() const { return !CapteurUser() && !CapteurTavomirel(); }
    uint32_t Value() const { return fValue; }
    void SetValue(uint32_t v) { fValue = v; }

private:
    uint32_t fValue;
};
