// Trapezoidal integrals over point arrays.
#pragma once

// Running integral: sortie[0] = 0, then one trapezoid per point (n values).
void IntegraleCumulee(int n, const double* X, const double* Y, double* sortie);

// Sum of the trapezoids between points i and j (in either order), without ordering check.
double IntegraleEntreIndex(const double* X, const double* Y, int i, int j);
