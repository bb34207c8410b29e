/*
 * Reads one computer's local overrides from the configuration values and checks them against the
 * disk. ChargementNomDLLForce fills the name fields that the accessors return, so those stay empty
 * until it has run. TypeCarte instead reads its value again at each call.
 */
#include "core/program/configurationfonctionlocal.h"

#include <filesystem>

TConfiguration_Fonction_Local::TConfiguration_Fonction_Local(const std::string& aNomLogiciel,
                                                             const std::string& aNomFichier_Option,
                                                             const std::string& aNomFichier_Fonction)
    : TConfiguration_Fonction(aNomLogiciel, false, aNomFichier_Option, aNomFichier_Fonction) {}

// A name that fails its check is emptied, which callers see as no override.
void TConfiguration_Fonction_Local::ChargementNomDLLForce() {
    auto Fichier = [&](int32_t cle, std::string& champ) {
        champ = GetValueString(cle);
        // Passing an error_code makes a failed check, such as a denied folder, count as not found
        // instead of throwing.
        std::error_code e;
        if (!champ.empty() && !std::filesystem::is_regular_file(champ, e)) champ.clear();
    };
    auto Dossier = [&](int32_t cle, std::string& champ) {
        champ = GetValueString(cle);
        std::error_code e;
        if (!champ.empty() && !std::filesystem::is_directory(champ, e)) champ.clear();
    };
    Fichier(FctL_DLL_PCI, FNom_DLL_PCI);
    Fichier(FctL_DLL_RX4, FNom_DLL_RX4);
    Fichier(FctL_DLL_Q7, FNom_DLL_Q7);
    Fichier(FctL_DLL_Q7BT, FNom_DLL_Q7BT);
    Fichier(FctL_DLL_ZELK, FNom_DLL_ZELK);
    Fichier(FctL_DLL_HOMR, FNom_DLL_HOMR);
    Fichier(FctL_DLL_Edition, FNom_DLL_Edition);
    Fichier(FctL_DLL_Traitement, FNom_DLL_Traitement);
    Fichier(FctL_DLL_Acquisition, FNom_DLL_Acquisition);
    Dossier(FctL_Repertoire_Data, FRepertoire_Data);
    Dossier(FctL_Repertoire_Skin, FRepertoire_Skin);
}

int32_t TConfiguration_Fonction_Local::TypeCarte() {
    try {
        return GetValueInteger(FctL_TypeCarte);
    } catch (const std::exception&) {
        // 0 is IC_Aucune, so an unreadable kind means no card.
        return 0;
    }
}
