// One range of an input: the voltages and raw values of its two ends.
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/framework/objects.h"
#include "shared/carte.h"

class TCarte;

// Raw to volts on a range, the raw value clamped to its ends.
double ConversionNumeriqueAnalogique(int32_t n, double minA, double maxA, int32_t minN, int32_t maxN) noexcept;
// Volts to raw on a range, the voltage clamped to its ends, rounded to the nearest integer (halves to
// even); a value that is not a number raises.
int32_t ConversionAnalogiqueNumerique(double x, double minA, double maxA, int32_t minN, int32_t maxN);

class TCalibre : public TInterface_Object_SansCompteur2, public ICalibres {
public:
    PIROX_OBJET_SANS_COMPTEUR(ICalibres)

    // An unnamed range of 0 to 1 V over raw 0 to 1.
    explicit TCalibre(TCarte* aParent);
    void Init(const std::string& aNom, double aMinAnalogique, double aMaxAnalogique, int32_t aMinNumerique,
              int32_t aMaxNumerique);

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Get_MinAnalogique(double* out) noexcept override;
    HRESULT Get_MaxAnalogique(double* out) noexcept override;
    HRESULT Get_MinNumerique(int32_t* out) noexcept override;
    HRESULT Get_MaxNumerique(int32_t* out) noexcept override;
    HRESULT Get_Actif(WordBool* out) noexcept override;
    // The base stores the flag; a driver may switch its hardware.
    HRESULT Set_Actif(WordBool actif) noexcept override;

    double NumeriqueToAnalogique(int32_t n) const noexcept;
    int32_t AnalogiqueToNumerique(double x) const;

    std::string FNom;
    double FMinAnalogique = 0;
    double FMaxAnalogique = 1;
    int32_t FMinNumerique = 0;
    int32_t FMaxNumerique = 1;
    WordBool FActif = WB_FALSE;
    TCarte* FParent;
};

// The ranges of one input.
class TCalibres : public TObjectsDe<TCalibre> {
public:
    explicit TCalibres(TCarte* aParent = nullptr, int32_t aNumeroEntree = -1)
        : FParent(aParent), FNumeroEntree(aNumeroEntree) {}
    TCarte* FParent;
    int32_t FNumeroEntree;
};
