/*
 * Describes one measurement unit: its texts, its symbol and which of the 21 prefixes may go with
 * it. The prefix flags are indexed like TablePrefixes, and both the position lookups and the saved
 * text follow that order. The COM methods wrap the plain ones in SafeCall and pass results through
 * Sortie. Set_Symbole and RetablirUsine also call the parent catalogue, which clean-up removes, so
 * a unit must cope with having none.
 */
#include "document/unites/unite.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "document/base/listefichiers.h"
#include "document/base/proprietes.h"
#include "document/unites/minimanagerunites.h"
#include "document/unites/prefixes.h"

using namespace melvane;

namespace {
// A null out is skipped, so callers may leave out a result. T is deduced from both arguments,
// which must agree exactly; that is why booleans pass through ToWordBool first.
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
void VerifiePrefixe(int32_t prefixe) {
    if (!PrefixeValide(prefixe)) LeveErreurType<ENumPointIncorrect>();
}
} // namespace

TUnite::TUnite(IUnites* parentUnites, IEdition* parentEdition, TMiniManagerUnites* liste)
    : FParentUnites(parentUnites), FParentEdition(parentEdition), FParentObjectList(liste) {}

TUnite::TUnite() = default;

TUnite::~TUnite() = default;

void TUnite::SetParents(IUnites* unites, IEdition* edition) {
    FParentUnites = unites;
    FParentEdition = edition;
}

// Both parents go: a unit that kept its catalogue would keep the catalogue alive.
void TUnite::DoCleanBeforeDestroy() {
    FParentEdition = nullptr;
    FParentUnites = nullptr;
}

// An empty name is returned without a lookup, since gettext-style catalogues answer the empty key
// with their header.
std::string TUnite::Nom() const { return FNom.empty() ? FNom : i18n::_(FNom); }
std::string TUnite::Decriptif() const { return FDecriptif.empty() ? FDecriptif : i18n::_(FDecriptif); }

// The two kilogram units store their symbol without the k, which is added here: a stored "g" gives
// "kg". FSymbole itself stays bare.
std::string TUnite::SymboleComplet() const {
    if (FIDF == IDF_UniteKilogramme || FIDF == IDF_UniteKilogrammeParMetreCube) return "k" + FSymbole;
    return FSymbole;
}

// An index outside the table simply answers false here, whereas Get_PrefixeAutorise raises an
// error for it.
bool TUnite::PrefixeAutorise(int32_t prefixe) const {
    return PrefixeValide(prefixe) && FPrefixeAutorise[static_cast<size_t>(prefixe)];
}

void TUnite::SetPrefixeAutorise(int32_t prefixe, bool autorise) {
    VerifiePrefixe(prefixe);
    FPrefixeAutorise[static_cast<size_t>(prefixe)] = autorise;
}

// Gives one line per allowed prefix, such as "kilo (k)" with names or "k" without. Index 10 has an
// empty symbol, so without names it yields an empty line.
std::string TUnite::Info(bool avecNoms) const {
    std::string r;
    for (int32_t i = 0; i < 21; ++i) {
        if (!FPrefixeAutorise[static_cast<size_t>(i)]) continue;
        const auto& p = TablePrefixes[static_cast<size_t>(i)];
        if (avecNoms)
            r += std::string(p.Nom) + " (" + std::string(p.Symbole) + ")";
        else
            r += p.Symbole;
        r += "\r\n";
    }
    return r;
}

// Finds the prefix at a position among the allowed ones. With 7, 10 and 13 allowed, position 2
// gives 13. A position past the end or below zero gives 10, the entry without a prefix.
int32_t TUnite::IndexPrefixe(int32_t position) const {
    int32_t vu = 0;
    for (int32_t i = 0; i < 21; ++i) {
        if (!FPrefixeAutorise[static_cast<size_t>(i)]) continue;
        if (vu == position) return i;
        ++vu;
    }
    return 10;
}

// The inverse of IndexPrefixe for an allowed prefix: with 7, 10 and 13 allowed, 13 has rank 2. A
// prefix that isn't allowed gets the rank of the closest allowed one before it, so 12 gives 1, and
// -1 when there is none, as for 5.
int32_t TUnite::RangPrefixe(int32_t prefixe) const {
    if (!PrefixeValide(prefixe)) return -1;
    int32_t n = 0;
    for (int32_t i = 0; i <= prefixe; ++i)
        if (FPrefixeAutorise[static_cast<size_t>(i)]) ++n;
    return n - 1;
}

// One character per prefix in table order, '1' where allowed; SetPrefixeAutoriseText reads the
// same form.
std::string TUnite::PrefixeAutoriseText() const {
    std::string r(21, '0');
    for (size_t i = 0; i < 21; ++i)
        if (FPrefixeAutorise[i]) r[i] = '1';
    return r;
}

void TUnite::SetPrefixeAutoriseText(const std::string& texte) {
    // All 21 flags are overwritten: "01" allows index 1 alone, and characters past the 21st are
    // ignored.
    for (size_t i = 0; i < 21; ++i) FPrefixeAutorise[i] = i < texte.size() && texte[i] == '1';
}

void TUnite::LireFichier(const std::string& chemin, const std::string& tag) {
    // Recorded before reading, so NomFichier names the file even if its content can't be read.
    FNomFichier = chemin;
    listefichiers::LitDefinition(*this, chemin, tag);
}

HRESULT TUnite::Get_Nom(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, Nom()); });
}
HRESULT TUnite::Set_Nom(const std::string& nom) noexcept {
    return SafeCall([&] { FNom = nom; });
}
HRESULT TUnite::Get_Symbole(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FSymbole); });
}
HRESULT TUnite::Set_Symbole(const std::string& symbole) noexcept {
    return SafeCall([&] {
        FSymbole = symbole;
        // The catalogue is sorted again after a symbol change. The property table below writes
        // FSymbole directly, so loading a unit doesn't start a sort.
        if (FParentUnites) OleCheck(FParentUnites->Trier());
    });
}
HRESULT TUnite::Get_Decriptif(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FDecriptif); });
}
HRESULT TUnite::Set_Decriptif(const std::string& texte) noexcept {
    return SafeCall([&] { FDecriptif = texte; });
}
HRESULT TUnite::Get_PrefixeAutorise(int32_t prefixe, WordBool* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        Sortie(out, ToWordBool(PrefixeAutorise(prefixe)));
    });
}
HRESULT TUnite::Set_PrefixeAutorise(int32_t prefixe, WordBool autorise) noexcept {
    return SafeCall([&] { SetPrefixeAutorise(prefixe, autorise != 0); });
}
// Asks the catalogue to restore the factory definition of this unit, then to sort. Without a
// catalogue it raises an error.
HRESULT TUnite::RetablirUsine() noexcept {
    return SafeCall([&] {
        if (!FParentUnites) LeveErreurType<EDonneesInexistantes>();
        // The identifier and the catalogue are held locally because the restoration may clean up
        // this very unit, and DoCleanBeforeDestroy clears FParentUnites, which the sort still
        // needs.
        const TGUID idf = FIDF;
        ComPtr<IUnites> parent = FParentUnites;
        OleCheck(parent->RetablirUniteUsine(idf));
        OleCheck(parent->Trier());
    });
}
HRESULT TUnite::Get_Info(WordBool avecNoms, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, Info(avecNoms != 0)); });
}
HRESULT TUnite::IndexPrefixeAutorise(int32_t position, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexPrefixe(position)); });
}
HRESULT TUnite::RangPrefixeAutorise(int32_t prefixe, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, RangPrefixe(prefixe)); });
}
HRESULT TUnite::Get_IDFNul(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FIDF.IsNull())); });
}
// When the unit has no list or isn't found in it, out keeps its former value, so the caller must
// set it beforehand.
HRESULT TUnite::Get_IndexListe(int32_t* out) noexcept {
    return SafeCall([&] {
        if (!FParentObjectList) return;
        const int32_t p = FParentObjectList->Position(this);
        if (p >= 0) Sortie(out, p);
    });
}
HRESULT TUnite::NomFichier(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FNomFichier); });
}
HRESULT TUnite::VersionFichier(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FVersion); });
}
HRESULT TUnite::Get_SymboleComplet(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, SymboleComplet()); });
}

const TClasseInfo& TUnite::StaticClassInfo() {
    using P = TPropDoc<TUnite>;
    using C = TUnite;
    // The setters write the fields without the COM methods and their calls to the catalogue. The
    // quoted names are independent of the C++ members, so renaming a member doesn't change them.
    static const TClasseInfo info(
        "TUnite", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("IDFUniqueString", [](C& c) { return c.GetIDFText(); },
                     [](C& c, const std::string& s) { c.SetIDFText(s); }),
            P::Texte("Nom", [](C& c) { return c.Nom(); }, [](C& c, const std::string& s) { c.FNom = s; }),
            P::Texte("Decriptif", [](C& c) { return c.Decriptif(); }, [](C& c, const std::string& s) { c.FDecriptif = s; }),
            P::Entier("Version", [](C& c) { return int64_t{c.FVersion}; },
                      [](C& c, int64_t v) { c.FVersion = static_cast<int32_t>(v); }),
            P::Texte("Symbole", [](C& c) { return c.FSymbole; }, [](C& c, const std::string& s) { c.FSymbole = s; }),
            P::Texte("PrefixeAutoriseText", [](C& c) { return c.PrefixeAutoriseText(); },
                     [](C& c, const std::string& s) { c.SetPrefixeAutoriseText(s); }),
        });
    return info;
}
