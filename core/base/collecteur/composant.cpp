/*
 * Keeps a tree of owned objects: each child sits in its owner's vector and points back to it, and
 * the two links change together. Deleting a component empties its own vector first, then takes it
 * out of its owner's. Error messages gathered on the way go to a replaceable handler instead of
 * leaving the destructor as exceptions.
 */
#include "core/base/collecteur/composant.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

namespace {
void RapportParDefaut(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
std::atomic<TRapportErreurDestruction> gRapport{RapportParDefaut};
} // namespace

void SetRapportErreurDestruction(TRapportErreurDestruction rapport) noexcept {
    // Null restores the default, so gRapport can be called without a test.
    gRapport = rapport ? rapport : RapportParDefaut;
}

void RapporteErreurDestruction(const std::string& message) noexcept {
    try {
        gRapport.load()(message);
    } catch (...) {
    }
}

TComponent::TComponent(TComponent* aOwner) {
    if (aOwner) aOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    std::string erreurs;
    DestroyComponents(erreurs);
    if (!erreurs.empty()) RapporteErreurDestruction(erreurs);
    if (fOwner) fOwner->RemoveComponent(this);
}

void TComponent::Free(TComponent* c) {
    if (!c) return;
    c->BeforeDestruction();
    delete c;
}

void TComponent::InsertComponent(TComponent* c) {
    if (!c || c->fOwner == this) return;
    // If this allocation throws, c still belongs to its previous owner; the push_back below then
    // needs no memory.
    fComponents.reserve(fComponents.size() + 1);
    if (c->fOwner) c->fOwner->RemoveComponent(c);
    fComponents.push_back(c);
    c->fOwner = this;
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(fComponents.rbegin(), fComponents.rend(), c);
    if (it == fComponents.rend()) return;
    // Stepping once before base() gives the forward iterator to the same element: for the last of
    // three, begin() + 2.
    fComponents.erase(std::next(it).base());
    c->fOwner = nullptr;
}

void TComponent::DestroyComponents(std::string& erreurs) noexcept {
    while (!fComponents.empty()) {
        TComponent* c = fComponents.back();
        // Unlinked before Free, so the child's destructor does not come back to this vector and
        // the loop advances even when Free throws.
        fComponents.pop_back();
        c->fOwner = nullptr;
        try {
            Free(c);
        } catch (const std::exception& e) {
            try {
                erreurs += std::string(e.what()) + "\r\n";
            } catch (...) {
            }
        } catch (...) {
        }
    }
}
