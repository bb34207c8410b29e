// How a sensor is calibrated: the dedicated window chosen by the sensor's GUID, else the generic
// two-point window whose result is written into the sensor as a linear formula.
#pragma once

#include "shared/capteurs.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class TFicheBaseEtalonnage;

// A calibration waiting for its turn after a detection.
struct TEtalonnage {
    ComPtr<ICapteur> Et_Capteur;
    bool Et_DeuxiemeVoie = false;
    int32_t Et_Voie = 0;
};
using TTableauEtalonnage = std::vector<TEtalonnage>;

// A dedicated window class: its name and its constructor (owner, input).
struct TMetaFicheBaseEtalonnage {
    std::string Nom;
    std::function<TFicheBaseEtalonnage*(QWidget* aOwner, int32_t aNumVoie)> Create;
};

class TGestionEtalonnage {
public:
    // The class name of the CO2-mode window, which works without showing itself unless the user
    // adjusts the sensor.
    static constexpr const char* NomFicheModeCO2 = "TficheEtalonnageKIVO_ModeCO2";

    // The sensor has a dedicated calibration window (membership by its braced GUID text, any case).
    static bool AvecFicheDediee(const std::string& aGuid);
    // The class name the choice table gives for that GUID (later rows win), with the pH and CO2 state
    // as it is; empty when no row names it.
    static std::string NomFicheEtalonnage(const std::string& aGuid);
    // The window class for the sensor (the pH sensor's question asked first); null when the table
    // names none or its class is not part of the program.
    static const TMetaFicheBaseEtalonnage* ObtenirFicheEtalonnage(ICapteur* aCapteurSpecifique, int32_t aNumeroEntree);
    static const TMetaFicheBaseEtalonnage* ObtenirFicheEtalonnage(const std::string& aGuid, int32_t aNumeroEntree);
    // A dedicated window class made available (the calibration windows register theirs).
    static void EnregistreClasse(TMetaFicheBaseEtalonnage aClasse);
    // Gives back the class removed (none when that name had no class).
    static std::optional<TMetaFicheBaseEtalonnage> RetireClasse(const std::string& aNom);

    // Calibrates the sensor on the input (-1: the user picks it). True only when the generic window
    // was confirmed and its result written (the sensor file is not saved).
    static bool Etalonne(ICapteur* aCapteur, int32_t aNumEntree, bool aForceEtalonnage, bool aDeuxiemeVoie,
                         int32_t aNumVoieST2);
    // The generic window with a free choice of input: its two coefficients when the user confirms;
    // the values typed must lie in the sensor's scale when it is given.
    static bool EtalonneLineaire(double& aAmpli, double& aOffset, double aEchelleMin = NAN, double aEchelleMax = NAN);
};

// "x*Ampli+Décalage", "(x-Décalage)/Ampli", and Ampli and Décalage in both coefficient lists.
void EcrireEtalonnageLineaire(ICapteur& aCapteur, double aAmpli, double aDecalage);
