/*
 * Gives short access to the current card, its inputs, outputs and acquisition, and to the
 * program's manager and configuration. The card is looked up again at each call, so nothing is
 * cached here. Without a card, the functions return an empty pointer, an empty optional, false or
 * 0 instead of raising an error.
 */
#include "app/acquisition/outilscarte.h"

#include "core/program/cartes.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "shared/safecall.h"

namespace outilscarte {

ICarte* Carte() { return GetInstanceCarte(); }

std::optional<TInfos> Infos() {
    ICarte* c = Carte();
    if (!c) return std::nullopt;
    TInfos i;
    OleCheck(c->Infos(&i));
    return i;
}

ComPtr<IEntrees> Entree(int32_t index) {
    ComPtr<IEntrees> e;
    if (ICarte* c = Carte()) OleCheck(c->Entrees(index, e.Put()));
    return e;
}

ComPtr<ISorties> Sortie(int32_t index) {
    ComPtr<ISorties> s;
    if (ICarte* c = Carte()) OleCheck(c->Sorties(index, s.Put()));
    return s;
}

ComPtr<IAcquisition> Acquisition() {
    ComPtr<IAcquisition> a;
    if (ICarte* c = Carte()) OleCheck(c->Acquisition(a.Put()));
    return a;
}

// Only inputs 4 to 7 qualify, and they map to sensors 0 to 3, so input 6 asks for sensor 2. A
// failed call gives an empty pointer, not an error.
ComPtr<ICapteur_Q7> CapteurQ7Entree(int32_t entree) {
    ComPtr<ICapteur_Q7> capteur;
    if (entree < 4 || entree > 7 || !(TIndexCarteEstQ7OuQ7B() || TIndexCarteEstQ7BT())) return capteur;
    ComPtr<ICarte_Q7> q7 = ComPtr<ICarte>(Carte()).As<ICarte_Q7>();
    if (q7 && Failed(q7->Capteurs(entree - 4, capteur.Put()))) capteur = nullptr;
    return capteur;
}

// A failing query counts as an absent card, so this test does not go through OleCheck.
bool Presente() {
    ICarte* c = Carte();
    if (!c) return false;
    WordBool p = WB_FALSE;
    if (Failed(c->Present(&p))) return false;
    return p != WB_FALSE;
}

std::unique_ptr<TCadencementCarte> Cadencement() {
    ICarte* c = Carte();
    if (!c) return nullptr;
    return std::make_unique<TCadencementCarte>(*c, IndexCarteCourante());
}

// Without a card, the limit is computed from a null pacing object.
int32_t NombrePointsMax(int32_t entrees, int32_t sorties) {
    auto c = Cadencement();
    return NombrePointsMaxParVoie(c.get(), entrees, sorties);
}

int32_t NombreEntree() {
    auto i = Infos();
    return i ? i->NombreEntree : 0;
}

int32_t IDFCapteur(int32_t entree) {
    ComPtr<IEntrees> e = Entree(entree);
    int32_t id = 0;
    if (e) OleCheck(e->Get_idFCapteur(&id));
    return id;
}

// The pointer is borrowed from the hub, which keeps its own reference.
IManagerAcquisition* Manager() {
    TGestionManager* hub = GetGestionManager();
    return hub ? hub->FManagerAcquisition.Get() : nullptr;
}

TConfiguration_Fonction_Reseau* Config() { return Configuration_Fonction_Reseau(); }

// Takes a pointer to a member, so one function reads any boolean of the configuration; no
// configuration reads as false.
bool Drapeau(bool TConfiguration_Fonction_Reseau::*champ) {
    TConfiguration_Fonction_Reseau* r = Config();
    return r && r->*champ;
}

} // namespace outilscarte
