// Proposes the next added volume of a titration recorded step by step: large steps where the measured
// curve is flat, small ones where it rises steeply, between a minimum and a maximum step. Steps are
// counted in thousandths of the curve's abscissa unit (millilitres for an abscissa in litres).
#pragma once

#include "shared/courbes.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

#include <cstdint>

struct TParametrePasSuivant {
    double PasMin = 0;
    double PasMax = 0;
    double PauseHautDebit = 0;
    double PauseBasDebit = 0;
    double Sensibilite = 0;
    double Plage = 0;
    double AmpliPause = 0;
    double OffsetPause = 0;
    double DerPalier = 0;
};

class TAssistantTitrage {
public:
    TAssistantTitrage() = default;

    // aNbpoint: index of the first point to come (the last point recorded is aNbpoint - 1).
    void InitAcquisitionPasAPas(int32_t aNbpoint, double aDebitMin);
    // A typed volume must follow the last one strictly.
    bool ValidePointSuivantPasAPas(double aValeurAbscisse) const;
    // Moves to the next point and returns the step to add, in the abscissa's unit.
    double PointSuivantPasAPas(double aValeurAbscisse);

    // The sensitivity setting 0..100 as a factor: 0 gives 0.1, 50 gives 1, 100 gives 25.
    static double FacteurSensibilite(double aReglage);

    const TParametrePasSuivant& ParametrePasSuivant() const { return fParametrePasSuivant; }
    int32_t NumeroPointPasApas() const { return fNumeroPointPasApas; }
    double DebitMin() const { return fDebitMin; }

    // Set by the owner before the initialisation.
    ComPtr<ICourbe2D> CourbeTitrage;
    // The processing library's curve operations (derivative at a point).
    ComPtr<ITraitementCourbe2D> TraitementCourbe;

private:
    double PasPourPoint(int32_t n) const;
    double Derivee(int32_t index) const;

    int32_t fNumeroPointPasApas = -1;
    double fDebitMin = 0;
    TParametrePasSuivant fParametrePasSuivant;
};
