// Isolating whole periods of a sampled signal by level crossings with hysteresis, and the
// measurements built on them (extremes, means and RMS values over valid values).
#pragma once

class TDetectionPeriode {
public:
    // Result of the last isolation.
    double Niveau = 0;
    int NPer = 0;
    int NI = 0; // first crossing, -1 when no whole period
    int NF = 0; // last crossing, -1 when no whole period

    // Isolates periods of Y between the indices N1 and N2 (inclusive; n ordinates). The level is the
    // mean of the valid values, or aNiveauForce when it is not NaN. The hysteresis is 1 % of the swing
    // (maximum - minimum), so that an offset does not hide a small signal. aSensCroissant receives the
    // direction of the crossings used. True when at least one whole period was found.
    bool IsolerPeriodes(int n, const double* Y, int N1, int N2, bool& aSensCroissant, double aNiveauForce);

    // Mean period between aN1 and aN2: in points with aIncrementeXAuto, else in abscissa units. On
    // return aN1 and aN2 hold the first and last crossings (0 and n - 1, with a period 0, when no
    // whole period was found).
    double Periode(int n, const double* X, const double* Y, int& aN1, int& aN2, bool& aSensCroissant,
                   double aNiveauForce, bool aIncrementeXAuto);

    // Periode with the automatic level.
    static double E_Periode(int n, const double* X, const double* Y, int& aN1, int& aN2,
                            bool& aSensCroissant);
    // 1 / Periode; NaN when the period is NaN or not positive.
    static double E_Frequence(int n, const double* X, const double* Y, int& aN1, int& aN2,
                              bool& aSensCroissant, double aNiveauForce, bool aIncrementeXAuto);
    // IsolerPeriodes with the automatic level, returning the fields.
    static bool E_IsolerPeriodes(int n, const double* Y, int aN1, int aN2, int& aNPer, double& aNiveau,
                                 int& aNI, int& aNF, bool& aSensCroissant);
};

// Largest ordinate (NaN and -inf never win); NaN when there is none.
double MaximumValeurs(int n, const double* Y);
// Smallest ordinate (NaN and +inf never win); NaN when there is none.
double MinimumValeurs(int n, const double* Y);
// Mean and RMS value of the valid (finite) ordinates between debut and fin inclusive; both NaN when
// the range holds none. False then.
bool MoyenneEtEfficace(const double* Y, int debut, int fin, double& moyenne, double& efficace);

// RMS value over the whole periods isolated in all n points (automatic level), NaN when there is
// none; aNI and aNF receive the detector's first and last crossings, which become the selection.
double EfficaceSurPeriodes(int n, const double* Y, int& aNI, int& aNF);
// Mean over the whole periods (automatic level), or over all points when no whole period is found.
double MoyenneSurPeriodes(int n, const double* X, const double* Y, bool aIncrementeXAuto);
