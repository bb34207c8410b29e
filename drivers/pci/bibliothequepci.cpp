// Entry of libKaltoPCI.so: Fct_Create builds the card. The card is reached through the access layer;
// when no backend was chosen, the simulated card stands in for it (paced by the real clock), unless
// PIROX_BOITIER_SIMULE=0 turns the simulated devices off: the card is then absent.
#include "drivers/pci/carte_pci.h"
#include "sim/pci/cartepcisimulee.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<bool> gSimuleeUtilisee{false};

bool SimuleeAutorisee() {
    const char* v = std::getenv("PIROX_BOITIER_SIMULE");
    return !(v && std::strcmp(v, "0") == 0);
}

std::shared_ptr<TCartePCISimulee> CarteSimuleeParDefaut() {
    static std::shared_ptr<TCartePCISimulee> carte = [] {
        auto c = std::make_shared<TCartePCISimulee>(TCartePCISimulee::Reelle);
        c->ProfilParDefaut();
        return c;
    }();
    return carte;
}
} // namespace

// The simulated card as a plugged device for the program's detection (BS_Etat 1 while it is used),
// its output converter (BS_ValeurDAC) and a sensor code on a connector (BS_Capteur: Slot 0 to 3, Genre
// CS_CompteGouttes for the drop counter, else Grandeur as the code; CS_Aucun empties it).
extern "C" __attribute__((visibility("default"))) int32_t
Fct_BoitierSimule(int32_t action, TRappelBranchementSimule, void* contexte) {
    if (action == BS_Rappel) return 0;
    if (!gSimuleeUtilisee) return -1;
    TCartePCISimulee& c = *CarteSimuleeParDefaut();
    if (action == BS_ValeurDAC) return c.ValeurDAC();
    if (action == BS_Capteur && contexte) {
        const auto& d = *static_cast<const TDemandeCapteurSimule*>(contexte);
        if (d.Slot < 0 || d.Slot > 3) return -1;
        int32_t code = 0;
        if (d.Genre == CS_CompteGouttes)
            code = PCI_ID_COMPTE_GOUTTES - 256;
        else if (d.Genre != CS_Aucun)
            code = static_cast<int32_t>(d.Grandeur);
        c.CodesCapteurs[static_cast<size_t>(d.Slot)] = code & 0xFF;
    }
    return 1;
}

extern "C" __attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    if (!out) return;
    *out = nullptr;
    try {
        if (!AccesPCI() && SimuleeAutorisee()) {
            DefinirAccesPCI(CarteSimuleeParDefaut());
            gSimuleeUtilisee = true;
        }
        ComPtr<TCarte_PCI> carte = TCarte::Creer<TCarte_PCI>();
        *out = static_cast<ICarte*>(carte.Detach());
    } catch (...) {
        *out = nullptr;
    }
}
