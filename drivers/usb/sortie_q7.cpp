/*
 * Drives the analog output of the box by passing values and curves to the engine of the parent
 * card. The work runs inside SafeCall, so that an error raised on the way comes back to the caller
 * as an HRESULT.
 */
#include "drivers/usb/sortie_q7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/usb/carte_q7.h"

TSortie_Q7::TSortie_Q7(TCarte_Q7* aParent) : TSortie(aParent), FCarteQ7(aParent) {}

// Goes through the integer code: AnalogiqueToNumerique converts, then Set_ValeurEntier writes.
// When the conversion fails, OleCheck raises and nothing is written.
HRESULT TSortie_Q7::Set_ValeurReel(double valeur) noexcept {
    return SafeCall([&] {
        int32_t n = 0;
        OleCheck(AnalogiqueToNumerique(valeur, &n));
        OleCheck(Set_ValeurEntier(n));
    });
}

HRESULT TSortie_Q7::Set_ValeurEntier(int32_t valeur) noexcept {
    return SafeCall([&] { FCarteQ7->Moteur().ValeurDAC(valeur); });
}

HRESULT TSortie_Q7::NumeriqueToAnalogique(int32_t valeur, double* out) noexcept {
    return SafeCall([&] { *out = FCarteQ7->Moteur().DAC_NumeriqueToAnalogique(valeur); });
}

HRESULT TSortie_Q7::AnalogiqueToNumerique(double valeur, int32_t* out) noexcept {
    return SafeCall([&] { *out = FCarteQ7->Moteur().DAC_AnalogiqueToNumerique(valeur); });
}

HRESULT TSortie_Q7::Charge() noexcept {
    return SafeCall([&] {
        if (!FDataX) return;
        PtrX = FDataX;
        PtrY = FDataY;
        TSafeArrayLock verrouX(PtrX), verrouY(PtrY);
        // Declared after the locks, hence destroyed before them: PtrX and PtrY return to null on
        // each exit from here on, including the raised errors below.
        struct TOubli {
            TSortie_Q7* s;
            ~TOubli() { s->PtrX = s->PtrY = nullptr; }
        } oubli{this};
        if (!PtrY) LeveErreurNiveau1(i18n::_("La sortie n'a pas de courbe à émettre"));
        if (!FCarteQ7->Moteur().ChargeDac(PtrY->Data(), PtrY->Length()))
            LeveErreurNiveau1(i18n::_("Le boîtier n'a pas accepté la courbe de la sortie"));
    });
}
