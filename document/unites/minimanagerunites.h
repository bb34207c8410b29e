// One list of units (the maker's factory units, the maker's units as the user changed them, or the
// user's own units), one file per unit named after its identifier.
#pragma once

#include "document/base/listefichiers.h"
#include "document/unites/unite.h"

#include <functional>

class TMiniManagerUnites : public TListeFichiers<TUnite> {
public:
    PIROX_COM_OBJECT(IManagerBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    // lectureSeule: the catalogue's read-only mode; null for a temporary list.
    TMiniManagerUnites(IUnites* unites, IEdition* edition, const WordBool* lectureSeule = nullptr);

    int32_t AjouteElement() override;
    void SupprimeElement(int32_t index) override;
    // Appends a unit made elsewhere.
    void AjouteUnite(const ComPtr<TUnite>& unite);
    // Position of a unit in this list, -1 when absent.
    int32_t Position(const TUnite* unite) const;
    // Sort in place, ascending by the comparison (<0, 0, >0).
    void Trier(const std::function<int(const TUnite&, const TUnite&)>& comparaison);
    void Oublie();

    std::string NomBase(const TUnite& u) const override { return u.GetIDFText(); }

protected:
    void DoCleanBeforeDestroy() override;

private:
    IUnites* fUnites;
    IEdition* fEdition;
};
