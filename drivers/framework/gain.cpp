/*
 * Stores a gain's name and factor and returns them through SafeCall. The active flag belongs to
 * this object alone: setting it neither clears another gain's flag nor moves a collection's active
 * index.
 */
#include "drivers/framework/gain.h"

TGain::TGain() { Init("1x", 1.0); }

void TGain::Init(const std::string& aNom, double aValeur) {
    FNom = aNom;
    FValeur = aValeur;
}

HRESULT TGain::Get_Nom(std::string* out) noexcept { return SafeCall([&] { *out = FNom; }); }
HRESULT TGain::Get_Valeur(double* out) noexcept { return SafeCall([&] { *out = FValeur; }); }
HRESULT TGain::Get_Actif(WordBool* out) noexcept { return SafeCall([&] { *out = ToWordBool(FActif != 0); }); }
HRESULT TGain::Set_Actif(WordBool actif) noexcept { return SafeCall([&] { FActif = ToWordBool(actif != 0); }); }
