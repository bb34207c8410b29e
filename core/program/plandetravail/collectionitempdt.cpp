/*
 * Describes one saved window and the collection that holds them, and registers the item class by
 * name.
 */
#include "core/program/plandetravail/collectionitempdt.h"

// Ajoute() casts what Add() returns to TCollectionItemPDT without a check, and relies on the item
// class given here.
TCollectionPDT::TCollectionPDT() : TCollection(TCollectionItemPDT::StaticClassInfo()) {}

const TClasseInfo& TCollectionItemPDT::StaticClassInfo() {
    using P = TProp<TCollectionItemPDT>;
    using C = TCollectionItemPDT;
    // The enumeration names follow the order of TTypeFenetre, so a new kind goes at the same place
    // in both lists.
    static const TClasseInfo info(
        "TCollectionItemPDT", &TCollectionItem::StaticClassInfo(), FabriqueDe<TCollectionItemPDT>,
        {
            P::Booleen("Visible", &C::fVisible),
            P::ChaineLarge("Data", &C::FData),
            P::Champ("TypeFen", tkEnumeration, "TTypeFenetre", &C::FTypeFen,
                     {"TF_Graphique", "TF_Tableur", "TF_Afficheur", "TF_Calcul", "TF_Avance"}),
            P::ChaineLarge("IDF", &C::FIDF),
            P::Entier("Witdth", &C::FWitdth),
            P::Entier("Height", &C::FHeight),
            P::Entier("Left", &C::FLeft),
            P::Entier("Top", &C::FTop),
            P::ChaineLarge("Caption", &C::FCaption),
            P::Entier("Numero", &C::fNumero),
            P::Entier("ZOrder", &C::fZOrder),
        });
    return info;
}

const TClasseInfo& TCollectionPDT::StaticClassInfo() {
    // No factory is given, unlike for the item: the collection lives as a member of its owner.
    static const TClasseInfo info("TCollectionPDT", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}

namespace {
const TEnregistreClasse enregistreItemPDT(TCollectionItemPDT::StaticClassInfo());
}
