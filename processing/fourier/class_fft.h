// Spectrum of a document curve: the samples chosen and resampled, transformed, written as a curve.
#pragma once

#include "shared/courbes.h"

class TClass_FFT {
public:
    // See IFFT::Execute. The destination receives N = 2^k points (k >= 1), N the smallest such
    // count holding the points of the range.
    static void Execute(ICourbe2D* aCourbeSource, ICourbe2D* aCourbeDestination, int atypeSpectre,
                        int aFenetrePonderation, int aSelectionFFT, int& aPointDebut, int& aPointFin,
                        int aNiveauValidite, double& aDeltaSelection, double& aTempsTotalSelection);
};
