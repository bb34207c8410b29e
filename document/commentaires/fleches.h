// The arrows and lines of the graphs, and the block "BLOC-FLECHES".
#pragma once

#include "document/base/managerbase.h"
#include "document/commentaires/fleche.h"

class TFleches : public TManagerBase<IFleches, TFleche> {
public:
    PIROX_COM_OBJECT(IFleches, IManagerBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    explicit TFleches(IEdition* parent);

    // Deletes the arrows whose FIDFGraphique equals the given identifier; without a match the list
    // stays as it is.
    HRESULT SupprimerFlechesGraphique(TGUID idfGraphique) noexcept override;
    HRESULT Get_Fleche(int32_t index, IFleche** out) noexcept override;

    // Appends an arrow with the default fields of TFleche and returns its index, the last one.
    int32_t AjouteElement() override;

protected:
    void DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) override;
};
