/*
 * Keeps compiled formula engines in parallel lists, where one position gives a text, its engine,
 * its last error and its cached references. Lookups turn a text into that position through a hash
 * index, after trying the position found last. Adding a text creates its engine, extends the lists
 * together and then compiles; renaming changes texts in place, rebuilds the hash index and
 * recompiles what was renamed. A compilation failure is noted under its text before it reaches the
 * caller, so it can still be asked for later.
 */
#include "document/tableur/managerdesmoteurdecalcul.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "document/gestionnaires.h"
#include "document/tableur/outilstableur.h"
#include "shared/traitement.h"

#include <exception>

namespace {
ComPtr<IMoteurCalcul> MoteurDuTraitement() {
    IUnknown* racine = TraitementGlobal();
    ComPtr<ITraitement> traitement =
        racine ? ComPtr<IUnknown>(racine).As<ITraitement>() : ComPtr<ITraitement>();
    if (!traitement)
        LeveErreurNiveau1(i18n::_(
            "Les formules ne peuvent pas être calculées : la bibliothèque de traitement est absente"));
    ComPtr<IMoteurCalcul> m;
    OleCheck(traitement->CoMoteurCalcul(m.Put()));
    // A successful status does not prove that an engine was handed back, so the pointer is tested
    // separately.
    if (!m) LeveErreurType<EImpossibleCreer>();
    return m;
}
} // namespace

TManagerDesMoteurDeCalCul::TManagerDesMoteurDeCalCul() : FFabrique(&MoteurDuTraitement) {}
TManagerDesMoteurDeCalCul::TManagerDesMoteurDeCalCul(TFabriqueMoteur fabrique)
    : FFabrique(std::move(fabrique)) {}

size_t TManagerDesMoteurDeCalCul::Index(const std::string& aFormule) const {
    // The size test also rejects npos, the value held when no position is remembered. A text that
    // differs only in letter case fails this exact comparison and goes through the hash index.
    if (FDernier < FlisteDeFormule.size() && FlisteDeFormule[FDernier] == aFormule) return FDernier;
    auto it = FIndex.find(std::string_view(aFormule));
    if (it == FIndex.end()) return std::string::npos;
    return FDernier = it->second;
}

void TManagerDesMoteurDeCalCul::Ajoute(const std::string& aFormule) {
    if (aFormule.empty()) return;
    if (Index(aFormule) != std::string::npos) return;
    // Without an engine nothing is registered: the invariant of the two lists holds.
    ComPtr<IMoteurCalcul> moteur = FFabrique();
    FlisteDeFormule.push_back(aFormule);
    FListeMoteurCalcul.push_back(moteur);
    FLiens.emplace_back();
    FErreurs.emplace_back();
    FIndex.emplace(aFormule, FlisteDeFormule.size() - 1);
    OleCheck(moteur->Set_ModeTableur(WB_TRUE));
    Compile(FlisteDeFormule.size() - 1);
}

void TManagerDesMoteurDeCalCul::Compile(size_t i) {
    FErreurs[i].clear();
    try {
        OleCheck(FListeMoteurCalcul[i]->Set_Formule(FlisteDeFormule[i]));
    } catch (const std::exception& e) {
        FErreurs[i] = e.what();
        // An empty string means compiled, so an exception without a message gets a default one;
        // otherwise the failure would read as a success.
        if (FErreurs[i].empty()) FErreurs[i] = i18n::_("Erreur dans la formule");
        throw;
    }
}

const std::string& TManagerDesMoteurDeCalCul::Erreur(const std::string& aFormule) const {
    static const std::string kAucune;
    const size_t i = Index(aFormule);
    return i == std::string::npos ? kAucune : FErreurs[i];
}

void TManagerDesMoteurDeCalCul::NoteErreur(const std::string& aFormule, const std::string& aErreur) {
    const size_t i = Index(aFormule);
    if (i != std::string::npos) FErreurs[i] = aErreur;
}

const std::string& TManagerDesMoteurDeCalCul::Liens(const std::string& aFormule) {
    static const std::string kAucun;
    const std::string* l = LiensConnus(aFormule);
    return l ? *l : kAucun;
}

const std::string* TManagerDesMoteurDeCalCul::LiensConnus(const std::string& aFormule) {
    const size_t i = Index(aFormule);
    if (i == std::string::npos) return nullptr;
    std::optional<std::string>& l = FLiens[i];
    // An unset optional means the engine has not been asked since its last compilation, while a
    // set but empty string is a valid answer and is not asked for again.
    if (!l) {
        std::string liste;
        OleCheck(FListeMoteurCalcul[i]->FournirVariable(&liste));
        l = std::move(liste);
    }
    return &*l;
}

IMoteurCalcul* TManagerDesMoteurDeCalCul::RetrouveMoteur(const std::string& aFormule) const noexcept {
    try {
        const size_t i = Index(aFormule);
        // The pointer is borrowed: the list keeps its own reference, which Clear drops.
        return i == std::string::npos ? nullptr : FListeMoteurCalcul[i].Get();
    } catch (...) {
        return nullptr;
    }
}

void TManagerDesMoteurDeCalCul::ModifierFormule(const std::string& aOldFormule,
                                                const std::string& aNewFormule) {
    std::vector<size_t> renommees;
    for (size_t i = 0; i < FlisteDeFormule.size(); ++i) {
        if (FlisteDeFormule[i] != aOldFormule) continue;
        FlisteDeFormule[i] = aNewFormule;
        renommees.push_back(i);
    }
    if (renommees.empty()) return;
    // The hash index is rebuilt before compiling, because Compile can throw and the new text must
    // be findable by then.
    Reindexe();
    for (size_t i : renommees) {
        FLiens[i].reset();
        Compile(i);
    }
}

// Every engine is recompiled even when one fails, so that none stays bound to vanished curves; a
// failure stays the error of its text, whose cells then compute NaN.
void TManagerDesMoteurDeCalCul::MAJ() {
    for (size_t i = 0; i < FlisteDeFormule.size(); ++i) {
        FLiens[i].reset();
        try {
            Compile(i);
        } catch (const std::exception&) {
        }
    }
}

void TManagerDesMoteurDeCalCul::Clear() {
    FDernier = std::string::npos;
    FlisteDeFormule.clear();
    FListeMoteurCalcul.clear();
    FLiens.clear();
    FErreurs.clear();
    FIndex.clear();
}

void TManagerDesMoteurDeCalCul::Reindexe() {
    FDernier = std::string::npos;
    FIndex.clear();
    for (size_t i = 0; i < FlisteDeFormule.size(); ++i)
        FIndex.emplace(FlisteDeFormule[i], i);
}
