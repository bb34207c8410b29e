// One gain of an input: a name and a factor that no conversion uses (information for the caller).
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/framework/objects.h"
#include "shared/carte.h"

class TGain : public TInterface_Object_SansCompteur2, public IGains {
public:
    PIROX_OBJET_SANS_COMPTEUR(IGains)

    // "1x", factor 1.0.
    TGain();
    void Init(const std::string& aNom, double aValeur);

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Get_Valeur(double* out) noexcept override;
    HRESULT Get_Actif(WordBool* out) noexcept override;
    HRESULT Set_Actif(WordBool actif) noexcept override;

    std::string FNom;
    double FValeur = 1;
    WordBool FActif = WB_FALSE;
};

// The gains of one input.
class TGains : public TObjectsDe<TGain> {};
