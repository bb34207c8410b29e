// Rebuilding a sampled signal from its spectrum lines.
#pragma once

#include "shared/fourier.h"

// Abscissas of a synthesised signal: 0, te, 2·te ... each the previous plus te (nothing when te = 0).
void AbscissesSynthese(int nbPoints, double te, double* X);

// Y[k] = A[0] + sum over j >= 1 of A[j]·sin(2π·f[j]·t[k] + phi[j]), phases in radians. Lines without a
// phase (beyond nbPhases) are left out.
void SyntheseAmplitudePhase(int nbLignes, const double* f, const double* A, int nbPhases, const double* phi,
                            int nbPoints, const double* t, double* Y);

// Y[k] = sum over j of S[j]·sin(2π·f[j]·t[k]) + C[j]·cos(2π·f[j]·t[k]). Lines without a cosine
// (beyond nbCosinus) are left out.
void SyntheseSerie(int nbLignes, const double* f, const double* S, int nbCosinus, const double* C,
                   int nbPoints, const double* t, double* Y);

// In-place radix-2 transform of n = 2^m complex values (2 <= m <= 14), scaled by 1/√n. The direct one
// uses exp(-2πi·jk/n), the inverse exp(+2πi·jk/n). False, with nothing changed, for a refused size.
bool TransformeeRadix2(int n, double* reel, double* imaginaire, bool inverse);

// Y[k] = sum over j < nbLignes of A[j]·sin(phi[j]·π/180 - 2π·jk/nbLignes), for k = 0 .. nbPoints-1, by
// the inverse radix-2 transform (phases in degrees; the signal repeats every nbLignes points).
// nbLignes must be a power of two from 4 to 16384. A[j] is 0 beyond nbAmplitudes.
void SyntheseRapideAmplitudePhase(int nbLignes, int nbAmplitudes, const double* A, const double* phi,
                                  int nbPoints, double* Y);

// The synthesis forms on document curves (spectrum curves in, signal curve out).
class TClass_Synthese {
public:
    static void NonRapideDepuisSerie(ICourbe2D* aSerieSinus, ICourbe2D* aSerieCosinus, ICourbe2D* aDestination,
                                     int aNbPoints, double aTe);
    static void NonRapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase, ICourbe2D* aDestination,
                                                int aNbPoints, double aTe);
    // A destination longer than the number of lines continues the periodic signal; a refused
    // number of lines raises a clear message and leaves the destination as it was.
    static void RapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase, ICourbe2D* aDestination,
                                             int aNbPoints, double aTe);
};

class TSynthese : public TExceptionCOM, public ISynthese {
public:
    PIROX_COM_OBJECT(ISynthese)
    HRESULT NonRapideDepuisSerie(ICourbe2D* aSerieSinus, ICourbe2D* aSerieCosinus, ICourbe2D* aDestination,
                                 int32_t aNbPoints, double aTe) noexcept override;
    HRESULT NonRapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase, ICourbe2D* aDestination,
                                            int32_t aNbPoints, double aTe) noexcept override;
    HRESULT RapideDepuisSerie(ICourbe2D* aSerieSinus, ICourbe2D* aSerieCosinus, ICourbe2D* aDestination,
                              int32_t aNbPoints, double aTe) noexcept override;
    HRESULT RapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase, ICourbe2D* aDestination,
                                         int32_t aNbPoints, double aTe) noexcept override;
};
