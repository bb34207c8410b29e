// The local configuration layer (".cfl" declarations, ".chr" options): what belongs to one
// computer — the card kind in use, the shared folder, library and driver files, data and skin
// folders. Its options are saved when it is freed.
#pragma once

#include "core/base/configuration/configurationfonction.h"

#include <string>

// Keys of the local layer, numbered by the ".cfl" file.
enum TTypeFonctionLocal : int32_t {
    FctL_TypeCarte = 0,
    FctL_RepertoirePartage = 1,
    FctL_OptionsProf = 2,
    FctL_FichiersPartages = 3,
    FctL_DLL_RX4 = 4,
    FctL_DLL_PCI = 5,
    FctL_DLL_Q7 = 6,
    FctL_DLL_ZELK = 7,
    FctL_DLL_Edition = 8,
    FctL_DLL_Traitement = 9,
    FctL_DLL_Acquisition = 10,
    FctL_Repertoire_Data = 11,
    FctL_Repertoire_Skin = 12,
    FctL_DLL_HOMR = 13,
    FctL_DLL_Q7BT = 14,
    FctL_SuiviUSB = 15,
};

class TConfiguration_Fonction_Local : public TConfiguration_Fonction {
public:
    TConfiguration_Fonction_Local(const std::string& aNomLogiciel, const std::string& aNomFichier_Option,
                                  const std::string& aNomFichier_Fonction);

    // Reads the overridden file and folder names; one that does not exist becomes empty.
    void ChargementNomDLLForce();

    const std::string& Nom_DLL_RX4() const { return FNom_DLL_RX4; }
    const std::string& Nom_DLL_PCI() const { return FNom_DLL_PCI; }
    const std::string& Nom_DLL_ZELK() const { return FNom_DLL_ZELK; }
    const std::string& Nom_DLL_HOMR() const { return FNom_DLL_HOMR; }
    const std::string& Nom_DLL_Q7() const { return FNom_DLL_Q7; }
    const std::string& Nom_DLL_Q7BT() const { return FNom_DLL_Q7BT; }
    const std::string& Nom_DLL_Edition() const { return FNom_DLL_Edition; }
    const std::string& Nom_DLL_Acquisition() const { return FNom_DLL_Acquisition; }
    const std::string& Nom_DLL_Traitement() const { return FNom_DLL_Traitement; }
    const std::string& Repertoire_Data() const { return FRepertoire_Data; }
    const std::string& Repertoire_Skin() const { return FRepertoire_Skin; }

    // Card kind of key 0 (0 when unset or unreadable).
    int32_t TypeCarte();

private:
    std::string FNom_DLL_RX4, FNom_DLL_PCI, FNom_DLL_ZELK, FNom_DLL_HOMR, FNom_DLL_Q7, FNom_DLL_Q7BT;
    std::string FNom_DLL_Edition, FNom_DLL_Acquisition, FNom_DLL_Traitement, FRepertoire_Data,
        FRepertoire_Skin;
};
