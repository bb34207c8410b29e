// A processing root of the tests that hands out nothing: every factory answers E_UNEXPECTED, the
// wiring calls succeed. A test's fake derives from it and overrides only the factories it serves.
#pragma once

#include "shared/traitement.h"

// A fake overrides just the factories its test needs; a call to any other comes back as a failed
// HRESULT instead of a null object with a success code, so an unexpected request shows at once.
class TTraitementRefusant : public TExceptionCOM, public ITraitement {
public:
    PIROX_COM_OBJECT(ITraitement)
    HRESULT CoArrondie(IArrondie**) noexcept override { return E_UNEXPECTED; }
    // The factories leave the out pointer untouched, as the unnamed parameters show. A caller must
    // test the HRESULT before using the pointer, and initialise it if it reads it after a failure.
    // Overrides in a fake must stay noexcept like these.
    HRESULT CoMoteurCalcul(IMoteurCalcul**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoTraitementCourbe2D(ITraitementCourbe2D**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoTraitementSpecifique(ITraitementSpecifique**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoMesuresAutomatiques(IMesuresAutomatiques**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoModelisateur(IModelisateur**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoImport(IImport**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoExport(IExport**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoAdaptationReelToReel(IAdaptationReelToReel**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoDivers(IDivers**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoCalculFiltre(ICalculFiltre**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoFiltreTempsReel(IFiltreTempsReel**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoFiltrePostAcquisition(IFiltrePostAcquisition**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoFFT(IFFT**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoSynthese(ISynthese**) noexcept override { return E_UNEXPECTED; }
    HRESULT CoFonctionCalcul(IFonctionCalcul**) noexcept override { return E_UNEXPECTED; }
    // Success is needed here so that code which sets up its processing root can go on. The
    // pointers received are neither kept nor referenced, so CleanBeforeNil has nothing to release.
    HRESULT Init(IEdition*) noexcept override { return S_OK; }
    HRESULT ChargeLangue(int32_t) noexcept override { return S_OK; }
    HRESULT ChangementCarte(ICarte*) noexcept override { return S_OK; }
    HRESULT CleanBeforeNil() noexcept override { return S_OK; }
};
