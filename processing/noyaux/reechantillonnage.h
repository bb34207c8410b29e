// Resampling of point arrays.
#pragma once

// Resamples points premier .. dernier (a negative index means the first or the last point) onto c
// equally spaced abscissas by linear interpolation; beyond the last point, the last segment is
// extended. When an abscissa of the range is NaN, point indices serve as abscissas.
void ReechantillonnageLineaire(int n, const double* X, const double* Y, int dernier, int premier,
                               double* sortieY, double* sortieX, int c);

// Inserts one point between each pair of points (2n - 1 points, the source at even positions);
// an abscissa equal to the previous one is first moved halfway to the next one.
void InterpolationSouple(int n, const double* X, const double* Y, double* sortieY, double* sortieX);
