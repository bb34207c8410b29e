// One list of units (the maker's factory units, the maker's units as the user changed them, or the
// user's own units).
#pragma once

#include "document/base/managerbase.h"
#include "document/unites/unite.h"

#include <functional>

class TMiniManagerUnites : public TManagerBase<IManagerBase, TUnite> {
public:
    PIROX_COM_OBJECT(IManagerBase, IFichierXML, IDataXML)

    TMiniManagerUnites(IUnites* unites, IEdition* edition);

    int32_t AjouteElement() override;
    void SupprimeElement(int32_t index) override;
    // Appends a unit made elsewhere.
    void AjouteUnite(const ComPtr<TUnite>& unite);
    // Position of a unit in this list, -1 when absent.
    int32_t Position(const TUnite* unite) const;
    // Sort in place, ascending by the comparison (<0, 0, >0).
    void Trier(const std::function<int(const TUnite&, const TUnite&)>& comparaison);
    void Oublie();

protected:
    void DoCleanBeforeDestroy() override;

private:
    IUnites* fUnites;
    IEdition* fEdition;
};
