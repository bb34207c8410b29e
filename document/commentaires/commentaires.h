// The comments of the graphs, and the block "BLOC-COMMENTAIRES".
#pragma once

#include "document/base/managerbase.h"
#include "document/commentaires/commentaire.h"

// Specialises the general manager for comments, adding removal by graph and renaming of variables
// in the texts. The comments belong to the inherited list.
class TCommentaires : public TManagerBase<ICommentaires, TCommentaire> {
public:
    PIROX_COM_OBJECT(ICommentaires, IManagerBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    explicit TCommentaires(IEdition* parent);

    HRESULT SupprimerCommentairesGraphique(TGUID idfGraphique) noexcept override;
    HRESULT Get_Commentaire(int32_t index, ICommentaire** out) noexcept override;
    // Matches names written between # signs, ignoring case; a blank old name changes nothing.
    HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept override;

    int32_t AjouteElement() override;

protected:
    void DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) override;
};
