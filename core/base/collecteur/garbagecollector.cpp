/*
 * Frees registered objects and owned components from the end of their lists backwards. Plain
 * objects sit in slots of FObjects; disposing of one empties its slot, which a later registration
 * fills again. Components have no slot: they are held through component ownership. Libere and the
 * destructor share Nettoie, and differ in what happens to the gathered messages: the first throws
 * them, the second reports them.
 */
#include "core/base/collecteur/garbagecollector.h"

HRESULT TGarbageCollector::QueryInterface(const TGUID& iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IUnknown::IID) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(static_cast<IGarbageCollector*>(this));
    AddRef();
    return S_OK;
}

void TGarbageCollector::AddObject(const TObjet& o) {
    // The flag is true only while FEmptySlots holds an index, so back() is valid. Reuse affects
    // the freeing order: with A, B, C registered, A disposed of and D added, D takes slot 0 and
    // cleanup frees C, B, then D.
    if (FRemplitLibre) {
        const size_t i = FEmptySlots.back();
        FEmptySlots.pop_back();
        FObjects[i] = o;
        if (FEmptySlots.empty()) FRemplitLibre = false;
    } else {
        FObjects.push_back(o);
    }
}

void TGarbageCollector::GuardObjet(void* aObject, TLibereObjet liberer) {
    if (!aObject) return;
    try {
        AddObject({aObject, liberer});
    } catch (...) {
        liberer(aObject);
        throw;
    }
}

void TGarbageCollector::GuardComposant(TComponent* aObject) {
    if (!aObject || aObject->Owner() == this) return;
    try {
        InsertComponent(aObject);
    } catch (...) {
        Free(aObject);
        throw;
    }
}

void TGarbageCollector::DisposeObjet(void* aObject, TLibereObjet liberer) {
    if (!aObject) return;
    for (size_t i = FObjects.size(); i-- > 0;) {
        if (FObjects[i].objet == aObject) {
            // Emptied before the object is freed, so a later cleanup skips this slot instead of
            // freeing the object twice.
            FObjects[i] = {};
            try {
                FEmptySlots.push_back(i);
                FRemplitLibre = true;
            } catch (...) {
                // The slot stays empty without being reused.
            }
            break;
        }
    }
    // Reached even when the search found nothing: an object that was not registered is freed too.
    liberer(aObject);
}

void TGarbageCollector::DisposeComposant(TComponent* aObject) {
    if (!aObject) return;
    if (aObject->Owner() == this) RemoveComponent(aObject);
    Free(aObject);
}

void TGarbageCollector::Nettoie(IExceptionSafe& erreurs) noexcept {
    while (!FObjects.empty()) {
        TObjet o = FObjects.back();
        // Taken off the list before being freed, so an object whose freeing throws is not tried
        // again.
        FObjects.pop_back();
        if (!o.objet) continue;
        try {
            o.liberer(o.objet);
        } catch (...) {
            erreurs.SaveException();
        }
    }
    // These indices point into the list just emptied and must go with it.
    FEmptySlots.clear();
    FRemplitLibre = false;
    while (ComponentCount() > 0) {
        TComponent* c = Components(ComponentCount() - 1);
        // Detached first, so a throwing Free does not leave the component in the list to be met
        // again.
        RemoveComponent(c);
        try {
            Free(c);
        } catch (...) {
            erreurs.SaveException();
        }
    }
}

void TGarbageCollector::Libere() {
    ComPtr<IExceptionSafe> erreurs = CreeExceptionSafe();
    Nettoie(*erreurs);
    erreurs->Leve();
}

TGarbageCollector::~TGarbageCollector() {
    try {
        ComPtr<IExceptionSafe> erreurs = CreeExceptionSafe();
        Nettoie(*erreurs);
        if (!erreurs->Messages().empty()) RapporteErreurDestruction(erreurs->Messages());
    } catch (...) {
        // Out of memory for the error list itself: nothing more can be done here.
    }
}

ComPtr<IGarbageCollector> CreeGarbageCollector() { return ComPtr<IGarbageCollector>(new TGarbageCollector()); }

void LibereCollecteur(ComPtr<IGarbageCollector>& collecteur) {
    ComPtr<IGarbageCollector> c = std::move(collecteur);
    collecteur = nullptr;
    if (!c) return;
    auto* gc = dynamic_cast<TGarbageCollector*>(c.Get());
    // A count of 1 means c is the last holder. Cleaning up while the collector is still alive lets
    // its errors reach the caller, which the destructor cannot do. With other holders left, c just
    // gives back its reference.
    if (gc && gc->RefCount() == 1) {
        try {
            c->Libere();
        } catch (...) {
            c = nullptr;
            throw;
        }
    }
}
