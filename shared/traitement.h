// Root interface of the processing library (libDorvane.so): a factory of processing objects.
#pragma once

#include "shared/unknown.h"

#include <cstdint>

struct IArrondie;
struct IMoteurCalcul;
struct ITraitementCourbe2D;
struct ITraitementSpecifique;
struct IMesuresAutomatiques;
struct IModelisateur;
struct IImport;
struct IExport;
struct IAdaptationReelToReel;
struct IDivers;
struct ICalculFiltre;
struct IFiltreTempsReel;
struct IFiltrePostAcquisition;
struct IFFT;
struct ISynthese;
struct IFonctionCalcul;
struct IEdition;
struct ICarte;

struct ITraitement : IUnknown {
    PIROX_IID("{DF3C93CD-3B0A-4216-A632-72E518E8F087}")
    // The one shared rounding object (not reference-counted: handing it out transfers nothing).
    virtual HRESULT CoArrondie(IArrondie** out) noexcept = 0;
    // Each of the following returns a new object owned by the caller.
    virtual HRESULT CoMoteurCalcul(IMoteurCalcul** out) noexcept = 0;
    virtual HRESULT CoTraitementCourbe2D(ITraitementCourbe2D** out) noexcept = 0;
    virtual HRESULT CoTraitementSpecifique(ITraitementSpecifique** out) noexcept = 0;
    virtual HRESULT CoMesuresAutomatiques(IMesuresAutomatiques** out) noexcept = 0;
    virtual HRESULT CoModelisateur(IModelisateur** out) noexcept = 0;
    virtual HRESULT CoImport(IImport** out) noexcept = 0;
    virtual HRESULT CoExport(IExport** out) noexcept = 0;
    virtual HRESULT CoAdaptationReelToReel(IAdaptationReelToReel** out) noexcept = 0;
    virtual HRESULT CoDivers(IDivers** out) noexcept = 0;
    virtual HRESULT CoCalculFiltre(ICalculFiltre** out) noexcept = 0;
    virtual HRESULT CoFiltreTempsReel(IFiltreTempsReel** out) noexcept = 0;
    virtual HRESULT CoFiltrePostAcquisition(IFiltrePostAcquisition** out) noexcept = 0;
    virtual HRESULT CoFFT(IFFT** out) noexcept = 0;
    virtual HRESULT CoSynthese(ISynthese** out) noexcept = 0;
    virtual HRESULT CoFonctionCalcul(IFonctionCalcul** out) noexcept = 0;
    // Keeps the document (nil accepted), after rebuilding the model catalogue.
    virtual HRESULT Init(IEdition* edition) noexcept = 0;
    // Language code of the library's messages (1036 French, 1033 English, 1034 Spanish, 1025 Arabic).
    virtual HRESULT ChargeLangue(int32_t codeLangue) noexcept = 0;
    // Keeps the card whose logic ports formulas use; nil detaches it.
    virtual HRESULT ChangementCarte(ICarte* carte) noexcept = 0;
    // Releases the card, frees the shared rounding object, releases the document.
    virtual HRESULT CleanBeforeNil() noexcept = 0;
};

// The library's only export: creates the root and returns its ITraitement (one reference).
extern "C" typedef void (*TFct_CreateTraitement)(IUnknown** out);
