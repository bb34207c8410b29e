// An analog output: raw <-> volt conversion through an external amplifier (AmpliSup, OffsetSup) and
// the settings of the curve it emits during an acquisition. A driver derives from it and supplies the
// hardware writes (Set_ValeurReel, Set_ValeurEntier, Charge).
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/framework/objects.h"
#include "shared/carte.h"

class TCarte;

class TSortie : public TInterface_Object_SansCompteur2, public ISorties {
public:
    PIROX_OBJET_SANS_COMPTEUR(ISorties)

    explicit TSortie(TCarte* aParent);
    void Init(int32_t aNumeroSortie, const std::string& aNom, double aMinAnalogique, double aMaxAnalogique,
              int32_t aMinNumerique, int32_t aMaxNumerique);

    // Raw <-> amplified volts; raise on failure.
    double VersAnalogique(int32_t n);
    int32_t VersNumerique(double x);

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Set_Nom(const std::string& nom) noexcept override;
    HRESULT Get_DataX(PSafeArray* out) noexcept override;
    HRESULT Set_DataX(PSafeArray data) noexcept override;
    HRESULT Get_DataY(PSafeArray* out) noexcept override;
    HRESULT Set_DataY(PSafeArray data) noexcept override;
    HRESULT Get_MinAnalogique(double* out) noexcept override;
    HRESULT Get_MaxAnalogique(double* out) noexcept override;
    HRESULT Get_MinNumerique(int32_t* out) noexcept override;
    HRESULT Get_MaxNumerique(int32_t* out) noexcept override;
    HRESULT NumeriqueToAnalogique(int32_t valeur, double* out) noexcept override;
    HRESULT AnalogiqueToNumerique(double valeur, int32_t* out) noexcept override;
    HRESULT Get_AmpliSup(double* out) noexcept override;
    HRESULT Set_AmpliSup(double valeur) noexcept override;
    HRESULT Get_OffsetSup(double* out) noexcept override;
    HRESULT Set_OffsetSup(double valeur) noexcept override;
    HRESULT Get_ModePermanent(WordBool* out) noexcept override;
    HRESULT Set_ModePermanent(WordBool valeur) noexcept override;
    HRESULT Get_Active(WordBool* out) noexcept override;
    HRESULT Set_Active(WordBool valeur) noexcept override;
    HRESULT Get_ModePermanentDispo(WordBool* out) noexcept override;
    HRESULT Get_Te(double* out) noexcept override;
    HRESULT Set_Te(double valeur) noexcept override;
    // Nothing to do on a card without a global output switch.
    HRESULT TouteSortieOFF() noexcept override;
    HRESULT TouteSortieON() noexcept override;
    HRESULT Get_Start(WordBool* out) noexcept override;
    HRESULT Set_Start(WordBool valeur) noexcept override;

    double FMaxAnalogique = 0;
    double FMinAnalogique = 0;
    int32_t FMinNumerique = 0;
    int32_t FMaxNumerique = 0;
    std::string FNom;
    std::string FNomDefaut;
    int32_t FNumeroSortie = -1;
    PSafeArray FDataX = nullptr;
    PSafeArray FDataY = nullptr;
    bool FModePermanentDispo = false;
    double fAmpliSup = 1.0;
    double fOffsetSup = 0.0;
    bool FActive = false;
    bool FStart = false;
    bool FModePermanent = false;
    double fTe = 0.0;
    TCarte* FParent;
};

// The analog outputs of a card.
class TSorties : public TObjectsDe<TSortie> {};
