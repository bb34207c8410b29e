// The document and processing libraries loaded as the program loads them (dlopen) and wired as the
// service hub wires them; released in the reverse order.
#pragma once

#include "../chemins_construction.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

struct TBibliothequesReelles {
    // Loads, creates both roots and wires them with the callback (may be null).
    void Charge(ICallBackEdition* callback) {
        melvane = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so"), RTLD_NOW | RTLD_LOCAL);
        dorvane = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(melvane && dorvane) << dlerror();
        IUnknown* brut = nullptr;
        reinterpret_cast<TFct_CreateEdition>(dlsym(melvane, "Fct_Create"))(&brut);
        edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
        brut = nullptr;
        reinterpret_cast<TFct_CreateTraitement>(dlsym(dorvane, "Fct_Create"))(&brut);
        traitement = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        ASSERT_TRUE(edition && traitement);
        OleCheck(edition->Init(traitement.Get(), callback));
        OleCheck(traitement->Init(edition.Get()));
    }
    // The caller releases what it took from the roots first.
    void Libere() {
        if (traitement) OleCheck(traitement->CleanBeforeNil());
        if (edition) OleCheck(edition->CleanBeforeNil());
        traitement = nullptr;
        edition = nullptr;
        if (dorvane) dlclose(dorvane);
        if (melvane) dlclose(melvane);
        dorvane = melvane = nullptr;
    }

    void* melvane = nullptr;
    void* dorvane = nullptr;
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
};
