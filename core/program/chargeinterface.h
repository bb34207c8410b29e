// The program's one place for loading and unloading its libraries: class operations forwarding to
// the process's single TChargement_Interface.
#pragma once

#include "core/program/chargementinterface.h"

class CoChargeInterface {
public:
    CoChargeInterface() = delete;

    static void Charge(const std::string& aNomDLL, const std::string& aNomFonction = "Fct_Create",
                       bool aMultipleFonction = false);
    static void Create(IUnknown** aPtr_IInterface, const std::string& aNomDLL = std::string(),
                       const std::string& aNomFct = std::string());
    static void Decharge(const std::string& aNomDLL);
    static void DechargeLast();
    // Nothing once the loader is gone (end of the process).
    static void DechargeAll();

    // The handle passed to each library's SetHandleEXE from now on.
    static void SetHandleApplication(intptr_t handle);

    // The single loader (nullptr once the process has freed it).
    static TChargement_Interface* Chargement();
};
