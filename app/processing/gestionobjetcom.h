// The processing objects of the whole program, taken once from the processing root when the main
// window is created and released after the event loop, before the service hub.
#pragma once

#include "shared/unknown.h"

struct ITraitement;
struct IArrondie;
struct ITraitementCourbe2D;
struct ITraitementSpecifique;
struct IFiltrePostAcquisition;
struct IMesuresAutomatiques;
struct IDivers;
struct IMoteurCalcul;

class TGestionObjetCOM {
public:
    // Asks the root for its objects in a fixed order; a failure propagates.
    explicit TGestionObjetCOM(ITraitement* racine);
    ~TGestionObjetCOM();
    TGestionObjetCOM(const TGestionObjetCOM&) = delete;
    TGestionObjetCOM& operator=(const TGestionObjetCOM&) = delete;

    IArrondie* fArrondie = nullptr; // shared by the library, not counted
    ComPtr<ITraitementCourbe2D> fTraitementCourbe2D;
    ComPtr<ITraitementSpecifique> fTraitementSpecifique;
    ComPtr<IFiltrePostAcquisition> fFiltrePostAcquisition;
    ComPtr<IMesuresAutomatiques> fMesuresAutomatiques;
    ComPtr<IDivers> fDivers;
    ComPtr<IMoteurCalcul> fMoteurCalcul;
};

// The program's instance (nullptr before CreationGestionObjetCOM and after LibereGestionObjetCOM).
TGestionObjetCOM* GestionObjetCOM();
// Creates the instance from the processing root (replacing a former one).
void CreationGestionObjetCOM(ITraitement* racine);
void LibereGestionObjetCOM();
