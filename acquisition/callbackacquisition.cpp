/*
 * Passes the card's acquisition events on to the TSurnevo object behind FParent, one handler per
 * event, and holds no state of its own here.
 */
#include "acquisition/callbackacquisition.h"

#include "acquisition/surnevo.h"

HRESULT TCallBackAcquisition::QueryInterface(const TGUID& iid, void** out) noexcept {
    // The result is set to null before the identifier is checked, so a refused request leaves no
    // stale pointer.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IUnknown::IID && iid != IAcquisitionEvents::IID) return E_NOINTERFACE;
    *out = static_cast<IAcquisitionEvents*>(this);
    return S_OK;
}

// These methods are noexcept, so an exception leaving one would end the program; the work
// therefore goes through SafeCall.
HRESULT TCallBackAcquisition::OnAcquisitionStart() noexcept {
    return SafeCall([&] { FParent->EvenementStart(); });
}
HRESULT TCallBackAcquisition::OnAcquisitionTermine(int32_t nbPoints) noexcept {
    return SafeCall([&] { FParent->EvenementTermine(nbPoints); });
}
HRESULT TCallBackAcquisition::OnNouveauPointAcquis(int32_t numero) noexcept {
    return SafeCall([&] { FParent->EvenementNouveauPoint(numero); });
}
HRESULT TCallBackAcquisition::OnErreurAcquisition(int32_t code) noexcept {
    return SafeCall([&] { FParent->EvenementErreur(code); });
}
HRESULT TCallBackAcquisition::OnNouveauCapteur() noexcept { return S_OK; }
HRESULT TCallBackAcquisition::OnStopUtilisateur(int32_t) noexcept { return S_OK; }
HRESULT TCallBackAcquisition::OnMarqueurAcquisition() noexcept {
    return SafeCall([&] { FParent->EvenementMarqueur(); });
}
HRESULT TCallBackAcquisition::OnBoucleAcquisition(int32_t tour) noexcept {
    return SafeCall([&] { FParent->EvenementBoucle(tour); });
}
