// The window classes of the registry put aside for a test and given back after it: which classes are
// registered depends on the tests run before in the same process.
#pragma once

#include "app/main/gestionfiche.h"

#include <array>
#include <initializer_list>
#include <utility>

class TClassesFichesDeCote {
public:
    // Every class put aside.
    TClassesFichesDeCote() {
        for (int n = 0; n < TGestionFiche::NombreFiches; ++n) Retire(n);
    }
    // Only these.
    explicit TClassesFichesDeCote(std::initializer_list<int> numeros) {
        for (int n : numeros) Retire(n);
    }
    ~TClassesFichesDeCote() {
        for (int n = 0; n < TGestionFiche::NombreFiches; ++n)
            if (FMises[static_cast<size_t>(n)]) TGestionFiche::EnregistreClasse(n, std::move(FFabriques[static_cast<size_t>(n)]));
    }
    TClassesFichesDeCote(const TClassesFichesDeCote&) = delete;
    TClassesFichesDeCote& operator=(const TClassesFichesDeCote&) = delete;

private:
    void Retire(int n) {
        FFabriques[static_cast<size_t>(n)] = TGestionFiche::EnregistreClasse(n, {});
        FMises[static_cast<size_t>(n)] = true;
    }
    std::array<TGestionFiche::TFabrique, TGestionFiche::NombreFiches> FFabriques{};
    std::array<bool, TGestionFiche::NombreFiches> FMises{};
};
