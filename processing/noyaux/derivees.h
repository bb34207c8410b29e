// Ordering checks and numerical derivatives over point arrays (X, Y indexed 0 .. n-1).
#pragma once

// Raises "Pas assez de points" when first >= last, then checks that X strictly increases between
// first and last; returns the first step X[first+1] - X[first].
double VerifieAbscissesCroissantes(int premier, int dernier, const double* X);

// First index k with |X[k] - x| <= 1e-13, n when none.
int IndexAbscisse(int n, const double* X, double x);

double DeriveeDeuxPoints(const double* X, const double* Y, int k, int n);
// Derivative at X[k] of the parabola through three consecutive points (Lagrange form).
double DeriveeTroisPoints(int n, const double* X, const double* Y, int k);

// Derivatives (kind 2 or 3) at m requested abscissas, each of which must be one of X.
void DeriveesAuxAbscisses(int n, const double* X, const double* Y, double* sortie, const double* abscisses,
                          int m, int type);

// Derivative at point k of the parabola through the neighbouring points; abscissas in decades when
// logarithmique. NaN when the three abscissas give no parabola or k lies outside 0 .. n-1.
double DeriveeParabole(const double* X, const double* Y, int n, bool logarithmique, int k);
