// The study-board edition in the main window: the board's two panels in the parameter panel, its
// curves, the 400 ms reading of its state while no conversion runs, the start from the acquisition
// command, Escape during a conversion, and the simulated RX4 box (with the board on its ports) when no
// real box is found and the simulated devices are allowed.
#pragma once

class TFicheMainBase;
class TBoitierRX4Simule;

// At the window's creation (nothing outside the study-board edition).
void InstallePlatineADDA(TFicheMainBase& fiche);
// At its first show: the curves, the board's values, the set-up written again at the next reading.
void PremierAffichagePlatine(TFicheMainBase& fiche);
// Before the document is emptied (a new one, or one about to be read): the conversion stops.
void AvantNouveauDocumentPlatine(TFicheMainBase& fiche);
// After it was emptied: a new document (aTotalite) gets the board's curves and display again.
void NouveauDocumentPlatine(TFicheMainBase& fiche, bool aTotalite);
// A document was read: the board takes back its curves by their names (made and shown when missing).
void DocumentLuPlatine(TFicheMainBase& fiche);
// The acquisition command: starts a conversion unless one runs; false outside the edition.
bool ActionAcquisitionPlatine();
// The window closes: the conversion machine goes idle.
void FermeturePlatine();
// The window goes: the panels, the board and the simulated box are freed.
void LiberePlatineProgramme();
// The simulated box the program uses (nullptr with a real box or outside the edition).
TBoitierRX4Simule* BoitierRX4SimuleProgramme();
