// Automatic measurements of a curve, handed out by the processing root.
#pragma once

#include "shared/traitementcourbes.h"

// Holds no fields, so one instance can serve any number of curves. Results come back through the
// pointers and the HRESULT reports failure; a failing single-value method leaves out unwritten.
class TMesuresAutomatiques : public TExceptionCOM, public IMesuresAutomatiques {
public:
    PIROX_COM_OBJECT(IMesuresAutomatiques)

    HRESULT EffFct(ICourbe2D* courbe, double* out) noexcept override;
    HRESULT FreqFct(ICourbe2D* courbe, double* out) noexcept override;
    HRESULT MaxFct(ICourbe2D* courbe, double* out) noexcept override;
    HRESULT MinFct(ICourbe2D* courbe, double* out) noexcept override;
    HRESULT MoyFct(ICourbe2D* courbe, double* out) noexcept override;
    HRESULT PeriodeFct(ICourbe2D* courbe, double* out) noexcept override;
    HRESULT MoyTotalite(ICourbe2D* courbe, double* out) noexcept override;
    // The only method with a manual mode. A failure midway can leave some of the outputs already
    // written.
    HRESULT CalculTout(ICourbe2D* courbe, double* aMin, double* aMax, double* aMoy, double* aPeriode,
                       double* aFrequence, double* aValeurEff, double* aMoySelection,
                       WordBool aSelectionManuelle) noexcept override;
};
