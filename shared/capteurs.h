// Sensor definitions and their catalogue, as far as the curves use them (sensor range of a curve).
#pragma once

#include "shared/elementbase.h"

struct ICapteur : IElementBase {
    PIROX_IID("{1E3C6DE7-60C2-4E44-B11B-0540C9BEDE47}")
    virtual HRESULT Get_EchelleMin(double* out) noexcept = 0;
    virtual HRESULT Get_EchelleMax(double* out) noexcept = 0;
};

struct ICapteurs : IUnknown {
    PIROX_IID("{59D63DA5-3186-43D1-AD88-B027347B6C0D}")
    // The definition with that identifier in list 1, else list 2, else none.
    virtual HRESULT RetrouveCapteurEx(TGUID idf, ICapteur** out) noexcept = 0;
};
