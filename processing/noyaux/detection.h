// Thresholds, signs, window normalisation and event rates of a sampled signal.
#pragma once

// Value above the threshold, 0 below, half the value when equal; NaN stays NaN.
void GardeAuDessusSeuil(const double* entree, double* sortie, int n, double seuil);
// 1 above, 0 below, 0.5 when equal; NaN stays NaN.
void BinaireSeuil(const double* entree, double* sortie, int n, double seuil);
// -1, 0 or +1; NaN stays NaN.
void SigneValeurs(const double* entree, double* sortie, int n);

// Scales each window of longueur values by 1/(max - min) of its block (the last block being the last
// longueur values); with monotone, the output never moves against the input's direction.
void NormalisationParFenetre(const double* entree, double* sortie, int n, bool monotone, int longueur);

// Rates per minute of groups of groupe pulses (signal above 0.5); the group shrinks until two rates
// come out. sortieTemps and frequences receive one value per rate (at most n), premierTemps the time
// of the first pulse. Returns the number of rates.
int FrequenceParImpulsions(const double* temps, const double* signal, double* sortieTemps,
                           double& premierTemps, int groupe, int n, double* frequences);

// The same with the transitions of a two-level signal away from its initial level as events.
int FrequenceParTransitions(const double* temps, const double* signal, double* sortieTemps,
                            double& premierTemps, int groupe, int n, double* frequences);
