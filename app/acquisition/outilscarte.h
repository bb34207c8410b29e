// Short access to the card in use, the acquisition library and the configuration for the
// acquisition windows; every accessor answers "none" when the thing is missing.
#pragma once

#include "core/program/cadencement/cadencementcarte.h"
#include "shared/acquisition.h"
#include "shared/carte.h"

#include <memory>
#include <optional>
#include <string>

class TConfiguration_Fonction_Reseau;

namespace outilscarte {

ICarte* Carte();
std::optional<TInfos> Infos();
ComPtr<IEntrees> Entree(int32_t index);
ComPtr<ISorties> Sortie(int32_t index);
ComPtr<IAcquisition> Acquisition();
// The card answers (ICarte.Present); false without a card.
bool Presente();
// The sampling routines' view of the card (null without a card).
std::unique_ptr<TCadencementCarte> Cadencement();
int32_t NombrePointsMax(int32_t entrees, int32_t sorties);
int32_t NombreEntree();
int32_t IDFCapteur(int32_t entree);
// The smart sensor of input 4 to 7 on the Q7 kinds (Q7, Q7B, Q7BT); null otherwise.
ComPtr<ICapteur_Q7> CapteurQ7Entree(int32_t entree);

IManagerAcquisition* Manager();
TConfiguration_Fonction_Reseau* Config();
// A flag of the shared configuration layer, false without one.
bool Drapeau(bool TConfiguration_Fonction_Reseau::*champ);

} // namespace outilscarte
