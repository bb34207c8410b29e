// Library-wide state of the processing library, and the factories of its processing objects.
#pragma once

#include "shared/traitement.h"

#include <cstdint>
#include <functional>

namespace etat_traitement {
// The document and the card given to the root (nil until Init / ChangementCarte). The card's
// interface derives from IUnknown alone, so one pointer serves both views.
IEdition* Edition();
ICarte* Carte();
void SetEdition(IEdition* edition);
void SetCarte(ICarte* carte);
// Language code of the library's messages.
int32_t& CodeLangue();
} // namespace etat_traitement

// The processing objects that the root hands out, one slot per factory operation.
enum class TFabrique {
    TraitementCourbe2D,
    TraitementSpecifique,
    MesuresAutomatiques,
    Modelisateur,
    Import,
    Export,
    Divers,
    CalculFiltre,
    FiltreTempsReel,
    FiltrePostAcquisition,
    FFT,
    Synthese,
    Nombre
};

// Creates a new object and hands out its interface of the slot (one reference) through out.
using TFonctionFabrique = void (*)(void** out);
// Registered at load by the unit that builds the object; returns true so that it can initialise
// a static.
bool EnregistreFabrique(TFabrique slot, TFonctionFabrique fabrique);
TFonctionFabrique Fabrique(TFabrique slot);

// Work that Init and ChargeLangue redo (the model catalogue follows the document and language).
bool EnregistreReconstruction(void (*reconstruit)());
void Reconstruit();
