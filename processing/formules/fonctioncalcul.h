// IFonctionCalcul object handed out by the processing root.
#pragma once

#include "processing/formules/class_fonctioncalcul.h"
#include "shared/fonctioncalcul.h"

// Wraps one calculation engine as a COM object: callers reach it through IFonctionCalcul, get
// HRESULTs and receive results through `out` pointers. The engine is held by value, so it lives
// exactly as long as the object, while the radian mode passes through static functions of its
// class. All the interface methods here are noexcept, so an error has to become an HRESULT before
// it leaves them.
class TFonctionCalcul : public TExceptionCOM, public IFonctionCalcul {
public:
    PIROX_COM_OBJECT(IFonctionCalcul)

    HRESULT Set_Formule(const std::string& formule) noexcept override;
    HRESULT Get_Formule(std::string* out) noexcept override;
    HRESULT ValeurVariable(const std::string& nom, double* out) noexcept override;
    HRESULT AffecteVariable(const std::string& nom, double valeur) noexcept override;
    HRESULT ValeurVariableRapide(int32_t index, double* out) noexcept override;
    HRESULT AffecteVariableRapide(int32_t index, double valeur) noexcept override;
    HRESULT Convertir(double x, double* out) noexcept override;
    HRESULT Get_Valide(int16_t* out) noexcept override;
    HRESULT FournirVariable(std::string* out) noexcept override;
    HRESULT FournirFormuleEtVariableMarque(std::string* out) noexcept override;
    HRESULT Get_ModeRadian(int16_t* out) noexcept override;
    HRESULT Set_ModeRadian(int16_t valeur) noexcept override;
    HRESULT Get_NomDesX(std::string* out) noexcept override;
    HRESULT Set_NomDesX(const std::string& nom) noexcept override;
    HRESULT Get_NomDesY(std::string* out) noexcept override;
    HRESULT Set_NomDesY(const std::string& nom) noexcept override;
    HRESULT ConversionXenNomReel(const std::string& formuleEnX, const std::string& nomDesX,
                                 std::string* out) noexcept override;
    HRESULT Get_FormuleOrigine(std::string* out) noexcept override;
    HRESULT Get_FormuleEnX(std::string* out) noexcept override;
    HRESULT Get_FormuleEnNomDeX(std::string* out) noexcept override;

private:
    // Built with the object and never replaced: Set_Formule changes this same engine in place.
    TClass_FonctionCalcul FC;
};
