// One compiled formula engine per distinct formula text of the spreadsheet (letter case ignored),
// shared by every cell that bears the text.
#pragma once

#include "shared/moteurcalcul.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

using TListeMoteurCalcul = std::vector<ComPtr<IMoteurCalcul>>;

class TManagerDesMoteurDeCalCul {
public:
    // Makes a new engine; by default from the processing root the document received.
    using TFabriqueMoteur = std::function<ComPtr<IMoteurCalcul>()>;
    TManagerDesMoteurDeCalCul();
    explicit TManagerDesMoteurDeCalCul(TFabriqueMoteur fabrique);

    // Registers a non-empty text not yet known; a compilation error propagates with the entry kept.
    void Ajoute(const std::string& aFormule);
    // The engine of the text, or null.
    IMoteurCalcul* RetrouveMoteur(const std::string& aFormule) const noexcept;
    // Entries whose text is exactly the old one get the new text and recompile.
    void ModifierFormule(const std::string& aOldFormule, const std::string& aNewFormule);
    // Recompiles every engine from its text.
    void MAJ();
    void Clear();

    int32_t Nombre() const { return static_cast<int32_t>(FlisteDeFormule.size()); }
    const std::vector<std::string>& Formules() const { return FlisteDeFormule; }

private:
    void Reindexe();

    TFabriqueMoteur FFabrique;
    std::vector<std::string> FlisteDeFormule;
    TListeMoteurCalcul FListeMoteurCalcul;
    // Case-folded text -> index (the first entry when two renamed texts fold alike).
    std::unordered_map<std::string, size_t> FIndex;
};
