/*
 * Reaches the card through one process-wide backend, kept in a shared pointer under a mutex. An
 * opened card and a DMA channel each hold their own copy of that pointer, so replacing the backend
 * doesn't destroy the one they use. Opening goes driver, version, bus scan, resource list, lock,
 * and closing undoes the lock before the driver. Failures come back as false, 0 or a null card.
 */
#include "drivers/pci/accespci.h"

#include <mutex>

namespace {
constexpr uint32_t kVersionMinimale = 900;

// Guards the pointer gAcces, not the backend's own calls, which run after the lock is released.
std::mutex gVerrou;
std::shared_ptr<IAccesPCI> gAcces;

// Kernel driver handle of the backend, -1 without one.
int32_t Ouvrir(const std::shared_ptr<IAccesPCI>& a) {
    // Because a null backend also gives -1, a caller that has tested the handle may use the
    // backend without a null test.
    return a ? a->OuvrirPilote() : -1;
}
} // namespace

void DefinirAccesPCI(std::shared_ptr<IAccesPCI> acces) {
    std::lock_guard<std::mutex> l(gVerrou);
    gAcces = std::move(acces);
}

std::shared_ptr<IAccesPCI> AccesPCI() {
    std::lock_guard<std::mutex> l(gVerrou);
    return gAcces;
}

bool VerifierPilote(int32_t& handle) {
    const auto a = AccesPCI();
    handle = Ouvrir(a);
    if (handle == -1) return false;
    // Same limit as >= 900 elsewhere: 899 is refused, 900 accepted.
    if (a->Version(handle) > kVersionMinimale - 1) return true;
    FermerPilote(handle);
    return false;
}

// The handle is set to -1 after closing, so a second call does nothing and VerifierPilote hands
// back -1 for a driver that is too old.
void FermerPilote(int32_t& handle) {
    if (handle == -1) return;
    if (const auto a = AccesPCI()) a->FermerPilote(handle);
    handle = -1;
}

int32_t CompterCartes(uint16_t vendeur, uint16_t peripherique) {
    const auto a = AccesPCI();
    const int32_t h = Ouvrir(a);
    if (h == -1) return 0;
    int32_t n = 0;
    // A driver below the minimum isn't scanned; the count stays 0 and the handle is still closed.
    if (a->Version(h) >= kVersionMinimale)
        n = static_cast<int32_t>(a->Scanner(h, vendeur, peripherique).size());
    a->FermerPilote(h);
    return n;
}

bool OuvrirCarte(TCarteAccesPCI*& carte, uint16_t vendeur, uint16_t peripherique, bool interruptionsPartagees,
                 uint32_t index) {
    carte = nullptr;
    auto c = std::make_unique<TCarteAccesPCI>();
    c->Acces = AccesPCI();
    IAccesPCI* a = c->Acces.get();
    c->HandlePilote = Ouvrir(c->Acces);
    // Reached only once the driver is open, so the backend is not null here.
    auto echec = [&] {
        if (c->Enregistrement != 0) a->Desenregistrer(c->HandlePilote, c->Enregistrement);
        if (c->HandlePilote != -1) a->FermerPilote(c->HandlePilote);
        return false;
    };
    if (c->HandlePilote == -1) return false;
    if (a->Version(c->HandlePilote) < kVersionMinimale) return echec();
    const std::vector<TEmplacementPCI> cartes = a->Scanner(c->HandlePilote, vendeur, peripherique);
    // The index starts at 0: with two cards found, 0 and 1 are accepted and 2 fails.
    if (cartes.empty() || index >= cartes.size()) return echec();
    c->Emplacement = cartes[index];
    std::vector<TRessourcePCI> ressources;
    // Each resource is a copy, so marking it shared changes only the list passed to the lock.
    // Without sharing, interrupts are left out of the list.
    for (TRessourcePCI r : a->Ressources(c->HandlePilote, c->Emplacement)) {
        if (r.Genre == TRessourcePCI::Interruption) {
            if (!interruptionsPartagees) continue;
            r.Partagee = true;
        }
        ressources.push_back(r);
    }
    c->Description = ressources;
    c->Enregistrement = a->Enregistrer(c->HandlePilote, c->Emplacement, c->Description);
    if (c->Enregistrement == 0) return echec();
    // Ownership passes to the caller, who gives it back through FermerCarte.
    carte = c.release();
    return true;
}

void FermerCarte(TCarteAccesPCI*& carte) {
    if (!carte) return;
    std::unique_ptr<TCarteAccesPCI> c(carte);
    carte = nullptr;
    IAccesPCI* a = c->Acces.get();
    if (!a) return;
    // The interrupt goes first, then the lock, then the driver, since the first two calls still
    // need the open handle.
    if (c->InterruptionActive) a->DesactiverInterruption(c->HandlePilote, c->Enregistrement);
    if (c->Enregistrement != 0) a->Desenregistrer(c->HandlePilote, c->Enregistrement);
    if (c->HandlePilote != -1) a->FermerPilote(c->HandlePilote);
}

void EcrireRegistre(TCarteAccesPCI* carte, uint32_t offset, uint32_t valeur) {
    if (carte && carte->Acces) carte->Acces->EcrireConfiguration(carte->Emplacement, offset, valeur);
}

// A missing card or backend reads as 0, the same as a register holding 0.
uint32_t LireRegistre(TCarteAccesPCI* carte, uint32_t offset) {
    return carte && carte->Acces ? carte->Acces->LireConfiguration(carte->Emplacement, offset) : 0;
}

TCannalDMA::TCannalDMA(int32_t HW) : FHandleWindriver(HW), fAcces(AccesPCI()) {}

TCannalDMA::~TCannalDMA() {
    if (FTaille != 0) Desallocation();
}

bool TCannalDMA::Allocation(uint32_t Taille) {
    if (Taille == 0 || !fAcces) return false;
    if (FTaille != 0) Desallocation();
    DMAWindriver = TDMAPCI{};
    // Words to bytes: 1024 words ask for 4096 bytes.
    DMAWindriver.Taille = Taille * 4;
    if (!fAcces->VerrouillerDMA(FHandleWindriver, DMAWindriver) || DMAWindriver.Handle == 0) {
        DMAWindriver = TDMAPCI{};
        return false;
    }
    // The channel keeps a single physical address, so a buffer spread over several pages is
    // unlocked and refused.
    if (DMAWindriver.Pages.size() != 1) {
        fAcces->DeverrouillerDMA(FHandleWindriver, DMAWindriver);
        DMAWindriver = TDMAPCI{};
        return false;
    }
    FUserAddr = static_cast<uint32_t*>(DMAWindriver.AdresseUtilisateur);
    FPhysicalAddr = DMAWindriver.Pages[0];
    FTaille = Taille;
    return true;
}

void TCannalDMA::Desallocation() {
    // Must come before the reset below, which erases the handle needed to unlock.
    if (fAcces && DMAWindriver.Handle != 0) fAcces->DeverrouillerDMA(FHandleWindriver, DMAWindriver);
    DMAWindriver = TDMAPCI{};
    FTaille = 0;
    FUserAddr = nullptr;
    FPhysicalAddr = 0;
}
