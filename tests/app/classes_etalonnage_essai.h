// Calibration window classes put aside for a test and given back after it, as they were before it:
// a test may register its own classes under those names, or remove the program's.
#pragma once

#include "app/capteurs/gestionetalonnage.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TClassesEtalonnageDeCote {
public:
    explicit TClassesEtalonnageDeCote(std::initializer_list<const char*> noms) {
        // The program's dedicated classes, registered once on the first choice, registered before.
        TGestionEtalonnage::ObtenirFicheEtalonnage(std::string(), -1);
        for (const char* n : noms) FClasses.emplace_back(n, TGestionEtalonnage::RetireClasse(n));
    }
    ~TClassesEtalonnageDeCote() {
        for (auto& [nom, classe] : FClasses) {
            TGestionEtalonnage::RetireClasse(nom);
            if (classe) TGestionEtalonnage::EnregistreClasse(std::move(*classe));
        }
    }
    TClassesEtalonnageDeCote(const TClassesEtalonnageDeCote&) = delete;
    TClassesEtalonnageDeCote& operator=(const TClassesEtalonnageDeCote&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<TMetaFicheBaseEtalonnage>>> FClasses;
};
