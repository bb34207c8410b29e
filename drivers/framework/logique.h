// A logic port of a card: name, width and allowed directions; the driver supplies direction and value
// (Get_Direction, Set_Direction, Get_Valeur, Set_Valeur, Get_DirectionBitABit, Set_DirectionBitABit).
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/framework/objects.h"
#include "shared/carte.h"

class TCarte;

class TLogique : public TInterface_Object_SansCompteur2, public ILogiques {
public:
    PIROX_OBJET_SANS_COMPTEUR(ILogiques)

    explicit TLogique(TCarte* aParent);
    void Init(int32_t aNumeroPort, const std::string& aNom, int32_t aNombreDeBit, int32_t aDirectionPossible);

    HRESULT Get_Nom(std::string* out) noexcept override;
    HRESULT Set_Nom(const std::string& nom) noexcept override;
    HRESULT Get_NombreDeBit(int32_t* out) noexcept override;
    HRESULT Get_DirectionPossible(int32_t* out) noexcept override;

    std::string FNom;
    int32_t FNumeroPort = -1;
    int32_t FNombreDeBit = 0;
    int32_t FDirectionPossible = 0;
    TCarte* FParent;
};

// The logic ports of a card.
class TLogiques : public TObjectsDe<TLogique> {};
