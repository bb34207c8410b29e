/*
 * Holds the host in force, with a static idle one behind it, and gives the two default answers
 * that need the card or the message hub.
 */
#include "app/acquisition/hoteacquisition.h"

#include "app/acquisition/parametreacquisition.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "shared/safecall.h"

namespace {
THoteAcquisition gHoteRepos;
THoteAcquisition* gHote = nullptr;
} // namespace

THoteAcquisition& HoteAcquisition() { return gHote ? *gHote : gHoteRepos; }
// The pointer is not owned: pass nullptr before destroying the host.
void SetHoteAcquisition(THoteAcquisition* hote) { gHote = hote; }

bool THoteAcquisition::SortieActiveEtOk(const TParametreAcquisition& parametre, int32_t index) const {
    ICarte* carte = GetInstanceCarte();
    if (!carte) return false;
    TInfos infos;
    if (Failed(carte->Infos(&infos))) return false;
    // The motor set-point edition drives every output the card has.
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    // Here the output's own active flag and the clocking are not looked at.
    if (r && r->FDEFINE_MOTEUR) return index >= 0 && index < infos.NombreSortie;
    if (index < 0 || index >= infos.NombreSortie || !parametre.SortieActiveN(index)) return false;
    // An active output is accepted at once with clocking type 2; with another type, the RX4 test
    // decides.
    if (parametre.TypeCadencement() == 2) return true;
    return TIndexCarteEstRX4();
}

void THoteAcquisition::Avertir(int32_t type, int32_t parametre1, int32_t parametre2, const std::string& texte) {
    // Without a hub or message manager the notification is dropped.
    TGestionManager* hub = GetGestionManager();
    if (hub && hub->fManagerMessage) hub->fManagerMessage->AvertirProgramme(parametre1, parametre2, texte, type);
}
