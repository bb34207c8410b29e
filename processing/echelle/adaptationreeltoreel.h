// Scale mapping object handed out by the processing root.
#pragma once

#include "shared/adaptationreeltoreel.h"

// Holds two ranges and two pairs of coefficients, one linear and one logarithmic, with FEchelleLog
// choosing the pair used for conversion. The bounds can be read one by one but are set together
// through DefinirPlages, since the coefficients depend on all four.
class TAdaptationReelToReel : public TExceptionCOM, public IAdaptationReelToReel {
public:
    PIROX_COM_OBJECT(IAdaptationReelToReel)
    void Initialize() override;

    HRESULT Get_Ampli(double* out) noexcept override;
    HRESULT Set_Ampli(double valeur) noexcept override;
    HRESULT Get_Offset(double* out) noexcept override;
    HRESULT Set_Offset(double valeur) noexcept override;
    HRESULT Get_EchelleLog(int16_t* out) noexcept override;
    HRESULT Set_EchelleLog(int16_t valeur) noexcept override;
    HRESULT DefinirPlages(double aMin1, double aMax1, double aMin2, double aMax2) noexcept override;
    HRESULT Adapter(double x, double* out) noexcept override;
    HRESULT AdapterInverse(double y, double* out) noexcept override;
    HRESULT Get_Min1(double* out) noexcept override;
    HRESULT Get_Max1(double* out) noexcept override;
    HRESULT Get_Min2(double* out) noexcept override;
    HRESULT Get_Max2(double* out) noexcept override;
    HRESULT Get_AmpliLog(double* out) noexcept override;
    HRESULT Get_OffsetLog(double* out) noexcept override;
    HRESULT CalculerAmpli(double aMin1, double aMax1, double aMin2, double aMax2,
                          double* out) noexcept override;

private:
    // Lets Plages return its results without writing the coefficient fields, so CalculerAmpli can
    // report a slope without installing it.
    struct TCoefficients {
        double ampli = 0, offset = 0, ampliLog = 0, offsetLog = 0;
    };
    // Stores the (corrected) ranges and returns the coefficients they give.
    TCoefficients Plages(double aMin1, double aMax1, double aMin2, double aMax2);

    // Source bounds carry the suffix 1 and target bounds the suffix 2. They hold the values after
    // correction, which may differ from those passed in.
    double FMin1 = 0, FMax1 = 1, FMin2 = 0, FMax2 = 1;
    // These defaults make the identity mapping, matching the 0..1 ranges above.
    double FOffset = 0, FAmpli = 1;
    bool FEchelleLog = false;
    double FOffsetLog = 0, FAmpliLog = 0;
};
