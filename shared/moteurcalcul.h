// Formula service: one formula evaluated over document curves, its dependencies, and one-shot
// evaluations.
#pragma once

#include "shared/unknown.h"

#include <cstdint>
#include <string>

struct ICourbe1D;
struct ICourbe2D;

struct IMoteurCalcul : IUnknown {
    PIROX_IID("{23E0BAB6-E48A-4188-803B-80996487BA43}")
    // One-shot evaluations over the formula's whole range (temporary engine).
    virtual HRESULT ExecuteCourbe1D(ICourbe1D* destination, const std::string& formule) noexcept = 0;
    virtual HRESULT ExecuteCourbe2D(ICourbe2D* destination, const std::string& formuleX,
                                    const std::string& formuleY) noexcept = 0;
    virtual HRESULT ExecuteCourbe2DSurPlage(ICourbe2D* destination, const std::string& formuleX,
                                            const std::string& formuleY, int32_t premier,
                                            int32_t dernier) noexcept = 0;
    virtual HRESULT ExecuteCourbe1DSurPlage(ICourbe1D* destination, const std::string& formule,
                                            int32_t premier, int32_t dernier) noexcept = 0;
    virtual HRESULT Get_Formule(std::string* out) noexcept = 0;
    // Prepares and compiles at once.
    virtual HRESULT Set_Formule(const std::string& formule) noexcept = 0;
    virtual HRESULT Get_IndexDebut(int32_t* out) noexcept = 0;
    virtual HRESULT Set_IndexDebut(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_IndexFin(int32_t* out) noexcept = 0;
    virtual HRESULT Set_IndexFin(int32_t valeur) noexcept = 0;
    // Evaluates the object's formula over the stored range (both ends included).
    virtual HRESULT Calculer(ICourbe1D* destination) noexcept = 0;
    virtual HRESULT CalculerUnPoint(int32_t point, ICourbe1D* destination) noexcept = 0;
    virtual HRESULT CalculerUnPointXY(int32_t point, ICourbe1D* destination,
                                      ICourbe1D* destinationX) noexcept = 0;
    // One line per curve reference: "X"/"Y", the curve's identifier, "A"/"R" and the offset, each
    // line ended by a carriage return.
    virtual HRESULT FournirVariable(std::string* out) noexcept = 0;
    virtual HRESULT CalculAvecAffectation(const std::string& nom, const std::string& formule,
                                          std::string* out) noexcept = 0;
    // The point count of the formula's result; -1 for a scalar.
    virtual HRESULT NbPointEnFonctionFormule(const std::string& formule, int32_t* out) noexcept = 0;
    virtual HRESULT Get_NbPointDefaut(int32_t* out) noexcept = 0;
    virtual HRESULT Set_NbPointDefaut(int32_t valeur) noexcept = 0;
    virtual HRESULT Get_ModeRadian(int16_t* out) noexcept = 0;
    virtual HRESULT Set_ModeRadian(int16_t valeur) noexcept = 0;
    virtual HRESULT Get_ModeTableur(int16_t* out) noexcept = 0;
    virtual HRESULT Set_ModeTableur(int16_t valeur) noexcept = 0;
};
