// Function of X: y = f(X) with named coefficients, evaluated one abscissa at a time.
#pragma once

#include "shared/unknown.h"

#include <cstdint>
#include <string>

struct IFonctionCalcul : IUnknown {
    PIROX_IID("{6C2E25BA-5644-4791-80B5-308545D63640}")
    virtual HRESULT Set_Formule(const std::string& formule) noexcept = 0;
    // The formula written with the abscissa's own name.
    virtual HRESULT Get_Formule(std::string* out) noexcept = 0;
    // NaN when no coefficient has that name.
    virtual HRESULT ValeurVariable(const std::string& nom, double* out) noexcept = 0;
    virtual HRESULT AffecteVariable(const std::string& nom, double valeur) noexcept = 0;
    // Direct access to the compiled cell of the coefficient at an index (no recompilation).
    virtual HRESULT ValeurVariableRapide(int32_t index, double* out) noexcept = 0;
    virtual HRESULT AffecteVariableRapide(int32_t index, double valeur) noexcept = 0;
    virtual HRESULT Convertir(double x, double* out) noexcept = 0;
    virtual HRESULT Get_Valide(int16_t* out) noexcept = 0;
    // Coefficient names in order of occurrence, separated by carriage returns.
    virtual HRESULT FournirVariable(std::string* out) noexcept = 0;
    // The formula with every coefficient written between two "#".
    virtual HRESULT FournirFormuleEtVariableMarque(std::string* out) noexcept = 0;
    // The library-wide angle mode (-1 radians).
    virtual HRESULT Get_ModeRadian(int16_t* out) noexcept = 0;
    virtual HRESULT Set_ModeRadian(int16_t valeur) noexcept = 0;
    virtual HRESULT Get_NomDesX(std::string* out) noexcept = 0;
    virtual HRESULT Set_NomDesX(const std::string& nom) noexcept = 0;
    virtual HRESULT Get_NomDesY(std::string* out) noexcept = 0;
    virtual HRESULT Set_NomDesY(const std::string& nom) noexcept = 0;
    virtual HRESULT ConversionXenNomReel(const std::string& formuleEnX, const std::string& nomDesX,
                                         std::string* out) noexcept = 0;
    virtual HRESULT Get_FormuleOrigine(std::string* out) noexcept = 0;
    virtual HRESULT Get_FormuleEnX(std::string* out) noexcept = 0;
    virtual HRESULT Get_FormuleEnNomDeX(std::string* out) noexcept = 0;
};
