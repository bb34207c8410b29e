#include "drivers/framework/acquisition.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <stdexcept>

namespace {
[[noreturn]] void IndexHorsBornes(std::string m, int32_t index) {
    m.replace(m.find("%d"), 2, std::to_string(index));
    LeveErreurNiveau1(m);
}
} // namespace

TAcquisition::TAcquisition(TCarte* aParent)
    : FParent(aParent), FOrdreVoie(std::make_unique<TOrdreVoie>(aParent)),
      FOrdreVoie_MemPourFast(std::make_unique<TOrdreVoie>(aParent)) {}

void TAcquisition::AssigneOrdreVoie(std::unique_ptr<TOrdreVoie> aOrdreVoie) {
    if (aOrdreVoie) FOrdreVoie = std::move(aOrdreVoie);
}

size_t TAcquisition::IndexConnecteur(int32_t index) {
    if (index < 0 || index >= NB_CONNECTEURS) IndexHorsBornes(i18n::_("Connecteur %d inexistant (0 à 3)"), index);
    return static_cast<size_t>(index);
}

size_t TAcquisition::IndexPaire(int32_t index) {
    if (index < 0 || index >= NB_PAIRES_DIFFERENTIELLES)
        IndexHorsBornes(i18n::_("Paire différentielle %d inexistante (0 à 7)"), index);
    return static_cast<size_t>(index);
}

HRESULT TAcquisition::Get_NombreDePoint(int32_t* out) noexcept { return SafeCall([&] { *out = FNombreDePoint; }); }
HRESULT TAcquisition::Set_NombreDePoint(int32_t valeur) noexcept { return SafeCall([&] { FNombreDePoint = valeur; }); }

HRESULT TAcquisition::Get_NombreDeMoyenne(int32_t* out) noexcept {
    return SafeCall([&] { *out = FNombreDeMoyenne; });
}

HRESULT TAcquisition::Set_NombreDeMoyenne(int32_t valeur) noexcept {
    return SafeCall([&] { FNombreDeMoyenne = valeur < 2 ? 1 : valeur; });
}

HRESULT TAcquisition::Get_DureeEchantillonnage(double* out) noexcept {
    return SafeCall([&] { *out = FDureeEchantillion; });
}

HRESULT TAcquisition::Set_DureeEchantillonnage(double valeur) noexcept {
    return SafeCall([&] { FDureeEchantillion = valeur; });
}

HRESULT TAcquisition::Get_TemporisationMultiplexeur(int32_t* out) noexcept {
    return SafeCall([&] { *out = FTemporisationMultiplexeur; });
}

HRESULT TAcquisition::Set_TemporisationMultiplexeur(int32_t valeur) noexcept {
    return SafeCall([&] { FTemporisationMultiplexeur = valeur; });
}

HRESULT TAcquisition::Get_ModePermanent(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModePermanant); });
}

HRESULT TAcquisition::Set_ModePermanent(WordBool valeur) noexcept {
    return SafeCall([&] { FModePermanant = valeur != 0; });
}

HRESULT TAcquisition::Get_AutoSetPermanent(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FAutoSetPermanant); });
}

HRESULT TAcquisition::Set_AutoSetPermanent(WordBool valeur) noexcept {
    return SafeCall([&] { FAutoSetPermanant = valeur != 0; });
}

HRESULT TAcquisition::Get_AutoSetPrecision(double* out) noexcept {
    return SafeCall([&] { *out = FAutoSetPrecision; });
}

HRESULT TAcquisition::Set_AutoSetPrecision(double valeur) noexcept {
    return SafeCall([&] { FAutoSetPrecision = valeur; });
}

HRESULT TAcquisition::Get_AutoSetNbPeriode(int32_t* out) noexcept {
    return SafeCall([&] { *out = FAutoSetNbPeriode; });
}

HRESULT TAcquisition::Set_AutoSetNbPeriode(int32_t valeur) noexcept {
    return SafeCall([&] { FAutoSetNbPeriode = valeur; });
}

HRESULT TAcquisition::Get_ModeDifferentiel(int32_t index, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FModeDifferentiel[IndexPaire(index)]); });
}

HRESULT TAcquisition::Set_ModeDifferentiel(int32_t index, WordBool valeur) noexcept {
    return SafeCall([&] { FModeDifferentiel[IndexPaire(index)] = valeur != 0; });
}

HRESULT TAcquisition::Get_AcquisitionNumerique(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(FAcquisitionNumerique); });
}

HRESULT TAcquisition::Set_AcquisitionNumerique(WordBool valeur) noexcept {
    return SafeCall([&] { FAcquisitionNumerique = valeur != 0; });
}

HRESULT TAcquisition::NonImplemente1() noexcept { return S_OK; }
HRESULT TAcquisition::NonImplemente2(int32_t) noexcept { return S_OK; }

HRESULT TAcquisition::Get_ModeKRZ(int32_t index, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(fModeKRZ[IndexConnecteur(index)]); });
}

HRESULT TAcquisition::Set_ModeKRZ(int32_t index, WordBool valeur) noexcept {
    return SafeCall([&] { fModeKRZ[IndexConnecteur(index)] = valeur != 0; });
}

HRESULT TAcquisition::Get_k_KRZ(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = fk_KRZ[IndexConnecteur(index)]; });
}

HRESULT TAcquisition::Set_k_KRZ(int32_t index, double valeur) noexcept {
    return SafeCall([&] { fk_KRZ[IndexConnecteur(index)] = valeur; });
}

HRESULT TAcquisition::Get_ModeCO2(int32_t index, WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(fModeCO2[IndexConnecteur(index)]); });
}

HRESULT TAcquisition::Set_ModeCO2(int32_t index, WordBool valeur) noexcept {
    return SafeCall([&] { fModeCO2[IndexConnecteur(index)] = valeur != 0; });
}

HRESULT TAcquisition::Get_Decalage_CO2(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = fDecalage_CO2[IndexConnecteur(index)]; });
}

HRESULT TAcquisition::Set_Decalage_CO2(int32_t index, double valeur) noexcept {
    return SafeCall([&] { fDecalage_CO2[IndexConnecteur(index)] = valeur; });
}

HRESULT TAcquisition::Get_Declanchement(TDeclanchement* out) noexcept {
    return SafeCall([&] { *out = FDeclanchement; });
}

HRESULT TAcquisition::Set_Declanchement(TDeclanchement declanchement) noexcept {
    return SafeCall([&] { FDeclanchement = declanchement; });
}

HRESULT TAcquisition::OrdreVoie_Vide() noexcept { return SafeCall([&] { FOrdreVoie->Vide(); }); }

HRESULT TAcquisition::Get_OrdreVoie_NombreTotal(int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->NombreTotal(); });
}

HRESULT TAcquisition::Get_OrdreVoie_NombreEntreeAnalogique(int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->NombreEntreeAnalogique(); });
}

HRESULT TAcquisition::Get_OrdreVoie_NombreSortieAnalogique(int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->NombreSortieAnalogique(); });
}

HRESULT TAcquisition::Get_OrdreVoie_Liste(int32_t index, int32_t* out) noexcept {
    return SafeCall([&] { *out = FOrdreVoie->Voie(index); });
}

HRESULT TAcquisition::OrdreVoie_Ajoute(int32_t voie) noexcept { return SafeCall([&] { FOrdreVoie->Ajoute(voie); }); }

HRESULT TAcquisition::TestException() noexcept { return SafeCall([] { throw std::runtime_error("test"); }); }

HRESULT TAcquisition::Set_ModeFrequencemetre(WordBool valeur) noexcept {
    return SafeCall([&] { fModeFrequencemetre = valeur != 0; });
}

HRESULT TAcquisition::Get_ModeFrequencemetre(WordBool* out) noexcept {
    return SafeCall([&] { *out = ToWordBool(fModeFrequencemetre); });
}

HRESULT TAcquisition::Set_EtatEventStart(WordBool valeur) noexcept {
    return SafeCall([&] { fEtatEventStart = valeur != 0; });
}
