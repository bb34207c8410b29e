// One saved window of the work plan: its kind, place and size, caption and own data.
#pragma once

#include "core/base/xml/collection.h"

#include <cstdint>
#include <string>

enum TTypeFenetre : int32_t { TF_Graphique, TF_Tableur, TF_Afficheur, TF_Calcul, TF_Avance };
inline constexpr int NombreTypesFenetre = 5;

class TCollectionItemPDT : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    TTypeFenetre FTypeFen = TF_Graphique;
    // Pixels, relative to the main window's client area ("Witdth" is the saved spelling).
    int32_t FWitdth = 0, FHeight = 0, FTop = 0, FLeft = 0;
    std::string FCaption, FIDF, FData;
    int32_t fNumero = 0, fZOrder = 0;
    bool fVisible = true;
};

class TCollectionPDT : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionPDT();
    TCollectionItemPDT* Item(int index) const { return TCollection::Item<TCollectionItemPDT>(index); }
    TCollectionItemPDT* Ajoute() { return static_cast<TCollectionItemPDT*>(Add()); }
};
