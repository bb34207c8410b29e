// Physiology processing: heart and respiratory rates, cycle volumes, O2 and VO2 quantities, crests.
// Results are event curves (one point per beat group or respiratory cycle, times in seconds).
#pragma once

#include "shared/courbes.h"

// Turns recorded curves into physiological event curves and summary numbers. The processing root
// creates the object through CoTraitementSpecifique, and the caller owns it. Curves are filled
// through the destination argument and numbers through pointers, while the returned status goes to
// OleCheck before either is used.
struct ITraitementSpecifique : IUnknown {
    PIROX_IID("{6C88EC60-64AC-438E-98A9-68B6BE109773}")
    virtual HRESULT FrequenceCardiaque(ICourbe2D* source, ICourbe2D* destination, double* moyenne,
                                       int32_t battementsParMesure) noexcept = 0;
    virtual HRESULT FrequenceRespiratoire(ICourbe2D* source, ICourbe2D* destination, double* moyenne,
                                          int32_t cyclesParMesure) noexcept = 0;
    // The upper threshold comes before the lower one, here and in the O2 and VO2 methods.
    virtual HRESULT VolumeAirCumule(ICourbe2D* source, ICourbe2D* destination, double seuilMaxi, double seuilMini,
                                    WordBool cumuler) noexcept = 0;
    virtual HRESULT DetectionCreteMaxi(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept = 0;
    virtual HRESULT DetectionCreteMini(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept = 0;
    // Needs two recordings, the O2 curve first and the volume curve second; their common type
    // hides an exchange.
    virtual HRESULT O2Cumule(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double seuilMaxi,
                             double seuilMini, WordBool cumuler) noexcept = 0;
    virtual HRESULT VO2Cumule(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double seuilMaxi,
                              double seuilMini, WordBool cumuler) noexcept = 0;
    virtual HRESULT ConsommationMoyenneO2(ICourbe2D* courbe, double* out) noexcept = 0;
    virtual HRESULT VO2Max(ICourbe2D* consommation, int32_t age, double* out) noexcept = 0;
    // Gives both a curve and its mean; the mean pointer comes last here, but before the cycle
    // count in FrequenceRespiratoire.
    virtual HRESULT IntensiteRespiratoire(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double masse,
                                          int32_t cyclesParValeur, double* moyenne) noexcept = 0;
};
