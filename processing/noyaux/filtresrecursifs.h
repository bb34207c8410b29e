// First- and second-order recursive filters of an equally spaced signal. A normalised frequency is
// the frequency times the sampling interval; it must be positive and finite.
#pragma once

void PasseBasOrdre1(int n, const double* entree, double* sortie, double frequence);
// Backward-difference form of the second-order Butterworth low-pass.
void PasseBasOrdre2(int n, const double* entree, double* sortie, double frequence);
void PasseHautOrdre1(int n, const double* entree, double* sortie, double frequence);
// Centre pulsation at the arithmetic mean of the two frequencies.
void PasseBandeOrdre2(int n, const double* entree, double* sortie, double frequenceBasse,
                      double frequenceHaute);
