// The processing windows of the window registry, by number.
#pragma once

// Registers the derivative, integral, smoothing, interpolation, line, statistics, physiology,
// filtering, peak, spectrogram and spectral kinetics windows with the registry, and the spreadsheet
// with the work plan (once; later calls do nothing).
void EnregistreFichesTraitement();
