#include "drivers/usb/capteurq7.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/usb/carte_q7.h"
#include "drivers/usb/horlogeq7.h"

namespace {
size_t IndexVoie(int32_t voie) {
    if (voie < 0 || voie > 3) LeveErreurNiveau1(i18n::_("Voie de capteur inexistante (0 à 3)"));
    return static_cast<size_t>(voie);
}
} // namespace

TCapteurQ7::TCapteurQ7(TCarte_Q7* aParent, int aIndex) : FParent(aParent), index_Capteur(aIndex) {}

TMoteurKaltoQ7& TCapteurQ7::Moteur() const {
    return FParent->Moteur();
}

HRESULT TCapteurQ7::Get_ReglageAmpliUser(int32_t voie, int32_t* out) noexcept {
    return SafeCall([&] { *out = fReglageAmpliUser[IndexVoie(voie)]; });
}

HRESULT TCapteurQ7::Get_ReglageOffsetUser(int32_t voie, int32_t* out) noexcept {
    return SafeCall([&] { *out = fReglageOffsetUser[IndexVoie(voie)]; });
}

HRESULT TCapteurQ7::Get_ModeAcqToByte(int32_t voie, int32_t* out) noexcept {
    return SafeCall([&] { *out = fModeAcqToByte[IndexVoie(voie)]; });
}

HRESULT TCapteurQ7::Get_ModeAcq(int32_t* out) noexcept {
    return SafeCall([&] { *out = FModeAcq; });
}

HRESULT TCapteurQ7::Set_ModeAcq(int32_t mode) noexcept {
    return SafeCall([&] {
        FModeAcq = mode;
        HorlogeQ7().AttendreMs(200);
        Moteur().CPT_ModeAcq(index_Capteur, FModeAcq);
    });
}

HRESULT TCapteurQ7::Get_ValeurEntier(int32_t* out) noexcept {
    return SafeCall([&] { *out = Moteur().CPT_ValeurVoie(index_Capteur, true); });
}

HRESULT TCapteurQ7::Get_ValeurReel(double* out) noexcept {
    return SafeCall([&] {
        TMoteurKaltoQ7& m = Moteur();
        *out = m.CPT_NumToAna(index_Capteur, false, m.CPT_ValeurVoie(index_Capteur, true));
    });
}

HRESULT TCapteurQ7::Get_NS(int32_t* out) noexcept {
    return SafeCall([&] { *out = fNS; });
}
HRESULT TCapteurQ7::Set_NS(int32_t valeur) noexcept {
    return SafeCall([&] { fNS = valeur; });
}

HRESULT TCapteurQ7::Etalonnage(int32_t voie, double gain, double offset) noexcept {
    return SafeCall([&] {
        size_t v = IndexVoie(voie);
        TMoteurKaltoQ7& m = Moteur();
        auto& segment = m.fSegmentC_Capteur[static_cast<size_t>(index_Capteur)];
        DefinirSingleSegment(segment, 12 + 4 * static_cast<int>(v), static_cast<float>(gain));
        DefinirSingleSegment(segment, 29 + 4 * static_cast<int>(v), static_cast<float>(offset));
        m.WriteSegmentC(index_Capteur);
    });
}

HRESULT TCapteurQ7::EnvoieModeAcq() noexcept {
    return SafeCall([&] { Moteur().CPT_ModeAcq(index_Capteur, FModeAcq); });
}

HRESULT TCapteurQ7::PasseValeur(int32_t index, double valeur) noexcept {
    return SafeCall([&] {
        if (index >= 0 && index < 8) fTabValeurTempo[static_cast<size_t>(index)] = valeur;
    });
}
