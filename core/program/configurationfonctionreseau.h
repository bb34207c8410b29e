// The shared configuration layer (".cfg" declarations, ".opt" options with profiles): the features
// and acquisition modes of the edition, display and number settings, paths; the flags it caches.
#pragma once

#include "core/base/configuration/configurationfonction.h"
#include "core/program/typefonction.h"

#include <string>

class TConfiguration_Fonction_Reseau : public TConfiguration_Fonction {
public:
    TConfiguration_Fonction_Reseau(const std::string& aNomLogiciel, const std::string& aNomFichier_Option,
                                   const std::string& aNomFichier_Fonction);

    using TConfiguration_Fonction::GetValueBoolean;
    using TConfiguration_Fonction::GetValueDouble;
    using TConfiguration_Fonction::GetValueInteger;
    using TConfiguration_Fonction::GetValueString;
    using TConfiguration_Fonction::SetValue;
    using TConfiguration_Fonction::SetValueDefaut;
    bool GetValueBoolean(TTypeFonction f) { return TConfiguration_Fonction::GetValueBoolean(f); }
    std::string GetValueString(TTypeFonction f) { return TConfiguration_Fonction::GetValueString(f); }
    int32_t GetValueInteger(TTypeFonction f) { return TConfiguration_Fonction::GetValueInteger(f); }
    double GetValueDouble(TTypeFonction f) { return TConfiguration_Fonction::GetValueDouble(f); }

    // Refills every cached flag from the current values.
    void MAJ();

    // The options come from the teacher's copy.
    bool ChargementOPT_Prof = false;

    // Cached flags.
    bool FDEFINE_Carte = false, FMesureAutoReduit = false, FModelisation_Estimation = false;
    bool FModedifferentiel = false, FMinichronometre = false, FDEFINE_Nerf = false;
    bool FDEFINE_PRO = false, FDEFINE_BIO = false, FDEFINE_Junior = false, FDEFINE_QXL = false;
    bool FDEFINE_CHIM = false, FDEFINE_SCOPE = false, FDEFINE_SPEC = false, FDEFINE_MOTEUR = false;
    bool FDEFINE_GKORDAVI = false, FDEFINE_VORSA = false;
    bool FDEFINE_FrameAcquisition = false, FDEFINE_FrameEmmission = false;
    bool FDEFINE_FeuilleCalcul = false, FDEFINE_TABLEUR = false, FDEFINE_AVI = false,
         FDEFINE_AFFICHEUR = false;
    bool FDEFINE_MODELISATION = false, FDEFINE_PasChoixMosaique = false, FDEFINE_FFT = false;
    bool FDEFINE_ExcecuterCorvalin = false, FDEFINE_ExporterCorvalin = false;
    bool FDEFINE_PasAFFICHEURAnalogique = false, FDEFINE_MARQUEURS_PRESENTS_SUR_AFFICHEUR = false;
    bool FDEFINE_MODELISATION_GRAPHIQUE = false, FMarqueur_Acquisition = false, fCapture_Video = false;
    bool FAcq_Temporel = false, FAcq_Temporel_TRMS = false, FAcq_Temporel_Periodique = false;
    bool FAcq_XY = false, FAcq_PasAPas_Normal = false, FAcq_PasAPas_Titrage = false;
    bool FModuleSortie = false, FModuleLogique = false, FArrondirTempsTotal = false;
    int32_t FTypeNotation = 0;
    bool FDetectionCapteur = false;
    std::string FNomSkin;
    int32_t fSeuilMin = 0, fSeuilMax = 0;
    double fSeuilZero = 0;
    bool FUnitesAutomatiques = false, FReticulePrecisionLimite = false;
    bool FAcq_Wattmetre = false, FAcq_Frequencemetre = false;

    // Key 120 with the Q7 as current card kind; key 121 with the RX4.
    bool Acq_Wattmetre() const;
    bool Acq_Frequencemetre() const;
    // Key 122 (every supported system counts as recent enough).
    bool Capture_Video() const { return fCapture_Video; }
    bool DEFINE_ModuleSerie() const { return FDEFINE_CHIM || FDEFINE_SCOPE || FDEFINE_SPEC; }
    // Store the cached field and the user's value of key 73, respectively 81.
    void SetDetectionCapteur(bool b);
    void SetNomSkin(const std::string& nom);

    // Edition names, compared in upper case with the software name; the plain "pirox" reads as
    // the professional edition.
    static constexpr const char* NomsEditions[10] = {
        "PiroxPro",   "PiroxBio",  "PiroxJunior", "PiroxQXL",     "PiroxChim",
        "PiroxScope", "PiroxSpec", "PiroxMoteur", "PiroxKordavi", "PiroxVorsa"};

private:
    bool Booleen(TTypeFonction f);
    int32_t Entier(TTypeFonction f);
};
