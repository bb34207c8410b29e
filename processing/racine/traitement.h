// Root object of the processing library.
#pragma once

#include "shared/traitement.h"

// Gives clients one object from which to obtain the processing services and through which to set
// the document, card and language. It declares no data members of its own: that state is
// library-wide, so two instances would share it, and CleanBeforeNil on one clears it for the
// other.
class TTraitement : public TExceptionCOM, public ITraitement {
public:
    PIROX_COM_OBJECT(ITraitement)
    void Initialize() override;
    ~TTraitement() override;

    // The methods are noexcept, so an exception leaving one would end the program; a new method
    // needs the same SafeCall wrapping as the others.
    HRESULT CoArrondie(IArrondie** out) noexcept override;
    HRESULT CoMoteurCalcul(IMoteurCalcul** out) noexcept override;
    HRESULT CoTraitementCourbe2D(ITraitementCourbe2D** out) noexcept override;
    HRESULT CoTraitementSpecifique(ITraitementSpecifique** out) noexcept override;
    HRESULT CoMesuresAutomatiques(IMesuresAutomatiques** out) noexcept override;
    HRESULT CoModelisateur(IModelisateur** out) noexcept override;
    HRESULT CoImport(IImport** out) noexcept override;
    HRESULT CoExport(IExport** out) noexcept override;
    HRESULT CoAdaptationReelToReel(IAdaptationReelToReel** out) noexcept override;
    HRESULT CoDivers(IDivers** out) noexcept override;
    HRESULT CoCalculFiltre(ICalculFiltre** out) noexcept override;
    HRESULT CoFiltreTempsReel(IFiltreTempsReel** out) noexcept override;
    HRESULT CoFiltrePostAcquisition(IFiltrePostAcquisition** out) noexcept override;
    HRESULT CoFFT(IFFT** out) noexcept override;
    HRESULT CoSynthese(ISynthese** out) noexcept override;
    HRESULT CoFonctionCalcul(IFonctionCalcul** out) noexcept override;
    // Also runs the registered rebuild callbacks, as ChargeLangue does.
    HRESULT Init(IEdition* edition) noexcept override;
    HRESULT ChargeLangue(int32_t codeLangue) noexcept override;
    HRESULT ChangementCarte(ICarte* carte) noexcept override;
    // Drops the card, the shared rounding object and the document, in that order.
    HRESULT CleanBeforeNil() noexcept override;
};
