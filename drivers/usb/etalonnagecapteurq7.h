// Calibration script of a Q7 smart sensor: an ordered list of steps, saved as a ".ec7" file (object
// XML under the root "ETALONNAGE_CPT_Q7", UTF-16LE with a byte-order mark). A script is checked whole
// before it replaces the one in memory, so that a damaged or unknown script never reaches a sensor.
#pragma once

#include "core/base/texte/fctguid.h"
#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"

#include <string>
#include <string_view>

enum TTypeEtalonnage { TE_Usine, TE_User };
enum TTypeEtape { TE_Calcul, TE_ControleSAR, TE_ControleDirect, TE_Acquisition, TE_ZeroKIVO, TE_GainKIVO };
enum TCibleResultat {
    CR_RIEN,
    CR_Pot0, CR_Pot1, CR_Pot2, CR_Pot3, CR_Pot4, CR_Pot5, CR_Pot6, CR_Pot7,
    CR_PWM,
    CR_A0, CR_A1, CR_A2, CR_A3,
    CR_B0, CR_B1, CR_B2, CR_B3,
    CR_Temp0, CR_Temp1, CR_Temp2, CR_Temp3, CR_Temp4, CR_Temp5, CR_Temp6, CR_Temp7,
    CR_Ech0, CR_Ech1, CR_Ech2, CR_Ech3, CR_Ech4, CR_Ech5, CR_Ech6, CR_Ech7,
};
enum TPotentiometreARegler { PR_Pot0, PR_Pot1, PR_Pot2, PR_Pot3, PR_Pot4, PR_Pot5, PR_Pot6, PR_Pot7, PR_PWM, PR_AUCUN };
enum TTypeReglage { TR_Numerique, TR_Analogique, TR_HIOKI, TR_Dumi, TR_KIVO };
enum TTypeSAR { TS_PlusPres, TS_Inferieure, TS_Superieur };
enum TModeAcq { MA_Defaut, MA_0, MA_1, MA_2, MA_3, MA_4, MA_5, MA_6, MA_7 };

class TEtape_EtalonnageCapteurQ7 : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    TGUID IDF{};
    TTypeEtape TypeEtape = TE_Calcul;
    std::string FormuleMath;
    TCibleResultat CibleResultat = CR_RIEN;
    TPotentiometreARegler PotentiometreARegler = PR_Pot0;
    int32_t TempsEtablissement = 0;
    bool ReglageSensMontant = false;
    TTypeReglage TypeReglage = TR_Numerique;
    TTypeSAR TypeSAR = TS_PlusPres;
    TModeAcq ModeAcq = MA_Defaut;

    std::string TexteIDF() const { return GUIDToString(IDF); }
    void SetTexteIDF(const std::string& texte) { IDF = TFctGuid::StringToGuidSecurise(texte); }
};

class TEtalonnageCapteurQ7 : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Racine = "ETALONNAGE_CPT_Q7";
    // Bounds of what a script may hold.
    static constexpr int MaxEtapes = 1000;
    static constexpr int32_t MaxTempsEtablissement = 600000; // ms
    static constexpr size_t MaxLongueurFormule = 4096;
    static constexpr size_t MaxTailleFichier = 16 * 1024 * 1024;

    TGUID IDF{};
    TCollection Etapes{TEtape_EtalonnageCapteurQ7::StaticClassInfo()};
    int32_t AdresseCapteur = 0;
    TTypeEtalonnage TypeEtalonnage = TE_Usine;

    int NombreEtapes() const { return Etapes.Count(); }
    TEtape_EtalonnageCapteurQ7& Etape(int index) const;
    TEtape_EtalonnageCapteurQ7& AjouteEtape() { return *static_cast<TEtape_EtalonnageCapteurQ7*>(Etapes.Add()); }

    // Writes the script to a temporary file beside the target, then renames it over the target: a
    // failed write leaves the previous file as it was.
    void EnregistrerFichier(const std::string& aNomFichier);
    // Reads a script file; "Nom de fichier vide", "Nom de fichier invalide", or the checks of
    // ChargeData. The script in memory changes only when the file is sound.
    void LireFichier(const std::string& aNomFichier);
    // Loads a script from XML text holding the root element, after checking it whole.
    void ChargeData(std::string_view texte);
    // The checks of ChargeData alone: raises a French message naming the fault, or returns.
    static void Verifie(std::string_view texte);

    std::string TexteIDF() const { return GUIDToString(IDF); }
    void SetTexteIDF(const std::string& texte) { IDF = TFctGuid::StringToGuidSecurise(texte); }
};
