// Fixed-capacity collections of the items of a card: 16 slots and an active index.
#pragma once

#include "drivers/framework/interfaceobjectsanscompteur2.h"

#include <array>
#include <cstdint>
#include <memory>

class TObjects {
public:
    static constexpr int32_t NB_EMPLACEMENTS = 16;

    TObjects() = default;
    TObjects(const TObjects&) = delete;
    TObjects& operator=(const TObjects&) = delete;
    // Frees every item held.
    virtual ~TObjects() = default;

    // Occupied slots, counted over the whole array (a hole does not stop the count).
    int32_t Count() const noexcept;
    int32_t FIndexActif = 0;

protected:
    // The item of slot n; nothing for an empty slot or an index outside 0..15.
    TInterface_Object_SansCompteur2* ItemBase(int32_t n) const noexcept;
    // Takes the object in slot n, freeing what the slot held; an index outside 0..15 frees the object
    // and raises.
    void PlaceBase(int32_t n, TInterface_Object_SansCompteur2* objet);

private:
    std::array<std::unique_ptr<TInterface_Object_SansCompteur2>, NB_EMPLACEMENTS> FItems;
};

// A collection of one item kind.
template <class T> class TObjectsDe : public TObjects {
public:
    T* Item(int32_t n) const noexcept { return static_cast<T*>(ItemBase(n)); }
    // Item FIndexActif (nothing when that slot is empty or outside the collection).
    T* Actif() const noexcept { return Item(FIndexActif); }
    // The collection owns the object from then on.
    void Place(int32_t n, T* objet) { PlaceBase(n, objet); }
};
