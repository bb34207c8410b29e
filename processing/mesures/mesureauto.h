// Automatic measurements of a document curve (extremes, means, period, frequency, RMS value), and
// the period detector applied to a curve's points.
#pragma once

#include "shared/courbes.h"

// TDetectionPeriode on the points of a curve (its ordinates, and its abscissas where periods are
// measured in abscissa units).
double E_PeriodeCourbe(ICourbe2D* aC2D, int& aN1, int& aN2, bool& aSensCroissant);
double E_FrequenceCourbe(ICourbe2D* aC2D, int& aN1, int& aN2, bool& aSensCroissant, double aNiveauForce,
                         bool aIncrementeXAuto);
bool E_IsolerPeriodesCourbe(ICourbe2D* aCourbe2D, int aN1, int aN2, int& aNPer, double& aNiveau, int& aNI,
                            int& aNF, bool& aSensCroissant);

class TTMesureAuto {
public:
    // RMS value over the whole periods found (NaN when none); the selection is left on them.
    static double EffFct(ICourbe2D* aCourbe2D);
    // Manual: the selection taken as one period. Automatic: the selection is left on the periods.
    static double FreqFct(ICourbe2D* aCourbe2D, bool aSelectionManuelle);
    static double MaxFct(ICourbe2D* aCourbe2D);
    static double MinFct(ICourbe2D* aCourbe2D);
    // Mean over the whole periods, or over all points when none is found.
    static double MoyFct(ICourbe2D* aCourbe2D, bool aIncrementeXAuto);
    static double PeriodeFct(ICourbe2D* aCourbe2D);
    static double MoyTotalite(ICourbe2D* aCourbe2D);
    static void CalculTout(ICourbe2D* aCourbe2D, double& aMin, double& aMax, double& aMoy, double& aPeriode,
                           double& aFrequence, double& aValeurEff, double& aMoySelection,
                           bool aSelectionManuelle);
};
