// A smart sensor of the Q7 box as the calibration windows reach it (ICapteur_Q7), for tests: it runs
// the numbered steps of its calibration script, keeps what the steps prepared until it is written,
// logs every call, and gives the readings the test scripts (raw values in turn, the value of each
// mode, a step that fails, a script that cannot be loaded).
#pragma once

#include "shared/carte.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class TCapteurQ7Scripte : public TInterface_Object, public ICapteur_Q7 {
public:
    PIROX_COM_OBJECT(ICapteur_Q7)

    // "ChargeFichierEtalonnage <file>", "PasseValeur <i> <v>", "ValideEtape <n>", "Etalonne",
    // "Etalonnage <mode> <gain> <offset>", "Set_ModeAcq <m>" (values with %g).
    std::vector<std::string> Journal;

    // Steps 0 to NombreEtapes - 1 exist; the steps listed in Echecs fail ("Echec de l'étape n").
    int32_t NombreEtapes = 8;
    std::set<int32_t> Echecs;
    // Loading a script fails with this text when it is not empty.
    std::string RefusChargement;
    // Raw values given in turn by Get_ValeurEntier (the last one stays).
    std::deque<int32_t> ValeursEntier{512};
    // Value of each mode for ValeurAnalogiqueEtalonnage (0 for a mode not listed).
    std::map<int32_t, double> ValeursMode;
    double ValeurReel = 0;
    int32_t ModeAcq = 0;

    // What reached the sensor's memory: the script's calibration (Etalonne, the steps run since the
    // previous write) and the gains and offsets by mode (Etalonnage).
    int32_t EcrituresScript = 0;
    std::vector<int32_t> EtapesEcrites;
    std::map<int32_t, std::pair<double, double>> GainsEcrits;
    // Reference values 0 to 7 as the steps see them.
    double Reference[8] = {};

    // The calls of the journal that are script operations (reading calls left out).
    std::vector<std::string> Appels() const;

    HRESULT Get_ReglageAmpliUser(int32_t, int32_t* out) noexcept override;
    HRESULT Get_ReglageOffsetUser(int32_t, int32_t* out) noexcept override;
    HRESULT Get_ModeAcqToByte(int32_t, int32_t* out) noexcept override;
    HRESULT Get_ModeAcq(int32_t* out) noexcept override;
    HRESULT Set_ModeAcq(int32_t mode) noexcept override;
    HRESULT Get_ValeurEntier(int32_t* out) noexcept override;
    HRESULT Get_ValeurReel(double* out) noexcept override;
    HRESULT Get_NS(int32_t* out) noexcept override;
    HRESULT Set_NS(int32_t) noexcept override { return S_OK; }
    HRESULT Etalonnage(int32_t voie, double gain, double offset) noexcept override;
    HRESULT EnvoieModeAcq() noexcept override { return S_OK; }
    HRESULT PasseValeur(int32_t index, double valeur) noexcept override;
    HRESULT ValideEtape(int32_t index) noexcept override;
    HRESULT Etalonne() noexcept override;
    HRESULT ChargeFichierEtalonnage(const std::string& nomFichier) noexcept override;
    HRESULT ValeurAnalogiqueEtalonnage(int32_t mode, double* out) noexcept override;
    HRESULT ChargeDataEtalonnage(const std::string&) noexcept override { return S_OK; }
    HRESULT InitReglageUsine(int32_t) noexcept override { return S_OK; }
    HRESULT ProgrammeSegmentB(int32_t, WordBool, WordBool, WordBool, WordBool, WordBool, WordBool) noexcept override {
        return S_OK;
    }
    HRESULT RecupereValeur(int32_t index, double* out) noexcept override;
    HRESULT InitConstante() noexcept override { return S_OK; }
    HRESULT PasseConstante(const std::string&, double) noexcept override { return S_OK; }

private:
    std::vector<int32_t> fEtapesPreparees;
};
