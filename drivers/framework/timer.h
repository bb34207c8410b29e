// A timer of a card: its settings; the hardware operations (Depart, Arret, Get_EnCours, Get_Resultat,
// RAZ) come from the driver. Get_EnCours true means "result ready".
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"
#include "drivers/framework/objects.h"
#include "shared/carte.h"

class TCarte;

class TTimer : public TInterface_Object_SansCompteur2, public ITimers {
public:
    PIROX_OBJET_SANS_COMPTEUR(ITimers)

    explicit TTimer(TCarte* aParent);

    HRESULT Get_Mode(int32_t* out) noexcept override;
    HRESULT Set_Mode(int32_t mode) noexcept override;
    HRESULT Get_Hysteresis(double* out) noexcept override;
    HRESULT Set_Hysteresis(double valeur) noexcept override;
    HRESULT Get_FrontMontant(WordBool* out) noexcept override;
    HRESULT Set_FrontMontant(WordBool valeur) noexcept override;
    HRESULT Get_FrontDescendant(WordBool* out) noexcept override;
    HRESULT Set_FrontDescendant(WordBool valeur) noexcept override;
    HRESULT Get_TempsComptage(double* out) noexcept override;
    HRESULT Set_TempsComptage(double valeur) noexcept override;

    TCarte* FParent;
    double FHysteresis = 0;
    double FTempsComptage = 0;
    int32_t FMode = 0;
    WordBool FFrontDescendant = WB_FALSE;
    WordBool FFrontMontant = WB_FALSE;
};

// The timers of a card (no card of the system has any).
class TTimers : public TObjectsDe<TTimer> {};
