// Physiology processing handed out by the processing root: heart and respiratory rates, volumes per
// respiratory cycle, O2 and VO2 quantities, crests. Results are event curves with times in seconds.
#pragma once

#include "shared/traitementspecifique.h"

// Stateless as declared: methods work from their arguments and return results through destination
// or an output pointer, with failures reported as HRESULT.
class TTraitementSpecifique : public TExceptionCOM, public ITraitementSpecifique {
public:
    PIROX_COM_OBJECT(ITraitementSpecifique)
    HRESULT FrequenceCardiaque(ICourbe2D* source, ICourbe2D* destination, double* moyenne,
                               int32_t battementsParMesure) noexcept override;
    // moyenne receives the mean of the rates written to destination, or 0 if none was found.
    HRESULT FrequenceRespiratoire(ICourbe2D* source, ICourbe2D* destination, double* moyenne,
                                  int32_t cyclesParMesure) noexcept override;
    // A threshold of 0 or NaN is replaced by a quarter of the signal's range, for maxima and
    // minima separately.
    HRESULT VolumeAirCumule(ICourbe2D* source, ICourbe2D* destination, double seuilMaxi, double seuilMini,
                            WordBool cumuler) noexcept override;
    HRESULT DetectionCreteMaxi(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept override;
    HRESULT DetectionCreteMini(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept override;
    HRESULT O2Cumule(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double seuilMaxi, double seuilMini,
                     WordBool cumuler) noexcept override;
    // The unit of the o2 curve decides which VO2 unit the destination gets.
    HRESULT VO2Cumule(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double seuilMaxi, double seuilMini,
                      WordBool cumuler) noexcept override;
    // Expects a cumulated curve, since only its origin and last point count.
    HRESULT ConsommationMoyenneO2(ICourbe2D* courbe, double* out) noexcept override;
    HRESULT VO2Max(ICourbe2D* consommation, int32_t age, double* out) noexcept override;
    // Crest thresholds are fixed at 0.1 here, unlike in the methods above. masse divides the
    // result, so it must not be 0.
    HRESULT IntensiteRespiratoire(ICourbe2D* o2, ICourbe2D* volume, ICourbe2D* destination, double masse,
                                  int32_t cyclesParValeur, double* moyenne) noexcept override;
};

// Unit identifiers of the results.
inline constexpr const char* kUniteCyclesParMinute = "{780C681C-08DF-44F3-A201-C3937B5E9854}";
inline constexpr const char* kUniteBattementsParMinute = "{763A49BB-D0B6-4076-89F5-64E4C3C35EFD}";
// Compared with the unit of the O2 curve, not written to a result.
inline constexpr const char* kUniteO2Pourcent = "{B7FAD182-61A9-4BA3-9A96-E1E635214A0E}";
inline constexpr const char* kUniteVO2DepuisPourcent = "{901934CE-3A00-40B8-8046-E558478AD36B}";
// Used for VO2 when the O2 curve is not in percent.
inline constexpr const char* kUniteVO2 = "{CD467925-0F2C-4E8E-8DA1-41236D6D1DCA}";
inline constexpr const char* kUniteO2ParMasse = "{416AB04E-A6B7-49B0-A941-3A70530D4106}";
