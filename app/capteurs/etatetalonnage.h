// Calibration state shared by the sensor detection, the calibration windows and the mode choices.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

// Per differential pair: the position, in "&Edition", of the calibration entry of the pH sensor on
// that pair, or -1 (valid between two detections).
inline std::array<int32_t, 4> IndexMenuEtalonnagePH{-1, -1, -1, -1};
// Per input: the sensor was switched to its calibration mode and must be switched back when its
// calibration window closes.
inline std::array<bool, 8> ModeEtalonnageVIRELMO{};
inline std::array<bool, 8> ModeEtalonnageBOLRIN{};
// The pH sensor works as a pH sensor (0), in CO2 mode adjusted by the user (1), in CO2 mode without
// adjustment (2).
inline uint8_t EtatReglageCO2 = 0;
// The configuration key Fct_Conversion_pH_CO2 is read when the configuration is loaded: see
// ConversionPhCO2 (core/program/configurations.h); tests may replace the answer.
bool ConversionPhCO2Active();
inline std::function<bool()> ConversionPhCO2Test;
