// Feature detection and extraction on point arrays (X, Y indexed 0 .. n-1), used by the curve
// operations and the formula functions.
#pragma once

// Peaks of Y (maxima with maxi, else minima) recorded once the signal has moved away from them by
// more than seuil. A NaN seuil is a quarter of the range of Y, or two fifths of the range of each
// block of 20000 values for longer signals. Writes (abscissa, value) per peak; returns their number.
int DetecteCretes(int n, const double* X, const double* Y, double seuil, bool maxi, double* sortieX,
                  double* sortieY);

// Abscissas where Y crosses niveau (linear interpolation between the two points), rising and/or
// falling; a sample lying on the level counts once. Returns the number of crossings.
// EOperation for a horizontal segment on the level.
int DetecteSeuils(int n, const double* X, const double* Y, double niveau, bool montant, bool descendant,
                  double* sortie);

// Points kept by the compression by angle (the last point never kept); returns their number.
// EOperation when Y holds no two different consecutive values.
int CompressionAngle(int n, const double* X, const double* Y, double* sortieX, double* sortieY);

// Whole periods of frequency f from the first point (one only with unePeriode), resampled evenly;
// the closing point lies on the curve between its neighbours. With f NaN the points are copied. The
// outputs hold n values; returns the number written. EOperation when no period can be extracted.
int ExtrairePeriodes(int n, const double* X, const double* Y, bool unePeriode, double f, double* sortieX,
                     double* sortieY);

// Samples of the whole periods of frequency f from the first of n equally spaced samples: the largest
// count nearest to a whole number of periods, so that they are transformed as they are. f is first
// refined on the rising crossings of Y through the middle of its range. All n samples when f is NaN
// or when not one period fits. EOperation for a frequency that is not positive.
int EchantillonsPeriodesEntieres(int n, const double* X, const double* Y, double f);

// Control polygon of the smooth Bézier curve through the n points (3n - 2 values, points at 3i).
void PolygoneBezier(int n, const double* X, const double* Y, double* sortieX, double* sortieY);

// First interval p in 0 .. n-2 containing x ([X[p], X[p+1]) rising, (X[p+1], X[p]] falling), -1 when
// none.
int IntervalleContenant(int n, const double* X, double x);

// Trapezoidal integral of the polyline from borne1 to borne2, partial intervals at both bounds
// included; a bound outside the abscissas (or NaN) stands for the first point (borne1) or the last
// (borne2).
double IntegraleEntreBornes(int n, const double* X, const double* Y, double borne1, double borne2);

// Runs of equal abscissas of sorted points collapsed into their first point; returns the count.
int FusionneAbscissesEgales(int n, double* X, double* Y);
