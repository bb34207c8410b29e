/*
 * Reads one input's raw value through the card's engine, then turns it into the analog value and,
 * unless FValeurReelHorsCapteur is set, into the sensor's quantity.
 */
#include "drivers/usb/entree_q7.h"

#include "drivers/usb/carte_q7.h"

TEntree_Q7::TEntree_Q7(TCarte_Q7* aParent) : TEntree(aParent), FCarteQ7(aParent) {}

int TEntree_Q7::ValeurVoie(int i) {
    TMoteurKaltoQ7& m = FCarteQ7->Moteur();
    // Input 2 reads engine channel 4; input 5 reads sensor slot 1.
    if (i >= 0 && i < 4) return m.ValeurVoie(2 * i);
    return m.CPT_ValeurVoie(i - 4, true);
}

HRESULT TEntree_Q7::Get_ValeurEntier(int32_t* out) noexcept {
    return SafeCall([&] { *out = ValeurVoie(FNumeroEntree); });
}

HRESULT TEntree_Q7::Get_ValeurReel(double* out) noexcept {
    return SafeCall([&] {
        int32_t brut = 0;
        // A failed read raises here, so no value is computed from the initial 0.
        OleCheck(Get_ValeurEntier(&brut));
        double v = VersAnalogique(brut);
        if (!FCarteQ7->FValeurReelHorsCapteur) v = VersGrandeur(v);
        *out = v;
    });
}

HRESULT TEntree_Q7::Get_idFCapteur(int32_t* out) noexcept {
    return SafeCall([&] { *out = FCarteQ7->Moteur().IDFCapteur(FNumeroEntree); });
}

HRESULT TEntree_Q7::NumeriqueToAnalogique(int32_t valeur, double* out) noexcept {
    return SafeCall([&] { *out = FCarteQ7->Moteur().CAN_NumeriqueToAnalogique(valeur, FNumeroEntree); });
}

HRESULT TEntree_Q7::AnalogiqueToNumerique(double valeur, int32_t* out) noexcept {
    // The input number comes first here, the value first in the reverse conversion.
    return SafeCall([&] { *out = FCarteQ7->Moteur().CAN_AnalogiqueToNumerique(FNumeroEntree, valeur); });
}
