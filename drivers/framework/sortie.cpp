/*
 * Converts between raw codes and the volts found after an external amplifier, and stores the
 * output's settings. Init gives the card's own ranges, and the conversions combine them with the
 * amplifier gain and offset, which start at 1 and 0 and so change nothing until set. The interface
 * methods report failure as a status code, while VersAnalogique and VersNumerique wrap them for
 * callers that expect exceptions. The setters only record values; no hardware is touched here.
 */
#include "drivers/framework/sortie.h"

#include "drivers/framework/calibre.h"

TSortie::TSortie(TCarte* aParent) : FParent(aParent) {}

// Leaves the amplifier, mode and activity settings as they were, so a second call changes only the
// number, name and ranges.
void TSortie::Init(int32_t aNumeroSortie, const std::string& aNom, double aMinAnalogique, double aMaxAnalogique,
                   int32_t aMinNumerique, int32_t aMaxNumerique) {
    FNumeroSortie = aNumeroSortie;
    FNom = aNom;
    FMinAnalogique = aMinAnalogique;
    FMaxAnalogique = aMaxAnalogique;
    FMinNumerique = aMinNumerique;
    FMaxNumerique = aMaxNumerique;
}

// Goes through the virtual interface method, so a driver's override of the conversion applies here
// too; OleCheck turns its failure status into an exception.
double TSortie::VersAnalogique(int32_t n) {
    double r = 0;
    OleCheck(NumeriqueToAnalogique(n, &r));
    return r;
}

int32_t TSortie::VersNumerique(double x) {
    int32_t r = 0;
    OleCheck(AnalogiqueToNumerique(x, &r));
    return r;
}

HRESULT TSortie::Get_Nom(std::string* out) noexcept { return SafeCall([&] { *out = FNom; }); }
HRESULT TSortie::Set_Nom(const std::string& nom) noexcept { return SafeCall([&] { FNom = nom; }); }
HRESULT TSortie::Get_DataX(PSafeArray* out) noexcept { return SafeCall([&] { *out = FDataX; }); }
HRESULT TSortie::Set_DataX(PSafeArray data) noexcept { return SafeCall([&] { FDataX = data; }); }
HRESULT TSortie::Get_DataY(PSafeArray* out) noexcept { return SafeCall([&] { *out = FDataY; }); }
HRESULT TSortie::Set_DataY(PSafeArray data) noexcept { return SafeCall([&] { FDataY = data; }); }
HRESULT TSortie::Get_MinAnalogique(double* out) noexcept { return SafeCall([&] { *out = FMinAnalogique; }); }
HRESULT TSortie::Get_MaxAnalogique(double* out) noexcept { return SafeCall([&] { *out = FMaxAnalogique; }); }
HRESULT TSortie::Get_MinNumerique(int32_t* out) noexcept { return SafeCall([&] { *out = FMinNumerique; }); }
HRESULT TSortie::Get_MaxNumerique(int32_t* out) noexcept { return SafeCall([&] { *out = FMaxNumerique; }); }

// The range conversion yields the card's volts, then the amplifier is applied: with gain 2 and
// offset 1, 3 V at the card is reported as 7 V.
HRESULT TSortie::NumeriqueToAnalogique(int32_t valeur, double* out) noexcept {
    return SafeCall([&] {
        const double v =
            ConversionNumeriqueAnalogique(valeur, FMinAnalogique, FMaxAnalogique, FMinNumerique, FMaxNumerique);
        *out = v * fAmpliSup + fOffsetSup;
    });
}

// Undoes the amplifier before the range conversion, in the reverse order: 7 V with gain 2 and
// offset 1 becomes 3 V. The analog limits therefore apply to the card's volts, not the amplified
// ones.
HRESULT TSortie::AnalogiqueToNumerique(double valeur, int32_t* out) noexcept {
    return SafeCall([&] {
        const double v = (valeur - fOffsetSup) / fAmpliSup;
        *out = ConversionAnalogiqueNumerique(v, FMinAnalogique, FMaxAnalogique, FMinNumerique, FMaxNumerique);
    });
}

HRESULT TSortie::Get_AmpliSup(double* out) noexcept { return SafeCall([&] { *out = fAmpliSup; }); }
HRESULT TSortie::Set_AmpliSup(double valeur) noexcept { return SafeCall([&] { fAmpliSup = valeur; }); }
HRESULT TSortie::Get_OffsetSup(double* out) noexcept { return SafeCall([&] { *out = fOffsetSup; }); }
HRESULT TSortie::Set_OffsetSup(double valeur) noexcept { return SafeCall([&] { fOffsetSup = valeur; }); }

HRESULT TSortie::Get_ModePermanent(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModePermanent); });
}

// Any nonzero value counts as true. The mode is stored without consulting FModePermanentDispo, so
// a caller has to ask for availability itself.
HRESULT TSortie::Set_ModePermanent(WordBool valeur) noexcept {
    return SafeCall([&] { FModePermanent = valeur != 0; });
}

HRESULT TSortie::Get_Active(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(FActive); }); }
HRESULT TSortie::Set_Active(WordBool valeur) noexcept { return SafeCall([&] { FActive = valeur != 0; }); }

HRESULT TSortie::Get_ModePermanentDispo(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModePermanentDispo); });
}

HRESULT TSortie::Get_Te(double* out) noexcept { return SafeCall([&] { *out = fTe; }); }
HRESULT TSortie::Set_Te(double valeur) noexcept { return SafeCall([&] { fTe = valeur; }); }
// Success is reported without changing FActive or FStart.
HRESULT TSortie::TouteSortieOFF() noexcept { return S_OK; }
HRESULT TSortie::TouteSortieON() noexcept { return S_OK; }
HRESULT TSortie::Get_Start(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(FStart); }); }
HRESULT TSortie::Set_Start(WordBool valeur) noexcept { return SafeCall([&] { FStart = valeur != 0; }); }
