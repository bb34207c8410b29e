// A document of the document library for the curve operation tests: curves made in it and filled
// from vectors, values read back.
#pragma once

#include "../chemins_construction.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "tests/valeurs_courbe.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

class DocumentCourbes : public ::testing::Test, public ValeursCourbe {
public:
    void SetUp() override {
        // The test program also links the processing library, whose export bears the same name: the
        // document's is taken from its own library.
        bibliotheque = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so"), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(bibliotheque, nullptr) << dlerror();
        auto creer = reinterpret_cast<TFct_CreateEdition>(dlsym(bibliotheque, "Fct_Create"));
        ASSERT_NE(creer, nullptr);
        IUnknown* brut = nullptr;
        creer(&brut);
        ASSERT_NE(brut, nullptr);
        edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
        ASSERT_TRUE(edition);
        OleCheck(edition->Init(nullptr, nullptr));
        OleCheck(edition->Courbes(courbes.Put()));
    }
    void TearDown() override {
        courbes = nullptr;
        if (edition) OleCheck(edition->CleanBeforeNil());
        edition = nullptr;
        if (bibliotheque) dlclose(bibliotheque);
    }

    // A curve of the document with its own abscissa.
    ComPtr<ICourbe2D> Courbe(const std::vector<double>& x, const std::vector<double>& y,
                             const std::string& uniteX = "s") {
        ComPtr<ICourbe2D> c;
        const std::string nom = "C" + std::to_string(++compte);
        OleCheck(courbes->CreationCourbe2DEx(nom, "t" + nom, "V", uniteX, static_cast<int32_t>(x.size()),
                                             WB_FALSE, WB_TRUE, c.Put()));
        Remplir(Variable(c, true), x);
        Remplir(Variable(c, false), y);
        return c;
    }
    ComPtr<ICourbe2D> Vide() { return Courbe({}, {}); }

    void* bibliotheque = nullptr;
    ComPtr<IEdition> edition;
    ComPtr<ICourbes2D> courbes;
    int compte = 0;
};

// The message of a failed call, empty on success.
inline std::string Echec(HRESULT hr) {
    try {
        OleCheck(hr);
    } catch (const EOleSysError& e) {
        return e.what();
    }
    return {};
}

inline std::vector<double> Suite(int n, double debut, double pas) {
    std::vector<double> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        r[static_cast<size_t>(i)] = debut + i * pas;
    return r;
}
