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
