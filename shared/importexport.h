// Curves exchanged with other software as text files (columns separated by a field character, an
// optional first line of names), and a small helper service of the same library.
#pragma once

#include "shared/elementbase.h"

#include <cstdint>
#include <string>

// Lists pass as text, one item a line: curve identifiers as braced GUID texts, names, or decimal
// indexes. Separator and decimal characters are one byte each.
struct IExport : IUnknown {
    PIROX_IID("{64E9350D-276E-4E43-B872-7B04C9A06444}")
    virtual HRESULT ExportCSV(const std::string& aNomFichier, uint8_t aDecimalSeparator, uint8_t aCourbeSeparator,
                              const std::string& aListeCourbe) noexcept = 0;
    virtual HRESULT ExportTXT(const std::string& aNomFichier, uint8_t aDecimalSeparator, uint8_t aCourbeSeparator,
                              const std::string& aListeCourbe) noexcept = 0;
};

struct IImport : IUnknown {
    PIROX_IID("{A7969A77-9794-4B51-96D5-6CE2EA1803B5}")
    // The names of the file's columns; aOk false when the first line holds data (names A, B ...).
    virtual HRESULT LireEnTete(const std::string& aNomFichier, uint8_t aCourbeSeparator, std::string* alisteNom,
                               WordBool* aOk) noexcept = 0;
    // Reads pairs of columns (abscissa index, ordinate index, one a line) into new curves.
    virtual HRESULT Import(const std::string& aNomFichier, std::string* aListeCourbe,
                           const std::string& aListeNomOrigine, const std::string& aListeIndiceVoulu,
                           WordBool aFormatInternationalCSV, WordBool aAvecPremiereLigne) noexcept = 0;
};

struct IDivers : IUnknown {
    PIROX_IID("{83026A37-968F-4A5B-B558-547C9C66C425}")
    // Swaps the two when b < a.
    virtual HRESULT OrdonneEntier(int32_t* a, int32_t* b) noexcept = 0;
    // Swaps the two when a > b (never with a NaN).
    virtual HRESULT OrdonneReel(double* a, double* b) noexcept = 0;
};
