/*
 * Forwards calls made through the service interfaces to the static import, export and ordering
 * functions, and registers how each service object is created. Registration happens while the
 * program's static objects are initialised, one factory per slot. Each method runs its body in
 * SafeCall and returns the resulting HRESULT, after turning bytes into characters, WordBool into
 * bool and pointers into references.
 */
#include "processing/importexport/importexport.h"

#include "core/base/erreurs/erreurs.h"
#include "processing/importexport/class_export.h"
#include "processing/importexport/class_import.h"
#include "processing/racine/etattraitement.h"

namespace {
// The ComPtr owns the new object until Detach hands that reference to the caller through out, so
// the caller has to release it.
template <class T, class I> void Enregistre(TFabrique slot) {
    EnregistreFabrique(slot, [](void** out) {
        ComPtr<I> p = TExceptionCOM::Create<T>();
        *out = p.Detach();
    });
}
// The value is never read: initialising it is what runs the three registrations.
[[maybe_unused]] const bool kEnregistre = [] {
    Enregistre<TExport, IExport>(TFabrique::Export);
    Enregistre<TImport, IImport>(TFabrique::Import);
    Enregistre<TDivers, IDivers>(TFabrique::Divers);
    return true;
}();

// Raises an error on null, so it must be called inside SafeCall: an exception leaving a noexcept
// method would end the program.
template <class T> T& Requis(T* p) {
    if (!p) LeveErreurType<EPointeurNonAlloue>();
    return *p;
}
} // namespace

HRESULT TExport::ExportCSV(const std::string& aNomFichier, uint8_t aDecimalSeparator, uint8_t aCourbeSeparator,
                           const std::string& aListeCourbe) noexcept {
    return SafeCall([&] {
        TClass_Export::ExportCSV(aNomFichier, static_cast<char>(aDecimalSeparator), static_cast<char>(aCourbeSeparator),
                                 aListeCourbe);
    });
}
HRESULT TExport::ExportTXT(const std::string& aNomFichier, uint8_t aDecimalSeparator, uint8_t aCourbeSeparator,
                           const std::string& aListeCourbe) noexcept {
    return SafeCall([&] {
        TClass_Export::ExportTXT(aNomFichier, static_cast<char>(aDecimalSeparator), static_cast<char>(aCourbeSeparator),
                                 aListeCourbe);
    });
}

HRESULT TImport::LireEnTete(const std::string& aNomFichier, uint8_t aCourbeSeparator, std::string* alisteNom,
                            WordBool* aOk) noexcept {
    return SafeCall([&] {
        // The file is read into a local first, so the caller's text stays untouched if reading
        // raises.
        std::string noms;
        const bool ok = TClass_Import::LireEnTete(aNomFichier, static_cast<char>(aCourbeSeparator), noms);
        Requis(alisteNom) = noms;
        Requis(aOk) = ok ? WB_TRUE : WB_FALSE;
    });
}
HRESULT TImport::Import(const std::string& aNomFichier, std::string* aListeCourbe, const std::string& aListeNomOrigine,
                        const std::string& aListeIndiceVoulu, WordBool aFormatInternationalCSV,
                        WordBool aAvecPremiereLigne) noexcept {
    return SafeCall([&] {
        // Takes the place of a null aListeCourbe; whatever is written to it is lost on return.
        std::string vide;
        TClass_Import::Import(aNomFichier, aListeCourbe ? *aListeCourbe : vide, aListeNomOrigine, aListeIndiceVoulu,
                              aFormatInternationalCSV != 0, aAvecPremiereLigne != 0);
    });
}

HRESULT TDivers::OrdonneEntier(int32_t* a, int32_t* b) noexcept {
    // Both pointers are checked before Ordonne runs, so a null one leaves the other number
    // unchanged.
    return SafeCall([&] { TFctDivers::Ordonne(Requis(a), Requis(b)); });
}
HRESULT TDivers::OrdonneReel(double* a, double* b) noexcept {
    return SafeCall([&] { TFctDivers::Ordonne(Requis(a), Requis(b)); });
}
