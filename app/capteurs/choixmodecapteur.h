// The operating-mode choices of the smart sensors that have several modes, asked by the sensor
// detection and the calibration entries. The mode windows register themselves here; without them no
// question is asked and every sensor keeps its mode.
#pragma once

#include <cstdint>
#include <functional>

enum class TChoixMode { GRUMAX, KRZ, ECG, NOSK05_5, KIVO, DUMI, VIRELMO, Bolrin, Frov, MOLK, Pavri };

struct TChoixModeCapteur {
    // The choice of one family for an input (marque: the automatic-calibration mark, for the VIRELMO
    // and BOLRIN sensors; True from a calibration entry). True when the sensor left during the choice
    // or its mode changed, so that a new detection follows.
    static inline std::function<bool(TChoixMode, int32_t entree, bool marque)> Choix;
    // The pH sensor's question pH or CO2: 1 when CO2 is chosen.
    static inline std::function<int32_t(int32_t entree)> ChoixPhCO2;
    // The CO2 adjustment question: true when the user wants to adjust.
    static inline std::function<bool(int32_t)> ReglageCO2;
};

// The choice of that family, false when no mode window is registered.
bool ChoixModeCapteur(TChoixMode choix, int32_t entree, bool marque = false);
// The family whose mode a sensor of that hardware identifier asks for, in the detection's order of
// tests; false for a sensor with one mode.
bool FamilleModeCapteur(int32_t idMateriel, TChoixMode& famille);
