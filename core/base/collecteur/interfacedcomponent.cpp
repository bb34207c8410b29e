/*
 * Frees the component when its count falls to zero, and makes BeforeDestruction throw while
 * references remain.
 */
#include "core/base/collecteur/interfacedcomponent.h"

#include <stdexcept>

uint32_t TInterfacedComponent::DoRelease() noexcept {
    // The result of the atomic decrement is kept, so of two threads releasing together just one
    // sees zero.
    const uint32_t n = --FRefCount;
    if (n == 0) {
        try {
            Free(this);
        } catch (const std::exception& e) {
            RapporteErreurDestruction(e.what());
        } catch (...) {
        }
    }
    return n;
}

void TInterfacedComponent::BeforeDestruction() {
    if (FRefCount != 0) throw std::runtime_error(ClassName() + " not freed correctly");
}
