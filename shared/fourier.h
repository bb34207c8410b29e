// Spectrum of a curve and synthesis of a signal from spectrum lines, handed out by the processing
// root.
#pragma once

#include "shared/courbes.h"

struct IFFT : IUnknown {
    PIROX_IID("{6066F83E-3B87-401D-A91C-F19300E1DF22}")
    // Spectrum of aCourbeSource into aCourbeDestination. aSelectionFFT = 1 takes the whole periods of
    // the source (the bounds then receive the source's selection); otherwise points aPointDebut ..
    // aPointFin (-1: the whole curve). Lines below aNiveauValidite % of the largest amplitude are 0.
    virtual HRESULT Execute(ICourbe2D* aCourbeSource, ICourbe2D* aCourbeDestination, int32_t atypeSpectre,
                            int32_t aFenetrePonderation, int32_t aSelectionFFT, int32_t* aPointDebut,
                            int32_t* aPointFin, int32_t aNiveauValidite, double* aDeltaSelection,
                            double* aTempsTotalSelection) noexcept = 0;
};

// Each operation fills aDestination with aNbPoints points, its abscissas 0, aTe, 2·aTe ... (left as
// they are when aTe = 0). Spectrum curves hold frequencies (Hz) as abscissas.
struct ISynthese : IUnknown {
    PIROX_IID("{CF9D1082-7E72-4A1F-BDE8-9EA3F36FB2BD}")
    virtual HRESULT NonRapideDepuisSerie(ICourbe2D* aSerieSinus, ICourbe2D* aSerieCosinus, ICourbe2D* aDestination,
                                         int32_t aNbPoints, double aTe) noexcept = 0;
    // Phases in radians; the first amplitude is the mean value.
    virtual HRESULT NonRapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase,
                                                    ICourbe2D* aDestination, int32_t aNbPoints,
                                                    double aTe) noexcept = 0;
    // Does nothing.
    virtual HRESULT RapideDepuisSerie(ICourbe2D* aSerieSinus, ICourbe2D* aSerieCosinus, ICourbe2D* aDestination,
                                      int32_t aNbPoints, double aTe) noexcept = 0;
    // Phases in degrees, one line per point of the phase curve (4 .. 16384 lines, a power of two).
    virtual HRESULT RapideDepuisAmplitudeEtPhase(ICourbe2D* aAmplitude, ICourbe2D* aPhase, ICourbe2D* aDestination,
                                                 int32_t aNbPoints, double aTe) noexcept = 0;
};
