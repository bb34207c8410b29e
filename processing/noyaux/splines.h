// Natural cubic splines through n points, evaluated at m requested abscissas.
#pragma once

// Tridiagonal form with per-interval coefficients; abscissas outside use the end intervals.
void SplineNaturelleB(int n, const double* X, const double* Y, const double* abscisses, double* sortie,
                      int m);

// Second-derivative form, evaluated after a bisection search.
void SplineNaturelleN(int n, const double* X, const double* Y, const double* abscisses, double* sortie,
                      int m);
