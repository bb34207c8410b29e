/*
 * Routes the static loading operations to a single TChargement_Interface held by this module.
 * Chargement() creates that object on the first call, and a static guard deletes it when the
 * module's static objects are destroyed. From then on Chargement() returns nullptr and the
 * forwarding operations do nothing.
 */
#include "core/program/chargeinterface.h"

namespace {
// Created on first use and freed with the module, which unloads every library still loaded; after
// that the loader is gone for good.
TChargement_Interface* gObjet = nullptr;
// A plain bool needs no destructor, so it can still be read by calls arriving after gFinChargeur
// has run; without it such a call would build a new loader that nothing frees.
bool gFini = false;
struct TFinChargeur {
    ~TFinChargeur() {
        delete gObjet;
        gObjet = nullptr;
        gFini = true;
    }
} gFinChargeur;
} // namespace

TChargement_Interface* CoChargeInterface::Chargement() {
    if (!gObjet && !gFini) gObjet = new TChargement_Interface;
    return gObjet;
}

void CoChargeInterface::Charge(const std::string& aNomDLL, const std::string& aNomFonction,
                               bool aMultipleFonction) {
    if (auto* c = Chargement()) c->Charge(aNomDLL, aNomFonction, aMultipleFonction);
}

void CoChargeInterface::Create(IUnknown** aPtr_IInterface, const std::string& aNomDLL,
                               const std::string& aNomFct) {
    if (auto* c = Chargement()) c->Create(aPtr_IInterface, aNomDLL, aNomFct);
}

void CoChargeInterface::Decharge(const std::string& aNomDLL) {
    if (auto* c = Chargement()) c->Decharge(aNomDLL);
}

void CoChargeInterface::DechargeLast() {
    if (auto* c = Chargement()) c->DechargeLast();
}

void CoChargeInterface::DechargeAll() {
    if (auto* c = Chargement()) c->DechargeAll();
}

void CoChargeInterface::SetHandleApplication(intptr_t handle) {
    if (auto* c = Chargement()) c->HandleApplication = handle;
}
