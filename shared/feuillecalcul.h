// Calculation sheet: lines of formulas (assignments, comments, repeated blocks) run through one
// formula engine, with one result text per line. Lines count from 0.
#pragma once

#include "shared/elementbase.h"

#include <cstdint>
#include <string>

struct IFeuilleCalcul : IFichierXML {
    PIROX_IID("{D0D6FD26-8286-4780-AA66-D85494FA5AFB}")
    virtual HRESULT Vider() noexcept = 0;
    // Runs the whole sheet with its repeated blocks.
    virtual HRESULT Calculer() noexcept = 0;
    // Evaluates each line from that index on, without block handling.
    virtual HRESULT CalculerDepuis(int32_t index) noexcept = 0;
    virtual HRESULT Get_NbLigne(int32_t* out) noexcept = 0;
    // Each line ended by CR LF.
    virtual HRESULT Get_TouteLesLignes(std::string* out) noexcept = 0;
    virtual HRESULT Get_Ligne(int32_t index, std::string* out) noexcept = 0;
    // Past the end, empty lines are appended first.
    virtual HRESULT Set_Ligne(int32_t index, const std::string& texte) noexcept = 0;
    virtual HRESULT Get_Resultat(int32_t index, std::string* out) noexcept = 0;
    virtual HRESULT Get_TousLesResultat(std::string* out) noexcept = 0;
    virtual HRESULT CalculerLigne(int32_t index, std::string* out) noexcept = 0;
    virtual HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept = 0;
};
