// What the acquisition record and panels ask of the main window. The main window installs its own
// host; without one (tests of a panel alone) every question gets the answer of an idle window.
#pragma once

#include <cstdint>
#include <string>

class TParametreAcquisition;

class THoteAcquisition {
public:
    virtual ~THoteAcquisition() = default;

    // Window state.
    virtual bool LectureEnCours() const { return false; }
    virtual bool InitEnCours() const { return false; }
    virtual bool FermetureEnCours() const { return false; }
    virtual bool AcquisitionEnCours() const { return false; }
    // Clears the document-saved flag.
    virtual void DocumentModifie() {}

    // Menu items of the modes ("Mode fréquencemètre", "Acquisition TRMS", "Watt / Joule"): ticked
    // and visible.
    virtual bool ModeFrequencemetre() const { return false; }
    virtual void SetModeFrequencemetre(bool) {}
    virtual bool AcquisitionTRMSActif() const { return false; }
    virtual bool WattJouleActif() const { return false; }
    virtual bool EtudeDesNerfActif() const { return false; }
    // The nerve-study mode switched (checks its menu item, sets up the panel and the card).
    virtual void ModeEtudeDesNerf(bool) {}
    // The nerve settings as text (empty without the nerve frame), and back (a text that cannot be read
    // raises its message).
    virtual std::string DataTextEtudeNerf() { return {}; }
    virtual void SetDataTextEtudeNerf(const std::string&) {}
    // Card and stimulation curve prepared for the nerve study (a new curve when asked).
    virtual void PreparationAcquisitionEtudeDesNerf(bool) {}
    // The card set for the set-point frame's outputs.
    virtual void PrePreparationAcquisition() {}
    // The acquisition panel's timing became valid (true) or invalid.
    virtual void CadencementPanneau(bool) {}
    // The XY page was chosen (true) or left: "Acquisition TRMS" is not offered there.
    virtual void PageXYChoisie(bool) {}
    // Automatic sensor detection allowed now (the program's rule and the window's permission).
    virtual bool DetectionAutorisee() const { return false; }

    // Outputs.
    virtual bool AvecFrameEmission() const { return false; }
    virtual bool OngletSortieDisponnible() const { return true; }
    virtual void VerifSiSortieDispo() {}
    virtual bool SortieActiveEtOk(const TParametreAcquisition& parametre, int32_t index) const;
    virtual void MAJGBF() {}
    // An output was switched on or off: trigger panel, hints and curves of the acquisition panel.
    virtual void SortieActiveChange() {}
    // The acquisition panel's duration/points/period trio computed again.
    virtual void TrioRecalcule() {}
    // "Emettre": the outputs alone.
    virtual void EmettreSorties() {}

    // Work plan and dashboard.
    virtual void ModifierCalibrageAuto() {}
    virtual void CalibrageGlobal() {}
    virtual void ModifierCalibrage_X(double) {}
    virtual void MAJTableauDeBord() {}

    // Starts an acquisition as the menu does (errors reported by the window's handler).
    virtual void LanceAcquisition() {}
    // Stops the running acquisition through the program's own stop path.
    virtual void ArreteAcquisition() {}
    // Gives the keyboard focus back to the main window.
    virtual void RendFocus() {}

    // A document notification, as the library's callback would send it.
    virtual void Avertir(int32_t type, int32_t parametre1, int32_t parametre2, const std::string& texte);
};

// The host in force (never null: an idle host when none is installed).
THoteAcquisition& HoteAcquisition();
void SetHoteAcquisition(THoteAcquisition* hote);
