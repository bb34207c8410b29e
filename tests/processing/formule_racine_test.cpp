/*
 * Loads the built libDorvane.so at run time and reaches it only through its exported Fct_Create,
 * which hands back a bare IUnknown. That pointer is attached to a ComPtr, queried for ITraitement,
 * and everything else is asked of that interface. The first test covers a normal life, from shared
 * and separate objects to what remains after CleanBeforeNil; the second covers asking for an
 * object whose factory is not registered.
 */
#include "../chemins_construction.h"
#include "processing/racine/etattraitement.h"
#include "shared/adaptationreeltoreel.h"
#include "shared/arrondie.h"
#include "shared/fonctioncalcul.h"
#include "shared/moteurcalcul.h"
#include "shared/traitement.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The library as the program loads it.
struct Bibliotheque {
    // RTLD_NOW resolves functions while loading, so a missing symbol fails here and not at some
    // later call.
    void* h = dlopen(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"), RTLD_NOW | RTLD_LOCAL);
    ~Bibliotheque() {
        if (h) dlclose(h);
    }
};

TEST(FormuleRacine, ExportEtFabriques) {
    // Declared first, hence destroyed last: the ComPtr below release their objects while the
    // library's code is still loaded.
    Bibliotheque b;
    ASSERT_NE(b.h, nullptr) << dlerror();
    auto creer = reinterpret_cast<TFct_CreateTraitement>(dlsym(b.h, "Fct_Create"));
    ASSERT_NE(creer, nullptr);
    IUnknown* brut = nullptr;
    creer(&brut);
    ASSERT_NE(brut, nullptr);
    ComPtr<IUnknown> racine = ComPtr<IUnknown>::Attach(brut);
    ComPtr<ITraitement> t = racine.As<ITraitement>();
    ASSERT_TRUE(t);

    IArrondie *a1 = nullptr, *a2 = nullptr;
    OleCheck(t->CoArrondie(&a1));
    OleCheck(t->CoArrondie(&a2));
    EXPECT_NE(a1, nullptr);
    EXPECT_EQ(a1, a2);

    ComPtr<IMoteurCalcul> m1, m2;
    OleCheck(t->CoMoteurCalcul(m1.Put()));
    OleCheck(t->CoMoteurCalcul(m2.Put()));
    ASSERT_TRUE(m1 && m2);
    EXPECT_NE(m1.Get(), m2.Get());
    OleCheck(m1->Set_IndexFin(5));
    int32_t fin = -1;
    OleCheck(m2->Get_IndexFin(&fin));
    EXPECT_EQ(fin, 0); // each engine has its own range

    ComPtr<IAdaptationReelToReel> e;
    OleCheck(t->CoAdaptationReelToReel(e.Put()));
    EXPECT_TRUE(e);
    ComPtr<IFonctionCalcul> f;
    OleCheck(t->CoFonctionCalcul(f.Put()));
    EXPECT_TRUE(f);

    // Init, ChargeLangue and ChangementCarte accept nil.
    OleCheck(t->Init(nullptr));
    OleCheck(t->ChargeLangue(1033));
    OleCheck(t->ChargeLangue(1036));
    OleCheck(t->ChangementCarte(nullptr));
    OleCheck(t->CleanBeforeNil());
    // A non-null start value proves that the call itself writes nil, and still succeeds, once
    // CleanBeforeNil has run.
    IArrondie* apres = reinterpret_cast<IArrondie*>(1);
    OleCheck(t->CoArrondie(&apres));
    EXPECT_EQ(apres, nullptr);
}

TEST(FormuleRacine, FabriqueAbsenteEchoueProprement) {
    Bibliotheque b;
    ASSERT_NE(b.h, nullptr);
    // The same library the test links: the object factories registered by later units answer here.
    IUnknown* brut = nullptr;
    reinterpret_cast<TFct_CreateTraitement>(dlsym(b.h, "Fct_Create"))(&brut);
    ComPtr<ITraitement> t = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
    if (Fabrique(TFabrique::Synthese)) GTEST_SKIP() << "synthesis is built";
    // The failing call must also overwrite this value with nil.
    ISynthese* s = reinterpret_cast<ISynthese*>(1);
    EXPECT_LT(t->CoSynthese(&s), 0);
    EXPECT_EQ(s, nullptr);
    OleCheck(t->CleanBeforeNil());
}

} // namespace
