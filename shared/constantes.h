// The document's table of named constants (value, unit, identifier), read by formulas by name.
#pragma once

#include "shared/elementbase.h"

// Indexes start at 0; lookups outside the table give empty texts, NaN or -1, never an error.
struct IConstantes : IFichierXML {
    PIROX_IID("{3D7D1C0E-52B0-4F46-A0B2-6C8E3B7A9F21}")
    virtual HRESULT Supprime(int32_t index) noexcept = 0;
    virtual HRESULT Vider() noexcept = 0;
    virtual HRESULT Get_NbConstante(int32_t* out) noexcept = 0;
    // NaN when no constant has that name (letter case ignored).
    virtual HRESULT Get_ValeurParNom(const std::string& nom, double* out) noexcept = 0;
    // Sets the value of the constant of that name, or creates it (new identifier, no unit).
    virtual HRESULT AjouteConstante(const std::string& nom, double valeur) noexcept = 0;
    virtual HRESULT Get_Nom(int32_t index, std::string* out) noexcept = 0;
    // Renames the constant and the variable in the calculation sheet, spreadsheet and comments.
    virtual HRESULT Renommer(int32_t index, const std::string& nouveauNom) noexcept = 0;
    virtual HRESULT ListeValeur(int32_t index, double* out) noexcept = 0;
    virtual HRESULT Existe(const std::string& nom, WordBool* out) noexcept = 0;
    virtual HRESULT IndexConstante(const std::string& nom, int32_t* out) noexcept = 0;
    virtual HRESULT IndexParIDF(const std::string& idf, int32_t* out) noexcept = 0;
    virtual HRESULT Get_IDF(int32_t index, std::string* out) noexcept = 0;
    // The unit's GUID text ("{00000000-0000-0000-0000-000000000000}" without unit).
    virtual HRESULT Get_Unite(int32_t index, std::string* out) noexcept = 0;
    virtual HRESULT Set_Unite(int32_t index, const std::string& unite) noexcept = 0;
    virtual HRESULT AjouteConstanteUnite(const std::string& nom, const std::string& unite,
                                         double valeur) noexcept = 0;
    // True for a valid name; otherwise fails with "Nom invalide".
    virtual HRESULT ValideNom(const std::string& nom, WordBool* out) noexcept = 0;
};
