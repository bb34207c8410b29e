// The processing windows of the window registry, by number.
#pragma once

// Registers the derivative, integral, smoothing, interpolation, line, statistics, physiology,
// filtering and peak windows with the registry, and the spreadsheet with the work plan (once;
// later calls do nothing).
void EnregistreFichesTraitement();
