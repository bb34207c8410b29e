// The test card driver loaded as the program loads a driver: dlopen, then Fct_Create.
#pragma once

#include "shared/carte.h"
#include "tests/drivers/fixtures/carte_essai.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// A library loaded once for the whole test program and kept: what it keeps for the life of the
// process (translations, once-only set-ups) stays reachable.
inline void* BibliothequeGardee(const char* chemin) {
    void* h = dlopen(chemin, RTLD_NOW | RTLD_LOCAL);
    if (!h) ADD_FAILURE() << dlerror();
    return h;
}

class CadreBanc : public ::testing::Test {
protected:
    void SetUp() override {
        static void* const garde = BibliothequeGardee(CHEMIN_CARTE_ESSAI);
        bibliotheque = garde;
        ASSERT_NE(bibliotheque, nullptr);
        auto creation = reinterpret_cast<TFct_CreateCarte>(dlsym(bibliotheque, "Fct_Create"));
        ASSERT_NE(creation, nullptr);
        IUnknown* brut = nullptr;
        creation(&brut);
        carte = ComPtr<IUnknown>::Attach(brut).As<ICarte>();
        ASSERT_TRUE(carte);
        OleCheck(carte->Acquisition(acquisition.Put()));
        ASSERT_NE(acquisition, nullptr);
    }
    void TearDown() override {
        // Items count no references: their interfaces go before the card.
        acquisition = nullptr;
        carte = nullptr;
    }
    IEntrees* Entree(int32_t n) {
        IEntrees* e = nullptr;
        OleCheck(carte->Entrees(n, &e));
        return e;
    }
    ISorties* Sortie(int32_t n) {
        ISorties* s = nullptr;
        OleCheck(carte->Sorties(n, &s));
        return s;
    }

    void* bibliotheque = nullptr;
    ComPtr<ICarte> carte;
    ComPtr<IAcquisition> acquisition;
};
