// The spectrum service handed out by the processing root.
#pragma once

#include "shared/fourier.h"

// COM object whose Execute reports its outcome as an HRESULT and uses the two bounds behind its
// pointers as both input and output.
class TFFT : public TExceptionCOM, public IFFT {
public:
    PIROX_COM_OBJECT(IFFT)
    HRESULT Execute(ICourbe2D* aCourbeSource, ICourbe2D* aCourbeDestination, int32_t atypeSpectre,
                    int32_t aFenetrePonderation, int32_t aSelectionFFT, int32_t* aPointDebut, int32_t* aPointFin,
                    int32_t aNiveauValidite, double* aDeltaSelection, double* aTempsTotalSelection) noexcept override;
};
