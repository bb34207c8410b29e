// The document's callback for the fuzz targets: warnings ignored, every question answered No and
// refused, so that no read waits on a user.
#pragma once

#include "shared/edition.h"
#include "shared/safecall.h"

#include <string>

class TRappelRefus : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t) noexcept override { return S_OK; }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t* reponse,
                              WordBool* accepte, std::string*, int32_t*) noexcept override {
        if (reponse) *reponse = 7;
        if (accepte) *accepte = WB_FALSE;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
};
