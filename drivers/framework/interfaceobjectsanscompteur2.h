// Base of the items of a card (inputs, outputs, ranges, gains, ports, timers, the acquisition
// engine): they count no references and live as long as their owner, whatever the interfaces handed
// out for them. Their operations convert exceptions into status codes through SafeCall, as every
// object of the boundary does.
#pragma once

#include "shared/unknown.h"

class TInterface_Object_SansCompteur2 {
public:
    TInterface_Object_SansCompteur2() = default;
    TInterface_Object_SansCompteur2(const TInterface_Object_SansCompteur2&) = delete;
    TInterface_Object_SansCompteur2& operator=(const TInterface_Object_SansCompteur2&) = delete;
    virtual ~TInterface_Object_SansCompteur2() = default;
};

// AddRef and Release do nothing and answer 0; QueryInterface answers the listed interfaces.
#define PIROX_OBJET_SANS_COMPTEUR(...)                                                                    \
    uint32_t AddRef() noexcept override { return 0; }                                                    \
    uint32_t Release() noexcept override { return 0; }                                                   \
    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override {                             \
        return QueryInterfaceImpl<__VA_ARGS__>(this, iid, out);                                            \
    }
