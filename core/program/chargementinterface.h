// The library loader's state: every library loaded at run time, in load order, with its handle and
// its creation function. One object per process, behind CoChargeInterface.
#pragma once

#include "shared/bibliotheque.h"

#include <cstdint>
#include <string>
#include <vector>

class TChargement_Interface {
public:
    TChargement_Interface() = default;
    TChargement_Interface(const TChargement_Interface&) = delete;
    TChargement_Interface& operator=(const TChargement_Interface&) = delete;
    // Unloads whatever is still loaded.
    ~TChargement_Interface();

    // Loads the library at aNomDLL unless a library of that name (compared without regard to case)
    // is loaded; remembers its creation function aNomFonction unless aMultipleFonction. A blank name
    // does nothing. Raises "Erreur DLL %s inexistante" or "Erreur de Chargement de la DLL \r\n%s".
    void Charge(const std::string& aNomDLL, const std::string& aNomFonction, bool aMultipleFonction);
    // Calls a creation function of a loaded library (aNomDLL empty: the last loaded; aNomFct empty:
    // the function remembered by Charge). Leaves aPtr_IInterface untouched when the library is not
    // loaded. Raises "Erreur de Chargement de la fonction %s \r\n dans la DLL \r\n%s" when the function
    // is missing or fails.
    void Create(IUnknown** aPtr_IInterface, const std::string& aNomDLL, const std::string& aNomFct);
    // Unloads one library (nothing when it is not loaded).
    void Decharge(const std::string& aNomDLL);
    void DechargeLast();
    // Unloads every library, the last loaded first.
    void DechargeAll();

    // Position of a library name (compared without regard to case), -1 when not loaded.
    int IndexDLL(const std::string& aNomDLL) const;
    const std::vector<std::string>& Tab_NomDLL() const { return tabNomDLL_; }
    const std::vector<void*>& Tab_HandleDLL() const { return tabHandleDLL_; }

    // The program's application window handle, passed to SetHandleEXE.
    intptr_t HandleApplication = 0;

private:
    void DechargeIndex(int index);

    std::vector<std::string> tabNomDLL_;
    std::vector<void*> tabHandleDLL_;
    std::vector<TFct_Create> tabFctCreationInterface_;
};
