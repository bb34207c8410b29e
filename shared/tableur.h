// Spreadsheet formulas of the document: which formula stands in which cells, recomputed in
// dependency order. A column is "X" or "Y" followed by the curve's identifier with braces; rows
// count from 0. Lists of columns are texts with one identifier per line.
#pragma once

#include "shared/elementbase.h"

#include <cstdint>
#include <string>

struct ITableur : IFichierXML {
    PIROX_IID("{3F91B02B-6539-4F85-B861-1316D5BCDC47}")
    // Empty when the cell has no formula.
    virtual HRESULT Get_FormuleCellule(const std::string& idfCourbe, int32_t index,
                                       std::string* out) noexcept = 0;
    // An empty text removes the formula; nothing is computed.
    virtual HRESULT Set_FormuleCellule(const std::string& idfCourbe, int32_t index,
                                       const std::string& formule) noexcept = 0;
    virtual HRESULT Copier(const std::string& listeIDFCourbe, int32_t debut, int32_t fin) noexcept = 0;
    virtual HRESULT Coller(const std::string& listeIDFCourbe, int32_t debut, int32_t fin,
                           WordBool forceHauteur) noexcept = 0;
    virtual HRESULT CalculerPlage(const std::string& listeIDFCourbe, int32_t debut, int32_t fin) noexcept = 0;
    // Recomputes the whole spreadsheet.
    virtual HRESULT MAJ() noexcept = 0;
    // Copies rows a to b, then clears b rows from row a.
    virtual HRESULT Couper(const std::string& listeIDFCourbe, int32_t a, int32_t b) noexcept = 0;
    virtual HRESULT InsererLignes(const std::string& listeIDFCourbe, int32_t index,
                                  int32_t nombre) noexcept = 0;
    virtual HRESULT SupprimerLignes(const std::string& listeIDFCourbe, int32_t index,
                                    int32_t nombre) noexcept = 0;
    // Report of the formulas and of the clipboard.
    virtual HRESULT Extraction(std::string* out) noexcept = 0;
    virtual HRESULT Effacer(const std::string& listeIDFCourbe, int32_t debut, int32_t nombre) noexcept = 0;
    virtual HRESULT Vider() noexcept = 0;
    virtual HRESULT Reserve(int32_t a, int32_t b, int32_t c, int32_t d) noexcept = 0;
    // The third argument is not used.
    virtual HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau,
                                     WordBool constante) noexcept = 0;
};

// A formula over rows of one column in one call.
struct ITableurPlage : IUnknown {
    PIROX_IID("{B2F7B70C-2893-4C18-A6EB-86D554AF0DD0}")
    // Rows fin up to debut receive the formula as Set_FormuleCellule called row after row from the
    // last would leave them: a row already holding the text is left alone, a refused row stops the
    // run with its error, the rows placed before it staying. With annonce, message 4 goes to the
    // document's receiver after each changed row but debut. premier and dernier: the lowest and the
    // highest changed rows (-1 for none), also after a failure. Nothing is computed.
    virtual HRESULT Set_FormulePlage(const std::string& idfCourbe, int32_t debut, int32_t fin,
                                     const std::string& formule, WordBool annonce, int32_t* premier,
                                     int32_t* dernier) noexcept = 0;
};

// What the formulas read, and why a cell computes nothing.
struct ITableurLecteurs : IUnknown {
    PIROX_IID("{16B11A9D-070D-4351-9841-B31B50408510}")
    // The columns (identifiers, one per line, each ended by CR LF) whose formulas read one of the
    // listed columns, directly or through another column, in the order they are reached; the listed
    // columns are not given again. Empty when none.
    virtual HRESULT ColonnesLectrices(const std::string& listeIDFCourbe, std::string* out) noexcept = 0;
    // The error of the cell's formula at its last compilation (a name it reads no longer exists...);
    // empty when the cell has no formula or its formula compiles. Such a cell's value is NaN.
    virtual HRESULT Get_ErreurCellule(const std::string& idfCourbe, int32_t index, std::string* out) noexcept = 0;
};

