/*
 * Keeps the fixed description of a logic port and returns it through SafeCall. Init stores its
 * arguments unchecked, and until it runs the port number is -1 and the width 0; only the name can
 * be changed through the interface.
 */
#include "drivers/framework/logique.h"

TLogique::TLogique(TCarte* aParent) : FParent(aParent) {}

void TLogique::Init(int32_t aNumeroPort, const std::string& aNom, int32_t aNombreDeBit, int32_t aDirectionPossible) {
    FNumeroPort = aNumeroPort;
    FNom = aNom;
    FNombreDeBit = aNombreDeBit;
    FDirectionPossible = aDirectionPossible;
}

HRESULT TLogique::Get_Nom(std::string* out) noexcept { return SafeCall([&] { *out = FNom; }); }
HRESULT TLogique::Set_Nom(const std::string& nom) noexcept { return SafeCall([&] { FNom = nom; }); }
HRESULT TLogique::Get_NombreDeBit(int32_t* out) noexcept { return SafeCall([&] { *out = FNombreDeBit; }); }
HRESULT TLogique::Get_DirectionPossible(int32_t* out) noexcept {
    return SafeCall([&] { *out = FDirectionPossible; });
}
