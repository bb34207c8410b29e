// Period detection of the drivers' highest-frequency search, and the curve measures built on it.
#pragma once

#include <cstdint>

// Looks for whole periods in valeurs[premier..dernier]. With *nbPeriodes = 0 it computes the mean of
// the range (finite values only) into *moyenne and counts every period; otherwise it uses the given
// mean and stops after *nbPeriodes periods. The hysteresis is the larger of hysteresisMin and 1 % of
// (maximum - minimum); the level sits that far below the mean when the first sample is below the
// mean, above it otherwise. Crossings of the level in the direction of the first one, each more than
// 2 samples after the previous counted one, delimit the periods. True with the first and last
// crossing indexes and the number of periods between them when at least one was counted; else false
// with both indexes -1.
bool RechercheZonePeriodes(const double* valeurs, int32_t premier, int32_t dernier, double hysteresisMin,
                           int32_t* indexFin, int32_t* indexDebut, double* moyenne, int32_t* nbPeriodes);

// Minimum, maximum (finite values only; NaN when none) and frequency of the points (x, y) of a curve:
// periods / (time of the last crossing - time of the first), each crossing's time interpolated between
// its two samples, with the minimum hysteresis 0.015; 0 when no period is found.
struct TMesuresCourbe {
    double Minimum;
    double Maximum;
    double Frequence;
};
TMesuresCourbe MesuresCourbe(const double* x, const double* y, int32_t n);
