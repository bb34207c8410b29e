/*
 * Puts the spectrum calculation behind the IFFT interface. A factory registered during static
 * initialisation creates TFFT objects; their Execute refuses null result pointers, then hands the
 * work to TClass_FFT::Execute inside SafeCall.
 */
#include "processing/fourier/fft.h"

#include "core/base/erreurs/erreurs.h"
#include "processing/fourier/class_fft.h"
#include "processing/racine/etattraitement.h"

namespace {
[[maybe_unused]] const bool kEnregistre = EnregistreFabrique(TFabrique::FFT, [](void** out) {
    ComPtr<IFFT> p = TExceptionCOM::Create<TFFT>();
    *out = p.Detach();
});
} // namespace

HRESULT TFFT::Execute(ICourbe2D* aCourbeSource, ICourbe2D* aCourbeDestination, int32_t atypeSpectre,
                      int32_t aFenetrePonderation, int32_t aSelectionFFT, int32_t* aPointDebut, int32_t* aPointFin,
                      int32_t aNiveauValidite, double* aDeltaSelection, double* aTempsTotalSelection) noexcept {
    return SafeCall([&] {
        if (!aPointDebut || !aPointFin || !aDeltaSelection || !aTempsTotalSelection)
            LeveErreurType<EPointeurNonAlloue>();
        // Local copies carry the bounds through the calculation; the caller's two values are
        // replaced only after it returns, so an exception leaves them as they were.
        int debut = *aPointDebut, fin = *aPointFin;
        TClass_FFT::Execute(aCourbeSource, aCourbeDestination, atypeSpectre, aFenetrePonderation, aSelectionFFT,
                            debut, fin, aNiveauValidite, *aDeltaSelection, *aTempsTotalSelection);
        *aPointDebut = debut;
        *aPointFin = fin;
    });
}
