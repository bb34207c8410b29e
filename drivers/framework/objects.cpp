/*
 * Implements the slot storage beneath the typed collections, where each occupied slot owns its
 * item.
 */
#include "drivers/framework/objects.h"

#include <stdexcept>

int32_t TObjects::Count() const noexcept {
    int32_t n = 0;
    for (const auto& item : FItems)
        if (item) ++n;
    return n;
}

TInterface_Object_SansCompteur2* TObjects::ItemBase(int32_t n) const noexcept {
    if (n < 0 || n >= NB_EMPLACEMENTS) return nullptr;
    return FItems[static_cast<size_t>(n)].get();
}

void TObjects::PlaceBase(int32_t n, TInterface_Object_SansCompteur2* objet) {
    // Ownership is taken before the index check, so the throw below also frees the object.
    std::unique_ptr<TInterface_Object_SansCompteur2> tenu(objet);
    if (n < 0 || n >= NB_EMPLACEMENTS) throw std::out_of_range("TObjects: emplacement hors de 0..15");
    auto& place = FItems[static_cast<size_t>(n)];
    // Moving the same pointer into its own slot would delete the object and leave the slot
    // dangling.
    if (place.get() == objet) {
        (void)tenu.release();
        return;
    }
    place = std::move(tenu);
}
