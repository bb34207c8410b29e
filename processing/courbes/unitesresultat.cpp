/*
 * Answers questions about units by fetching the current document's catalogue and passing it to the
 * unites_composees functions. The catalogue is looked up again on each call, so no pointer is kept
 * when the document changes. Apart from QuotientCatalogue, the functions that consult it go
 * through SurCatalogue, which turns a missing catalogue or a standard exception into an empty
 * string.
 */
#include "processing/courbes/unitesresultat.h"

#include "processing/racine/etattraitement.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <exception>

namespace unites_resultat {
namespace {

// Null covers both the absence of a document and a failed HRESULT, so callers have one case to
// test.
ComPtr<IUnites> Catalogue() {
    IEdition* e = etat_traitement::Edition();
    ComPtr<IUnites> u;
    if (!e || e->Unites(u.Put()) != S_OK) return nullptr;
    return u;
}

// The call on the document's catalogue; "" without one or when it fails.
template <class F>
std::string SurCatalogue(F f) {
    // The lookup sits inside the try as well, and the ComPtr keeps its reference until f has
    // returned.
    try {
        const ComPtr<IUnites> c = Catalogue();
        return c ? f(c.Get()) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

std::string Symbole(const std::string& idf) {
    return SurCatalogue([&](IUnites* c) { return unites_composees::Symbole(c, idf); });
}

std::string Quotient(const std::string& numerateur, const std::string& denominateur) {
    return SurCatalogue([&](IUnites* c) { return unites_composees::QuotientCatalogue(c, numerateur, denominateur); });
}

// Bypasses SurCatalogue so that exceptions reach the caller; a missing catalogue still gives "".
std::string QuotientCatalogue(const std::string& numerateur, const std::string& denominateur) {
    const ComPtr<IUnites> c = Catalogue();
    return c ? unites_composees::QuotientCatalogue(c.Get(), numerateur, denominateur) : std::string();
}

std::string Produit(const std::string& a, const std::string& b) {
    return SurCatalogue([&](IUnites* c) { return unites_composees::ProduitCatalogue(c, a, b); });
}

std::string SymbolePuissance(const std::string& symbole, int puissance) {
    // A zero shift needs no catalogue, so the symbol comes back unchanged even without a document.
    if (puissance == 0) return symbole;
    return SurCatalogue([&](IUnites* c) { return unites_composees::SymbolePuissance(c, symbole, puissance); });
}

std::string UniteDuSymbole(const std::string& symbole, const std::string& modele) {
    return SurCatalogue([&](IUnites* c) { return unites_composees::UniteDuSymbole(c, symbole, modele); });
}

} // namespace unites_resultat
