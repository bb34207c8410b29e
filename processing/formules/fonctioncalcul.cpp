/*
 * Hands each call of the formula interface to the engine held in FC and keeps no state of its own.
 * Nearly all the bodies run inside SafeCall, whose HRESULT is what the caller gets, because the
 * methods are noexcept and an exception leaving one would end the program. A result is assigned to
 * `out` only after the engine call has returned.
 */
#include "processing/formules/fonctioncalcul.h"

HRESULT TFonctionCalcul::Set_Formule(const std::string& formule) noexcept {
    return SafeCall([&] { FC.SetFormule(formule); });
}
// Gives the same form as Get_FormuleEnNomDeX, not the text that Get_FormuleOrigine returns.
HRESULT TFonctionCalcul::Get_Formule(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.FormuleEnNomDeX(); });
}
HRESULT TFonctionCalcul::ValeurVariable(const std::string& nom, double* out) noexcept {
    return SafeCall([&] { *out = FC.ValeurVariable(nom); });
}
HRESULT TFonctionCalcul::AffecteVariable(const std::string& nom, double valeur) noexcept {
    return SafeCall([&] { FC.AffecteVariable(nom, valeur); });
}
HRESULT TFonctionCalcul::ValeurVariableRapide(int32_t index, double* out) noexcept {
    return SafeCall([&] { *out = FC.ValeurVariableRapide(index); });
}
HRESULT TFonctionCalcul::AffecteVariableRapide(int32_t index, double valeur) noexcept {
    return SafeCall([&] { FC.AffecteVariableRapide(index, valeur); });
}
HRESULT TFonctionCalcul::Convertir(double x, double* out) noexcept {
    return SafeCall([&] { *out = FC.Convertir(x); });
}
// -1 is the true of COM's VARIANT_BOOL, with all its bits set; Get_ModeRadian answers in the same
// way.
HRESULT TFonctionCalcul::Get_Valide(int16_t* out) noexcept {
    *out = FC.VariableValider() ? -1 : 0;
    return S_OK;
}
HRESULT TFonctionCalcul::FournirVariable(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.FournirVariable(); });
}
HRESULT TFonctionCalcul::FournirFormuleEtVariableMarque(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.FournirFormuleEtVariableMarque(true); });
}
HRESULT TFonctionCalcul::Get_ModeRadian(int16_t* out) noexcept {
    return SafeCall([&] { *out = TClass_FonctionCalcul::ModeRadian() ? -1 : 0; });
}
// The mode goes through static functions of the engine's class, so it is not a setting of this
// object alone. Any non-zero value turns it on, 1 as well as -1.
HRESULT TFonctionCalcul::Set_ModeRadian(int16_t valeur) noexcept {
    return SafeCall([&] { TClass_FonctionCalcul::SetModeRadian(valeur != 0); });
}
HRESULT TFonctionCalcul::Get_NomDesX(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.NomDesX(); });
}
HRESULT TFonctionCalcul::Set_NomDesX(const std::string& nom) noexcept {
    return SafeCall([&] { FC.SetNomDesX(nom); });
}
HRESULT TFonctionCalcul::Get_NomDesY(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.NomDesY(); });
}
HRESULT TFonctionCalcul::Set_NomDesY(const std::string& nom) noexcept {
    return SafeCall([&] { FC.SetNomDesY(nom); });
}
HRESULT TFonctionCalcul::ConversionXenNomReel(const std::string& formuleEnX, const std::string& nomDesX,
                                              std::string* out) noexcept {
    return SafeCall([&] { *out = TClass_FonctionCalcul::ConversionXenNomReel(formuleEnX, nomDesX); });
}
HRESULT TFonctionCalcul::Get_FormuleOrigine(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.FormuleOrigine(); });
}
HRESULT TFonctionCalcul::Get_FormuleEnX(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.FormuleEnX(); });
}
HRESULT TFonctionCalcul::Get_FormuleEnNomDeX(std::string* out) noexcept {
    return SafeCall([&] { *out = FC.FormuleEnNomDeX(); });
}
