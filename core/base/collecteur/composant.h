// Ownership of components: an owner frees the components it owns, last first, when it goes.
#pragma once

#include <string>
#include <vector>

class TComponent {
public:
    explicit TComponent(TComponent* aOwner = nullptr);
    // Frees the owned components (last first), then leaves the owner. Prefer Free, which runs the
    // checks of BeforeDestruction.
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Runs BeforeDestruction, then deletes; when BeforeDestruction raises, the object stays as it is.
    static void Free(TComponent* c);

    TComponent* Owner() const noexcept { return fOwner; }
    // Takes ownership (from the previous owner, if any).
    void InsertComponent(TComponent* c);
    // Gives ownership up without freeing.
    void RemoveComponent(TComponent* c);
    int ComponentCount() const noexcept { return static_cast<int>(fComponents.size()); }
    TComponent* Components(int i) const { return fComponents.at(static_cast<size_t>(i)); }

    virtual std::string ClassName() const { return "TComponent"; }

protected:
    virtual void BeforeDestruction() {}
    // Frees the owned components, last first; the message of each failure is appended, followed by
    // CR LF, and the component is left alive without owner.
    void DestroyComponents(std::string& erreurs) noexcept;

private:
    TComponent* fOwner = nullptr;
    std::vector<TComponent*> fComponents;
};

// Where failures that cannot be raised (during a destruction) are reported; by default, the
// standard error stream.
using TRapportErreurDestruction = void (*)(const std::string& message);
void SetRapportErreurDestruction(TRapportErreurDestruction rapport) noexcept;
void RapporteErreurDestruction(const std::string& message) noexcept;
