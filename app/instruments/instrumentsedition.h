// The serial instruments of the instrument editions, held for the main window: the drivers of the
// drivers folder, the serial-device managers of each role, the edition managers, and the edition's
// acquisition panel with its acquisition command. Created when the main window is built, freed
// before it goes.
#pragma once

#include "drivers/serie/dllappareil.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "shared/managersedition.h"

#include <functional>
#include <memory>

class QWidget;

class TFicheMainBase;
class TFrameAcquisitionChim;
class TFrameAcquisitionSpec;
class TFrameOscilloscope;

class TInstrumentsEdition {
public:
    explicit TInstrumentsEdition(TFicheMainBase& fiche);
    ~TInstrumentsEdition();
    TInstrumentsEdition(const TInstrumentsEdition&) = delete;
    TInstrumentsEdition& operator=(const TInstrumentsEdition&) = delete;

    // "Acquisition des entrées" of the instrument editions.
    void Acquisition();

    std::unique_ptr<TGestionDLLAppareil> FGestionAppaeilSerie;
    std::unique_ptr<TGestionPiloteScope> FGestionPiloteAppareilSerie;
    ComPtr<IManagerCourbePiroScope> FManagerCourbePiroScope;
    TFrameOscilloscope* FrameOscilloscope = nullptr;
    // Chemistry edition: measuring devices 0 and 1, the controlled device (burette), the manager.
    std::unique_ptr<TGestionPiloteAppareilSerie> FGestionPiloteAppareilSerie0, FGestionPiloteAppareilSerie1,
        FGestionPiloteAppareilSerieCommande;
    ComPtr<IManagerAcquisitionPiroxChim> FManagerAcquisitionPiroxChim;
    TFrameAcquisitionChim* FrameAcquisitionChim = nullptr;
    // Spectrometry edition: the spectrophotometer, the manager.
    std::unique_ptr<TGestionPiloteAppareilSerie> FGestionPiloteAppareilSerie2;
    ComPtr<IManagerAcquisitionPiroSpec> ManagerAcquisitionPiroSpec;
    TFrameAcquisitionSpec* FrameAcquisitionSpec = nullptr;

private:
    // The main window's acquisition wrapper around a frame's acquisition.
    void Enveloppe(const std::function<void()>& acquisition);
    void RecalculeFormules();
    // In the main window's parameter panel.
    void Place(QWidget* frame);

    TFicheMainBase& fFiche;
};

// The main window's instruments (nullptr outside the instrument editions).
TInstrumentsEdition* InstrumentsEdition();
// Built by the main window at its creation, in the instrument editions only; freed before the hub.
void CreeInstrumentsEdition(TFicheMainBase& fiche);
void LibereInstrumentsEdition();

// An edition manager of the program's library folder, or empty when it is absent or fails.
ComPtr<IUnknown> ChargeManagerEdition(const std::string& nomFichier);
