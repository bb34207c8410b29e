// One list of sensor definitions (factory, maker-user, user or virtual), one file per definition named
// after its reference and hardware identifier.
#pragma once

#include "document/base/listefichiers.h"
#include "document/capteurs/capteur.h"

#include <functional>

class TMiniManagerCapteurs : public TListeFichiers<TCapteur> {
public:
    PIROX_COM_OBJECT(IManagerBase, IFichierXML, IDataXML)
    PIROX_CLASSE_PERSISTANTE

    // lectureSeule: the catalogue's read-only mode; null for a temporary list.
    TMiniManagerCapteurs(ICapteurs* capteurs, IEdition* edition, const WordBool* lectureSeule = nullptr);

    int32_t AjouteElement() override;
    void SupprimeElement(int32_t index) override;
    // The first definition, in list order, with that hardware identifier.
    TCapteur* RetrouveMateriel(int32_t idfMateriel) const;
    void Trier(const std::function<int(const TCapteur&, const TCapteur&)>& comparaison);

    // The braced identifier when the reference is empty, else "reference (hardware identifier)" in safe
    // characters; two definitions of the list that would share a name both get their identifier added.
    std::string NomBase(const TCapteur& c) const override;

protected:
    void DoCleanBeforeDestroy() override;

private:
    std::string NomRegle(const TCapteur& c) const;

    ICapteurs* fCapteurs;
    IEdition* fEdition;
};
