// Edition managers of the instrument editions, libraries of the program's library folder each
// exporting Fct_Create ("libSrvManagerCourbePiroScope.so", "libSrvManagerAcquisitionPiroxChim.so",
// "libSrvManagerAcquisitionPiroSpec.so"). The program works without them: the feature that needs one
// is then disabled.
#pragma once

#include "shared/appareilserie.h"
#include "shared/elementbase.h"

struct IEdition;

inline constexpr const char* NomManagerCourbePiroScope = "libSrvManagerCourbePiroScope.so";
inline constexpr const char* NomManagerAcquisitionPiroxChim = "libSrvManagerAcquisitionPiroxChim.so";
inline constexpr const char* NomManagerAcquisitionPiroSpec = "libSrvManagerAcquisitionPiroSpec.so";

// The oscilloscope edition's curve manager: only handed to the oscilloscope driver.
struct IManagerCourbePiroScope : IUnknown {
    PIROX_IID("{7C1E5A42-93B0-4E6D-A2F5-1B8D3C60E7A9}")
    virtual HRESULT Set_Edition(IEdition* edition) noexcept = 0;
};

// The chemistry edition's acquisition manager: runs the kinetics and the titrations, creates their
// curves and graphs and drives the burette. Volumes in mL unless said otherwise; a device without
// driver is passed as null; Booleans are 16-bit.
struct IManagerAcquisitionPiroxChim : IUnknown {
    PIROX_IID("{5D2B8E14-6A3F-4C71-9B0E-2F4A7C91D3E6}")
    virtual HRESULT Set_Edition(IEdition* edition) noexcept = 0;
    virtual HRESULT TitrageAutomatique(IAppareilChimieCommande* commande, IAppareilChimie* appareil0,
                                       IAppareilChimie* appareil1, double volumeTotal, WordBool ajouter) noexcept = 0;
    // pause in seconds.
    virtual HRESULT TitrageDebitFixe(IAppareilChimieCommande* commande, IAppareilChimie* appareil0,
                                     IAppareilChimie* appareil1, double volumeTotal, double debit, double pause,
                                     WordBool ajouter) noexcept = 0;
    virtual HRESULT PreparerAffichage(IAppareilChimieCommande* commande, IAppareilChimie* appareil0,
                                      IAppareilChimie* appareil1, WordBool cinetique, WordBool ajouter,
                                      WordBool parametresModifies) noexcept = 0;
    // Times in seconds.
    virtual HRESULT Cinetique(IAppareilChimie* appareil0, IAppareilChimie* appareil1, double dureeTotale,
                              double intervalle, WordBool ajouter) noexcept = 0;
    virtual HRESULT AjusterTitrage(IAppareilChimieCommande* commande, double* volumeTotal, double* debit) noexcept = 0;
    virtual HRESULT AjusterCinetique(double* dureeTotale, double* intervalle) noexcept = 0;
    // The manual titration: the burette's graduation, then one point per volume poured.
    virtual HRESULT DebuterTitrageManuel(IAppareilChimie* appareil0, IAppareilChimie* appareil1, WordBool ajouter,
                                         double graduation) noexcept = 0;
    // volumeCumule in litres; the next volume proposed in mL.
    virtual HRESULT AcquerirPointTitrage(IAppareilChimie* appareil0, IAppareilChimie* appareil1, double volumeCumule,
                                         double* volumePropose) noexcept = 0;
    virtual HRESULT PeutRecommencer(WordBool* out) noexcept = 0;
    // The cumulated volume and the next proposed one, in mL.
    virtual HRESULT RecommencerDernierPoint(double* volumeCumule, double* volumePropose) noexcept = 0;
};

// The spectrometry edition's acquisition manager: spectra, kinetics at one wavelength and series
// against the concentration, with their curves and graphs. The first argument of every operation is
// the current spectrophotometer. Wavelengths in nm, times in seconds; Booleans are 16-bit.
struct IManagerAcquisitionPiroSpec : IUnknown {
    PIROX_IID("{A3F0C6D2-58E1-4B7A-9C24-6E1D8B0F4A57}")
    virtual HRESULT Set_Edition(IEdition* edition) noexcept = 0;
    // ligneDeBase: 0 computed again, 1 the previous one, 2 from the file.
    virtual HRESULT AcquerirSpectre(ISpectro* spectro, int32_t debut, int32_t fin, int32_t pas, WordBool ajouter,
                                    int32_t ligneDeBase) noexcept = 0;
    // mode: 0 spectrum, 1 kinetics, 2 against the concentration; the abscissa range of the graph.
    virtual HRESULT PreparerAffichage(ISpectro* spectro, int32_t mode, WordBool ajouter, double xMin, double xMax,
                                      int32_t reserve, WordBool uniteGL, const std::string& idfGraphique) noexcept = 0;
    virtual HRESULT AcquerirCinetique(ISpectro* spectro, double dureeTotale, double intervalle, WordBool ajouter,
                                      WordBool calibrer, int32_t longueurOnde) noexcept = 0;
    virtual HRESULT AjusterSpectre(ISpectro* spectro, int32_t* debut, int32_t* fin, int32_t* pas) noexcept = 0;
    virtual HRESULT AjusterCinetique(ISpectro* spectro, double* dureeTotale, double* intervalle) noexcept = 0;
    // A calibration series (avecDroite false) or the deduced concentration of the line y = pente·x +
    // ordonnee shown in the graph idfGraphique.
    virtual HRESULT PreparerConcentration(ISpectro* spectro, WordBool ajouter, int32_t longueurOnde, WordBool calibrer,
                                          WordBool uniteGL, WordBool avecDroite, double pente, double ordonnee,
                                          WordBool avecGraphique, const std::string& idfGraphique) noexcept = 0;
    // One sample: the concentration typed (series) or deduced (out).
    virtual HRESULT AcquerirConcentration(ISpectro* spectro, double* concentration) noexcept = 0;
    virtual HRESULT PeutRecommencer(ISpectro* spectro, WordBool* out) noexcept = 0;
    virtual HRESULT RecommencerDernierPoint(ISpectro* spectro, double* concentration) noexcept = 0;
};
