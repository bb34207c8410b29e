// A component with a reference count of its own: it frees itself when the last reference goes, and
// refuses to be freed while references remain.
#pragma once

#include "core/base/collecteur/composant.h"

#include <atomic>
#include <cstdint>

class TInterfacedComponent : public TComponent {
public:
    explicit TInterfacedComponent(TComponent* aOwner = nullptr) : TComponent(aOwner) {}

    uint32_t DoAddRef() noexcept { return ++FRefCount; }
    uint32_t DoRelease() noexcept;
    uint32_t RefCount() const noexcept { return FRefCount; }

    std::string ClassName() const override { return "TInterfacedComponent"; }

protected:
    // Raises "<class name> not freed correctly" while references remain.
    void BeforeDestruction() override;

private:
    std::atomic<uint32_t> FRefCount{0};
};
