/*
 * Implements the library's root object and the C entry point that creates it. Four of its products
 * are built or shared directly here, while the others come from the factory table, which keeps
 * this unit free of their classes. The remaining methods change the library-wide document, card
 * and language, so their effect reaches beyond the instance called. Method bodies run inside
 * SafeCall because the interface is noexcept.
 */
#include "processing/racine/traitement.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "processing/arrondie/arrondie.h"
#include "processing/echelle/adaptationreeltoreel.h"
#include "processing/formules/fonctioncalcul.h"
#include "processing/formules/moteurcalcul.h"
#include "processing/racine/etattraitement.h"
#include "shared/edition.h"

namespace {
// Common path of the table-based operations: clears the result, looks up the slot, then lets the
// factory create the object. An empty slot raises EOperation, leaving the caller's pointer null.
template <class I> HRESULT Fabrication(TFabrique slot, I** out) {
    return SafeCall([&] {
        // A null out ends the call before any object is created, so none can leak.
        if (!out) return;
        *out = nullptr;
        TFonctionFabrique f = Fabrique(slot);
        if (!f) LeveErreurType<EOperation>();
        void* p = nullptr;
        // The factory writes an untyped pointer that is cast straight back to I. It must therefore
        // store exactly an I*, since a pointer to another base of the object would not be
        // adjusted.
        f(&p);
        *out = static_cast<I*>(p);
    });
}
} // namespace

void TTraitement::Initialize() {
    // Sets up the shared rounding object that CoArrondie hands out and CleanBeforeNil releases.
    TArrondie::CreePartage();
}

TTraitement::~TTraitement() = default;

HRESULT TTraitement::CoArrondie(IArrondie** out) noexcept {
    // Hands out the shared object, whereas the next three methods create a new one on each call.
    return SafeCall([&] { *out = TArrondie::Partage(); });
}
HRESULT TTraitement::CoMoteurCalcul(IMoteurCalcul** out) noexcept {
    return SafeCall([&] { ComOut(out, TExceptionCOM::Create<TMoteurCalcul>()); });
}
HRESULT TTraitement::CoAdaptationReelToReel(IAdaptationReelToReel** out) noexcept {
    return SafeCall([&] { ComOut(out, TExceptionCOM::Create<TAdaptationReelToReel>()); });
}
HRESULT TTraitement::CoFonctionCalcul(IFonctionCalcul** out) noexcept {
    return SafeCall([&] { ComOut(out, TExceptionCOM::Create<TFonctionCalcul>()); });
}
HRESULT TTraitement::CoTraitementCourbe2D(ITraitementCourbe2D** out) noexcept {
    return Fabrication(TFabrique::TraitementCourbe2D, out);
}
HRESULT TTraitement::CoTraitementSpecifique(ITraitementSpecifique** out) noexcept {
    return Fabrication(TFabrique::TraitementSpecifique, out);
}
HRESULT TTraitement::CoMesuresAutomatiques(IMesuresAutomatiques** out) noexcept {
    return Fabrication(TFabrique::MesuresAutomatiques, out);
}
HRESULT TTraitement::CoModelisateur(IModelisateur** out) noexcept {
    return Fabrication(TFabrique::Modelisateur, out);
}
HRESULT TTraitement::CoImport(IImport** out) noexcept {
    return Fabrication(TFabrique::Import, out);
}
HRESULT TTraitement::CoExport(IExport** out) noexcept {
    return Fabrication(TFabrique::Export, out);
}
HRESULT TTraitement::CoDivers(IDivers** out) noexcept {
    return Fabrication(TFabrique::Divers, out);
}
HRESULT TTraitement::CoCalculFiltre(ICalculFiltre** out) noexcept {
    return Fabrication(TFabrique::CalculFiltre, out);
}
HRESULT TTraitement::CoFiltreTempsReel(IFiltreTempsReel** out) noexcept {
    return Fabrication(TFabrique::FiltreTempsReel, out);
}
HRESULT TTraitement::CoFiltrePostAcquisition(IFiltrePostAcquisition** out) noexcept {
    return Fabrication(TFabrique::FiltrePostAcquisition, out);
}
HRESULT TTraitement::CoFFT(IFFT** out) noexcept {
    return Fabrication(TFabrique::FFT, out);
}
HRESULT TTraitement::CoSynthese(ISynthese** out) noexcept {
    return Fabrication(TFabrique::Synthese, out);
}

HRESULT TTraitement::Init(IEdition* edition) noexcept {
    return SafeCall([&] {
        Reconstruit();
        etat_traitement::SetEdition(edition);
    });
}

HRESULT TTraitement::ChargeLangue(int32_t codeLangue) noexcept {
    return SafeCall([&] {
        // The code is stored as received, even when no case matches: 1031 would be kept while the
        // messages use "fr".
        etat_traitement::CodeLangue() = codeLangue;
        switch (codeLangue) {
        case 1033:
            i18n::UtiliseLangue("en");
            break;
        case 1034:
            i18n::UtiliseLangue("es");
            break;
        case 1025:
            i18n::UtiliseLangue("ar");
            break;
        // Also serves the initial code, 1036, which has no case of its own.
        default:
            i18n::UtiliseLangue("fr");
            break;
        }
        // Runs after the code and the message language have changed, so that the callbacks rebuild
        // with the new ones.
        Reconstruit();
    });
}

HRESULT TTraitement::ChangementCarte(ICarte* carte) noexcept {
    // The new card is retained and the previous one released; null just drops the current card.
    return SafeCall([&] { etat_traitement::SetCarte(carte); });
}

HRESULT TTraitement::CleanBeforeNil() noexcept {
    return SafeCall([&] {
        // Passing null releases the reference held in the global and leaves it null, so a repeated
        // call finds nothing more to release there.
        etat_traitement::SetCarte(nullptr);
        TArrondie::LiberePartage();
        etat_traitement::SetEdition(nullptr);
    });
}

// C linkage keeps the exported name unmangled, so a loader can find it by that name.
extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    if (!out) return;
    *out = nullptr;
    // No exception may cross the C boundary, so a failed creation is reported only by a null
    // result.
    try {
        // ComPtr owns the object until Detach passes its reference to the caller. The cast to
        // ITraitement selects which base's pointer is handed out.
        ComPtr<TTraitement> t = TExceptionCOM::Create<TTraitement>();
        *out = static_cast<ITraitement*>(t.Detach());
    } catch (...) {
        *out = nullptr;
    }
}
