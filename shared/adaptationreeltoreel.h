// Scale mapping: a value of one range onto another, linear or base-10 logarithmic, and back.
#pragma once

#include "shared/unknown.h"

#include <cstdint>

struct IAdaptationReelToReel : IUnknown {
    PIROX_IID("{B1E952C9-A918-4EA0-9304-912502B7BFEA}")
    virtual HRESULT Get_Ampli(double* out) noexcept = 0;
    virtual HRESULT Set_Ampli(double valeur) noexcept = 0;
    virtual HRESULT Get_Offset(double* out) noexcept = 0;
    virtual HRESULT Set_Offset(double valeur) noexcept = 0;
    virtual HRESULT Get_EchelleLog(int16_t* out) noexcept = 0;
    // Switching the logarithmic scale on recomputes both mappings from the stored ranges.
    virtual HRESULT Set_EchelleLog(int16_t valeur) noexcept = 0;
    virtual HRESULT DefinirPlages(double aMin1, double aMax1, double aMin2, double aMax2) noexcept = 0;
    virtual HRESULT Adapter(double x, double* out) noexcept = 0;
    virtual HRESULT AdapterInverse(double y, double* out) noexcept = 0;
    virtual HRESULT Get_Min1(double* out) noexcept = 0;
    virtual HRESULT Get_Max1(double* out) noexcept = 0;
    virtual HRESULT Get_Min2(double* out) noexcept = 0;
    virtual HRESULT Get_Max2(double* out) noexcept = 0;
    virtual HRESULT Get_AmpliLog(double* out) noexcept = 0;
    virtual HRESULT Get_OffsetLog(double* out) noexcept = 0;
    // The linear slope for these ranges; stores the ranges but keeps the coefficients.
    virtual HRESULT CalculerAmpli(double aMin1, double aMax1, double aMin2, double aMax2,
                                  double* out) noexcept = 0;
};
