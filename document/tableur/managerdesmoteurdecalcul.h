// One compiled formula engine per distinct formula text of the spreadsheet (letter case ignored),
// shared by every cell that bears the text.
#pragma once

#include "document/tableur/outilstableur.h"
#include "shared/moteurcalcul.h"

#include <functional>
#include <optional>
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
    // The curve references of the text's engine (its FournirVariable), asked once per compilation;
    // empty without an engine.
    const std::string& Liens(const std::string& aFormule);
    // The same for a text already known; null when the text has no engine.
    const std::string* LiensConnus(const std::string& aFormule);
    // Entries whose text is exactly the old one get the new text and recompile.
    void ModifierFormule(const std::string& aOldFormule, const std::string& aNewFormule);
    // Recompiles every engine from its text; a text that no longer compiles keeps its error (Erreur)
    // instead of raising it, the others being compiled all the same.
    void MAJ();
    // The error of the text's last compilation; empty when it compiled or is unknown.
    const std::string& Erreur(const std::string& aFormule) const;
    // Gives a known text an error of its use (its cells then compute NaN) until it compiles again.
    void NoteErreur(const std::string& aFormule, const std::string& aErreur);
    void Clear();

    int32_t Nombre() const { return static_cast<int32_t>(FlisteDeFormule.size()); }
    const std::vector<std::string>& Formules() const { return FlisteDeFormule; }

private:
    void Reindexe();
    // Compiles the engine of entry i from its text, noting or clearing its error; a failure raises.
    void Compile(size_t i);
    // The index of the text (letter case ignored); npos when unknown.
    size_t Index(const std::string& aFormule) const;

    TFabriqueMoteur FFabrique;
    std::vector<std::string> FlisteDeFormule;
    TListeMoteurCalcul FListeMoteurCalcul;
    // The error of each engine's last compilation (empty: compiled).
    std::vector<std::string> FErreurs;
    // The references per engine once asked.
    std::vector<std::optional<std::string>> FLiens;
    // Text -> index, letter case ignored (the first entry when two renamed texts fold alike).
    std::unordered_map<std::string, size_t, tableur::THachageSansCasse, tableur::TEgalSansCasse> FIndex;
    // The index last found, tried first with an exact comparison (a column filled down asks the same
    // text at every row).
    mutable size_t FDernier = std::string::npos;
};
