// Spectrum of a document curve: the samples chosen and resampled, transformed, written as a curve.
#pragma once

#include "shared/courbes.h"

class TClass_FFT {
public:
    // See IFFT::Execute. The destination receives one line per sample (EchantillonsSpectre): the
    // points of the range when equally spaced, else N = 2^k (k >= 1), the smallest such count
    // holding them. The automatic selection of an equally spaced curve keeps the samples of its
    // whole periods from the first point (EchantillonsPeriodesEntieres); another curve has its whole
    // periods resampled (ExtrairePeriodes).
    static void Execute(ICourbe2D* aCourbeSource, ICourbe2D* aCourbeDestination, int atypeSpectre,
                        int aFenetrePonderation, int aSelectionFFT, int& aPointDebut, int& aPointFin,
                        int aNiveauValidite, double& aDeltaSelection, double& aTempsTotalSelection);
};
