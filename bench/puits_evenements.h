// A listener of a card's acquisition events that only counts them, for the run benchmarks.
#pragma once

#include "shared/carte.h"
#include "shared/unknown.h"

// Receives acquisition events and reduces them to one running total: each handler drops its
// argument and goes through Compte, which returns S_OK, so the sender never sees a failure from
// it. The total starts at zero, mixes the event kinds, and is a plain int without locking.
class TPuitsEvenements : public TExceptionCOM, public IAcquisitionEvents {
public:
    PIROX_COM_OBJECT(IAcquisitionEvents)
    int evenements = 0;
    HRESULT OnAcquisitionStart() noexcept override { return Compte(); }
    HRESULT OnAcquisitionTermine(int32_t) noexcept override { return Compte(); }
    HRESULT OnNouveauPointAcquis(int32_t) noexcept override { return Compte(); }
    HRESULT OnErreurAcquisition(int32_t) noexcept override { return Compte(); }
    HRESULT OnNouveauCapteur() noexcept override { return Compte(); }
    HRESULT OnStopUtilisateur(int32_t) noexcept override { return Compte(); }
    HRESULT OnMarqueurAcquisition() noexcept override { return Compte(); }
    HRESULT OnBoucleAcquisition(int32_t) noexcept override { return Compte(); }

private:
    HRESULT Compte() {
        ++evenements;
        return S_OK;
    }
};
