// Lifetime collector: an owner holds one counted collector and registers each small object it creates
// with it; when the owner drops its last reference, the collector frees every object (last first),
// then every component it owns. Failures do not stop the cleanup: their messages are gathered and
// raised once at the end (by LibereCollecteur; when the cleanup runs in the last Release, where
// nothing can be raised, they go to RapporteErreurDestruction).
#pragma once

#include "core/base/collecteur/exceptionsafe.h"
#include "core/base/collecteur/interfacedcomponent.h"
#include "shared/unknown.h"

#include <type_traits>
#include <vector>

using TLibereObjet = void (*)(void*);

struct IGarbageCollector : IUnknown {
    // The collector as a component, to be given as owner to components created for it.
    virtual TComponent* Safe() noexcept = 0;
    // Registers an object with the function that frees it; when registering fails, the object is
    // freed and the error raised again. A component gets the collector as owner (unless it has it).
    virtual void GuardObjet(void* aObject, TLibereObjet liberer) = 0;
    virtual void GuardComposant(TComponent* aObject) = 0;
    // Takes an object back and frees it (freed even when taking it back fails).
    virtual void DisposeObjet(void* aObject, TLibereObjet liberer) = 0;
    virtual void DisposeComposant(TComponent* aObject) = 0;
    // Frees every object and component now; raises EErreursRegroupees once for all failures.
    virtual void Libere() = 0;

    template <class T> void Guard(T* aObject) {
        if constexpr (std::is_base_of_v<TComponent, T>)
            GuardComposant(aObject);
        else
            GuardObjet(const_cast<std::remove_const_t<T>*>(aObject), &Liberer<T>);
    }
    // Registers the object, stores it in aReference and returns the collector (calls can be chained);
    // aReference is nil when registering fails.
    template <class T> IGarbageCollector* New(T*& aReference, T* aObject) {
        aReference = nullptr;
        Guard(aObject);
        aReference = aObject;
        return this;
    }
    template <class T> void Dispose(T*& aReference) {
        T* objet = aReference;
        aReference = nullptr;
        if (!objet) return;
        if constexpr (std::is_base_of_v<TComponent, T>)
            DisposeComposant(objet);
        else
            DisposeObjet(const_cast<std::remove_const_t<T>*>(objet), &Liberer<T>);
    }

    template <class T> static void Liberer(void* p) { delete static_cast<T*>(p); }
};

class TGarbageCollector : public TInterfacedComponent, public IGarbageCollector {
public:
    uint32_t AddRef() noexcept override { return DoAddRef(); }
    uint32_t Release() noexcept override { return DoRelease(); }
    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override;

    TComponent* Safe() noexcept override { return this; }
    void GuardObjet(void* aObject, TLibereObjet liberer) override;
    void GuardComposant(TComponent* aObject) override;
    void DisposeObjet(void* aObject, TLibereObjet liberer) override;
    void DisposeComposant(TComponent* aObject) override;
    void Libere() override;

    std::string ClassName() const override { return "TGarbageCollector"; }
    // Slots in use, free slots (for tests of the slot reuse).
    size_t NombreEmplacements() const noexcept { return FObjects.size(); }
    size_t NombreEmplacementsLibres() const noexcept { return FEmptySlots.size(); }

    ~TGarbageCollector() override;

private:
    struct TObjet {
        void* objet = nullptr;
        TLibereObjet liberer = nullptr;
    };
    void AddObject(const TObjet& o);
    // Frees everything, gathering the failures.
    void Nettoie(IExceptionSafe& erreurs) noexcept;

    std::vector<TObjet> FObjects;
    std::vector<size_t> FEmptySlots;
    bool FRemplitLibre = false; // AddObject fills a free slot instead of appending
};

ComPtr<IGarbageCollector> CreeGarbageCollector();

// Drops a reference to a collector; when it was the last one, the cleanup runs here and its failures
// are raised once (EErreursRegroupees). The reference is nil afterwards in every case.
void LibereCollecteur(ComPtr<IGarbageCollector>& collecteur);
