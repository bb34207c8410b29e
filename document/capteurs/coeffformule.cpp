/*
 * Describes the two saved properties of a formula coefficient, Nom and Valeur, on top of those of
 * TCollectionItem; the description is built once, when the registration below first asks for it.
 */
#include "document/capteurs/coeffformule.h"

const TClasseInfo& TCoeffFormule::StaticClassInfo() {
    using P = TProp<TCoeffFormule>;
    static const TClasseInfo info("TCoeffFormule", &TCollectionItem::StaticClassInfo(), FabriqueDe<TCoeffFormule>,
                                  {
                                      P::ChaineLarge("Nom", &TCoeffFormule::Nom),
                                      P::Reel("Valeur", &TCoeffFormule::Valeur),
                                  });
    return info;
}

// Saved collections recreate their items by class name.
static const TEnregistreClasse enregistrement(TCoeffFormule::StaticClassInfo());
