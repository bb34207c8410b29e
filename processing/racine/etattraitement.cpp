/*
 * Holds the state shared by the whole processing library: two reference-counted interface
 * pointers, the language code, a table of factories and a list of rebuild callbacks. Other units
 * fill the table and the list through functions that return true, and the root object later looks
 * up a factory or runs the callbacks. Nothing here takes a lock.
 */
#include "processing/racine/etattraitement.h"

#include "shared/edition.h"

#include <array>
#include <vector>

namespace {
IUnknown* gEdition = nullptr; // an IEdition
IUnknown* gCarte = nullptr;   // an ICarte

// A function-local static is built on first use, so a registration made by another unit's static
// initialiser finds it ready. The {} leaves unregistered slots null.
std::array<TFonctionFabrique, static_cast<size_t>(TFabrique::Nombre)>& Fabriques() {
    static std::array<TFonctionFabrique, static_cast<size_t>(TFabrique::Nombre)> f{};
    return f;
}
std::vector<void (*)()>& Reconstructions() {
    static std::vector<void (*)()> r;
    return r;
}

// AddRef comes before Release so that setting the object already held cannot drop its last
// reference. The global is updated before the Release, so code run by that Release reads the new
// pointer.
void Remplace(IUnknown*& garde, IUnknown* nouveau) {
    if (nouveau) nouveau->AddRef();
    IUnknown* ancien = garde;
    garde = nouveau;
    if (ancien) ancien->Release();
}
} // namespace

namespace etat_traitement {
// The pointer is borrowed: no reference is added for the caller.
IEdition* Edition() {
    return static_cast<IEdition*>(gEdition);
}
ICarte* Carte() {
    return reinterpret_cast<ICarte*>(gCarte);
}
void SetEdition(IEdition* edition) {
    Remplace(gEdition, edition);
}
void SetCarte(ICarte* carte) {
    Remplace(gCarte, reinterpret_cast<IUnknown*>(carte));
}
int32_t& CodeLangue() {
    static int32_t c = 1036;
    return c;
}
} // namespace etat_traitement

bool EnregistreFabrique(TFabrique slot, TFonctionFabrique fabrique) {
    // A second registration replaces the first. The slot is not range-checked, so it must be below
    // Nombre.
    Fabriques()[static_cast<size_t>(slot)] = fabrique;
    return true;
}
TFonctionFabrique Fabrique(TFabrique slot) {
    return Fabriques()[static_cast<size_t>(slot)];
}

bool EnregistreReconstruction(void (*reconstruit)()) {
    Reconstructions().push_back(reconstruit);
    return true;
}
void Reconstruit() {
    // Callbacks run in registration order, and one registered twice runs twice. An exception from
    // one skips those after it.
    for (auto f : Reconstructions())
        f();
}
