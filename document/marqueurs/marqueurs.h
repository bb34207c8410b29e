// The list of acquisition markers, and the block "BLOC-MARQUEURACQUISITION".
#pragma once

#include "document/base/managerbase.h"
#include "document/marqueurs/marqueur.h"

// Order matters: a new marker goes to the end, so existing positions do not move, and both
// MarqueurLibre and DernierMarqueur search from the start of the list.
class TMarqueurs : public TManagerBase<IMarqueurs, TMarqueur> {
public:
    PIROX_COM_OBJECT(IMarqueurs, IManagerBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    explicit TMarqueurs(IEdition* parent);

    HRESULT Get_Marqueur(int32_t index, IMarqueur** out) noexcept override;
    HRESULT MarqueurLibre(IMarqueur** out) noexcept override;
    HRESULT DernierMarqueur(IMarqueur** out) noexcept override;
    HRESULT EffacerDerniereAcquisition() noexcept override;
    HRESULT InitDerniereAcquisition() noexcept override;
    HRESULT RechercherMarqueur(TGUID idf, IMarqueur** out) noexcept override;

    // Returns the position of the added marker, which has no time yet and so counts as free.
    int32_t AjouteElement() override;
    // Documents written under the property's older name load as well.
    void SetDataXML(const std::string& tag, std::string_view texte) override;

protected:
    void DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) override;
};
