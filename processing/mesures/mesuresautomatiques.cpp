/*
 * Exposes the curve measurements as a COM object: a factory is registered when the module loads,
 * and each method forwards to its TTMesureAuto counterpart. The methods are noexcept, so an
 * exception leaving one would terminate the process; that is why each body runs inside SafeCall.
 */
#include "processing/mesures/mesuresautomatiques.h"

#include "processing/mesures/mesureauto.h"
#include "processing/racine/etattraitement.h"

namespace {
// The constant exists for its initialiser, which performs the registration. Detach passes the
// reference to the receiver of out instead of releasing it when p goes out of scope.
[[maybe_unused]] const bool kEnregistre = EnregistreFabrique(TFabrique::MesuresAutomatiques, [](void** out) {
    ComPtr<IMesuresAutomatiques> p = TExceptionCOM::Create<TMesuresAutomatiques>();
    *out = p.Detach();
});
} // namespace

HRESULT TMesuresAutomatiques::EffFct(ICourbe2D* courbe, double* out) noexcept {
    return SafeCall([&] { *out = TTMesureAuto::EffFct(courbe); });
}
HRESULT TMesuresAutomatiques::FreqFct(ICourbe2D* courbe, double* out) noexcept {
    // false selects automatic detection, so this call also moves the curve's selection.
    return SafeCall([&] { *out = TTMesureAuto::FreqFct(courbe, false); });
}
HRESULT TMesuresAutomatiques::MaxFct(ICourbe2D* courbe, double* out) noexcept {
    return SafeCall([&] { *out = TTMesureAuto::MaxFct(courbe); });
}
HRESULT TMesuresAutomatiques::MinFct(ICourbe2D* courbe, double* out) noexcept {
    return SafeCall([&] { *out = TTMesureAuto::MinFct(courbe); });
}
HRESULT TMesuresAutomatiques::MoyFct(ICourbe2D* courbe, double* out) noexcept {
    return SafeCall([&] { *out = TTMesureAuto::MoyFct(courbe, false); });
}
HRESULT TMesuresAutomatiques::PeriodeFct(ICourbe2D* courbe, double* out) noexcept {
    return SafeCall([&] { *out = TTMesureAuto::PeriodeFct(courbe); });
}
HRESULT TMesuresAutomatiques::MoyTotalite(ICourbe2D* courbe, double* out) noexcept {
    return SafeCall([&] { *out = TTMesureAuto::MoyTotalite(courbe); });
}
HRESULT TMesuresAutomatiques::CalculTout(ICourbe2D* courbe, double* aMin, double* aMax, double* aMoy,
                                         double* aPeriode, double* aFrequence, double* aValeurEff,
                                         double* aMoySelection, WordBool aSelectionManuelle) noexcept {
    return SafeCall([&] {
        // The output pointers are dereferenced unconditionally, so none may be null. Any non-zero
        // WordBool counts as true, including the -1 used by COM.
        TTMesureAuto::CalculTout(courbe, *aMin, *aMax, *aMoy, *aPeriode, *aFrequence, *aValeurEff,
                                 *aMoySelection, aSelectionManuelle != 0);
    });
}
