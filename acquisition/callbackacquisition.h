// Sink of the card's acquisition events: forwards each to the acquisition root. It counts no
// references; the root owns it and detaches it from the card before freeing it.
#pragma once

#include "shared/carte.h"

class TSurnevo;

class TCallBackAcquisition : public IAcquisitionEvents {
public:
    explicit TCallBackAcquisition(TSurnevo* parent) : FParent(parent) {}
    virtual ~TCallBackAcquisition() = default;

    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override;
    uint32_t AddRef() noexcept override { return 0; }
    uint32_t Release() noexcept override { return 0; }

    HRESULT OnAcquisitionStart() noexcept override;
    HRESULT OnAcquisitionTermine(int32_t nbPoints) noexcept override;
    HRESULT OnNouveauPointAcquis(int32_t numero) noexcept override;
    HRESULT OnErreurAcquisition(int32_t code) noexcept override;
    HRESULT OnNouveauCapteur() noexcept override;
    HRESULT OnStopUtilisateur(int32_t valeur) noexcept override;
    HRESULT OnMarqueurAcquisition() noexcept override;
    HRESULT OnBoucleAcquisition(int32_t tour) noexcept override;

private:
    TSurnevo* FParent;
};
