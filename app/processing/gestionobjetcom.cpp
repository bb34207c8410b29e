/*
 * Keeps the one program-wide set of processing objects, obtained from a root interface.
 * GestionObjetCOM gives null until CreationGestionObjetCOM has run and again after
 * LibereGestionObjetCOM, so callers depend on that order.
 */
#include "app/processing/gestionobjetcom.h"

#include "shared/arrondie.h"
#include "shared/importexport.h"
#include "shared/moteurcalcul.h"
#include "shared/safecall.h"
#include "shared/traitement.h"
#include "shared/traitementcourbes.h"
#include "shared/traitementspecifique.h"
#include "shared/filtres.h"

#include <memory>

namespace {
std::unique_ptr<TGestionObjetCOM>& Instance() {
    static std::unique_ptr<TGestionObjetCOM> i;
    return i;
}
} // namespace

TGestionObjetCOM::TGestionObjetCOM(ITraitement* racine) {
    // A null root leaves the members null and raises no error.
    if (racine) {
        OleCheck(racine->CoArrondie(&fArrondie));
        OleCheck(racine->CoTraitementCourbe2D(fTraitementCourbe2D.Put()));
        OleCheck(racine->CoTraitementSpecifique(fTraitementSpecifique.Put()));
        OleCheck(racine->CoFiltrePostAcquisition(fFiltrePostAcquisition.Put()));
        OleCheck(racine->CoMesuresAutomatiques(fMesuresAutomatiques.Put()));
        OleCheck(racine->CoDivers(fDivers.Put()));
        OleCheck(racine->CoMoteurCalcul(fMoteurCalcul.Put()));
    }
}

TGestionObjetCOM::~TGestionObjetCOM() {
    // The objects are let go in the reverse of the order the constructor took them.
    fMoteurCalcul = nullptr;
    fDivers = nullptr;
    fMesuresAutomatiques = nullptr;
    fFiltrePostAcquisition = nullptr;
    fTraitementSpecifique = nullptr;
    fTraitementCourbe2D = nullptr;
    fArrondie = nullptr;
}

TGestionObjetCOM* GestionObjetCOM() {
    return Instance().get();
}

void CreationGestionObjetCOM(ITraitement* racine) {
    // Destroyed first, so two sets never coexist; if the new constructor throws, the instance
    // stays null.
    Instance().reset();
    Instance() = std::make_unique<TGestionObjetCOM>(racine);
}

void LibereGestionObjetCOM() {
    Instance().reset();
}
