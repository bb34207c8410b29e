// The font of a comment: saved as a nested object, handed out as IPolice bound to its owner.
#pragma once

#include "core/base/xml/persistent.h"
#include "shared/commentaires.h"

#include <string>

class TPolice : public TPersistent {
public:
    PIROX_CLASSE_PERSISTANTE

    std::string Nom = "Verdana";
    int32_t Taille = 10;
    TColor Couleur = 8388608;
    int32_t Style = 0;
    int32_t Charset = 1;

    void CopieDe(IPolice* source);
};

// IPolice over a font that an element owns; holds the owner so the font stays valid.
class TPoliceLiee : public TExceptionCOM, public IPolice {
public:
    PIROX_COM_OBJECT(IPolice)

    TPoliceLiee(IUnknown* proprietaire, TPolice* police) : FProprietaire(proprietaire), FPolice(police) {}

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Set_Nom(const std::string& v) noexcept override;
    HRESULT Get_Taille(int32_t* out) noexcept override;
    HRESULT Set_Taille(int32_t v) noexcept override;
    HRESULT Get_Couleur(TColor* out) noexcept override;
    HRESULT Set_Couleur(TColor v) noexcept override;
    HRESULT Get_Style(int32_t* out) noexcept override;
    HRESULT Set_Style(int32_t v) noexcept override;
    HRESULT Get_Charset(int32_t* out) noexcept override;
    HRESULT Set_Charset(int32_t v) noexcept override;

private:
    ComPtr<IUnknown> FProprietaire;
    TPolice* FPolice;
};
