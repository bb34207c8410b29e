// The import, export and helper services handed out by the processing root.
#pragma once

#include "shared/importexport.h"

#include <utility>

class TExport : public TExceptionCOM, public IExport {
public:
    PIROX_COM_OBJECT(IExport)
    HRESULT ExportCSV(const std::string& aNomFichier, uint8_t aDecimalSeparator, uint8_t aCourbeSeparator,
                      const std::string& aListeCourbe) noexcept override;
    HRESULT ExportTXT(const std::string& aNomFichier, uint8_t aDecimalSeparator, uint8_t aCourbeSeparator,
                      const std::string& aListeCourbe) noexcept override;
};

// LireEnTete requires both of its output pointers, whereas Import accepts a null aListeCourbe when
// the caller does not want that text.
class TImport : public TExceptionCOM, public IImport {
public:
    PIROX_COM_OBJECT(IImport)
    HRESULT LireEnTete(const std::string& aNomFichier, uint8_t aCourbeSeparator, std::string* alisteNom,
                       WordBool* aOk) noexcept override;
    HRESULT Import(const std::string& aNomFichier, std::string* aListeCourbe, const std::string& aListeNomOrigine,
                   const std::string& aListeIndiceVoulu, WordBool aFormatInternationalCSV,
                   WordBool aAvecPremiereLigne) noexcept override;
};

// Ordering two numbers.
struct TFctDivers {
    // Swaps in place so that a ends up as the smaller: 5 and 2 become 2 and 5. Equal values stay
    // put, and so does a pair holding a NaN, since the comparison is then false.
    template <class T> static void Ordonne(T& a, T& b) {
        if (a > b) std::swap(a, b);
    }
};

// Exposes TFctDivers::Ordonne for integers and reals; both pointers are required and the numbers
// are exchanged where the caller keeps them.
class TDivers : public TExceptionCOM, public IDivers {
public:
    PIROX_COM_OBJECT(IDivers)
    HRESULT OrdonneEntier(int32_t* a, int32_t* b) noexcept override;
    HRESULT OrdonneReel(double* a, double* b) noexcept override;
};
