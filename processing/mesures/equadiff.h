// Differential equations of order 0, 1 and 2 solved on arrays (fourth-order Runge-Kutta).
//
// Second members E(t), with amplitude A, frequency (or offset) F and phase φ: kind 0 gives A, 1 gives
// A·t + F, 2 gives A·sin(2π·F·t + φ), 3 gives A·cos(2π·F·t + φ), any other 0.
//
// X, DX (the abscissas of the solution and of the derivative) and D (the derivative) may be null;
// each array that is given receives N values. Order 1 and 2 raise their errors as warnings, the
// points already written being kept; a value reaching 1.7e308 in magnitude stops with "Dépassement
// des capacités de calcul".
#pragma once

double SecondMembre(int type, double t, double amplitude, double frequence, double phase);

// y = E(t)/k with k = k1 when selecteur != 0, else k0 (0 when k = 0), at N equally spaced abscissas
// from debut to fin; D receives the three-point derivative of the solution.
void ResoudreEquaDiffOrdre0(int selecteur, int typeSecondMembre, double debut, double fin, int N, double k0,
                            double k1, double amplitude, double frequence, double phase, double* X, double* Y,
                            double* DX, double* D);

// a·y' + b·y = E(t) from y(debut) = y0 (y' = 0 when a = 0); D receives the three-point derivative of
// the solution once it is complete.
void ResoudreEquaDiffOrdre1(int typeSecondMembre, double debut, double fin, int N, double y0, double a,
                            double b, double amplitude, double frequence, double phase, double* X, double* Y,
                            double* DX, double* D);

// Kind 1: a·y'' + b·y' + c·y = E(t); kind 2: a·y'' + b(1 - µy²)·y' + c·y = E(t); kind 3: the damping
// b(1 + µ) when |y| >= |seuil|, else b(1 - µ); other kinds y'' = 0 (and y'' = 0 when a = 0). D
// receives y'.
void ResoudreEquaDiffOrdre2(int typeEquation, int typeSecondMembre, double debut, double fin, int N,
                            double y0, double yp0, double seuil, double a, double b, double c, double mu,
                            double amplitude, double frequence, double phase, double* X, double* Y,
                            double* DX, double* D);

// Runge-Kutta sub-steps per output interval for N points: 500 div N + 1, at most 10.
int SousPasEquaDiff(int N);
