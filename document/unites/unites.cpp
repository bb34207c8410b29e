#include "document/unites/unites.h"

#include "core/base/erreurs/erreurs.h"
#include "document/gestionnaires.h"
#include "document/unites/prefixes.h"

using namespace melvane;

namespace {
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
void VerifiePrefixe(int32_t prefixe) {
    if (!PrefixeValide(prefixe)) LeveErreurType<ENumPointIncorrect>();
}
// Complete symbols compared with the letters a to z in upper case.
int CompareSymboles(const TUnite& a, const TUnite& b) { return MajusculesAscii(a.SymboleComplet()).compare(MajusculesAscii(b.SymboleComplet())); }
} // namespace

TUnites::TUnites(IEdition* parent) : FParent(parent) {
    FListeUniteTavomirelUsine = ComPtr<TMiniManagerUnites>(new TMiniManagerUnites(this, parent));
    FListeUniteTavomirelUser = ComPtr<TMiniManagerUnites>(new TMiniManagerUnites(this, parent));
    FListeUniteUser = ComPtr<TMiniManagerUnites>(new TMiniManagerUnites(this, parent));
}

TUnites::~TUnites() = default;

TMiniManagerUnites* TUnites::Liste(int32_t numero) const {
    if (numero == 1) return FListeUniteTavomirelUser.Get();
    if (numero == 2) return FListeUniteUser.Get();
    return nullptr;
}

TUnite* TUnites::Retrouve(const TGUID& idf) const {
    if (TUnite* u = FListeUniteTavomirelUser->Element(FListeUniteTavomirelUser->IndexIDFElement(idf))) return u;
    if (TUnite* u = FListeUniteUser->Element(FListeUniteUser->IndexIDFElement(idf))) return u;
    return FListeUniteTavomirelUser->Element(FListeUniteTavomirelUser->IndexIDFElement(GUID_NULL));
}

TUnite& TUnites::UniteTrouvee(const TGUID& idf) const {
    TUnite* u = Retrouve(idf);
    if (!u) LeveErreurType<EDonneesInexistantes>();
    return *u;
}

int32_t TUnites::IndexCombine(const TGUID& idf) const {
    int32_t i = FListeUniteTavomirelUser->IndexIDFElement(idf);
    if (i >= 0) return i;
    i = FListeUniteUser->IndexIDFElement(idf);
    if (i >= 0) return i + FListeUniteTavomirelUser->NbElement();
    return -1;
}

void TUnites::TrierListes() {
    if (!FTrieActif) return;
    FListeUniteTavomirelUser->Trier(CompareSymboles);
    FListeUniteUser->Trier(CompareSymboles);
}

ComPtr<TUnite> TUnites::NouvelleUnite(TMiniManagerUnites& liste) {
    return ComPtr<TUnite>(liste.Element(liste.AjouteElement()));
}

HRESULT TUnites::NouvelleUniteUser(IUnite** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<IUnite>(NouvelleUnite(*FListeUniteUser).Get())); });
}
HRESULT TUnites::Get_UniteListe(int32_t index, int32_t liste, IUnite** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        if (TMiniManagerUnites* l = Liste(liste)) ComOut(out, ComPtr<IUnite>(l->Element(index)));
    });
}
HRESULT TUnites::RetrouveUnite(TGUID idf, IUnite** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<IUnite>(Retrouve(idf))); });
}
HRESULT TUnites::Get_NbUniteListe(int32_t liste, int32_t* out) noexcept {
    return SafeCall([&] {
        int32_t n = 0;
        if (liste == 0)
            n = FListeUniteTavomirelUser->NbElement() + FListeUniteUser->NbElement();
        else if (TMiniManagerUnites* l = Liste(liste))
            n = l->NbElement();
        Sortie(out, n);
    });
}
HRESULT TUnites::Trier() noexcept {
    return SafeCall([&] { TrierListes(); });
}
HRESULT TUnites::Get_ListeNoms(int32_t liste, std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        if (TMiniManagerUnites* l = Liste(liste))
            for (const auto& u : l->Liste()) r += u->Nom() + "\r\n";
        Sortie(out, std::move(r));
    });
}
HRESULT TUnites::IndexPrefixeAutoriseUnite(TGUID idf, int32_t position, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, UniteTrouvee(idf).IndexPrefixe(position)); });
}
HRESULT TUnites::RangPrefixeAutoriseUnite(TGUID idf, int32_t prefixe, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, UniteTrouvee(idf).RangPrefixe(prefixe)); });
}
HRESULT TUnites::Get_ListeSymboles(std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        for (const auto* l : {FListeUniteTavomirelUser.Get(), FListeUniteUser.Get()})
            for (const auto& u : l->Liste()) r += u->SymboleComplet() + "\r\n";
        Sortie(out, std::move(r));
    });
}
HRESULT TUnites::Get_InfoUnite(TGUID idf, WordBool avecNoms, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, UniteTrouvee(idf).Info(avecNoms != 0)); });
}
HRESULT TUnites::IndexPrefixe(int32_t puissance, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexPrefixePuissance(puissance)); });
}
HRESULT TUnites::Get_NomPrefixe(int32_t prefixe, std::string* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        Sortie(out, std::string(TablePrefixes[static_cast<size_t>(prefixe)].Nom));
    });
}
HRESULT TUnites::Get_SymbolePrefixe(int32_t prefixe, std::string* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        Sortie(out, std::string(TablePrefixes[static_cast<size_t>(prefixe)].Symbole));
    });
}
HRESULT TUnites::Get_FacteurPrefixe(int32_t prefixe, int32_t* out) noexcept {
    return SafeCall([&] {
        VerifiePrefixe(prefixe);
        Sortie(out, TablePrefixes[static_cast<size_t>(prefixe)].Facteur);
    });
}
HRESULT TUnites::Get_IDFUnite(int32_t indexCombine, std::string* out) noexcept {
    return SafeCall([&] {
        const int32_t n1 = FListeUniteTavomirelUser->NbElement();
        const TUnite* u = indexCombine < n1 ? FListeUniteTavomirelUser->Element(indexCombine)
                                            : FListeUniteUser->Element(indexCombine - n1);
        Sortie(out, GUIDToString(u ? u->IDF() : GUID_NULL));
    });
}
HRESULT TUnites::RetrouveIndexUniteText(const std::string& idf, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexCombine(TFctGuid::StringToGuidSecurise(idf))); });
}
HRESULT TUnites::RetrouveIndexUnite(TGUID idf, int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, IndexCombine(idf)); });
}
HRESULT TUnites::CleanBeforeDestroy() noexcept {
    return SafeCall([&] {
        FParent = nullptr;
        OleCheck(FListeUniteTavomirelUsine->CleanBeforeDestroy());
        OleCheck(FListeUniteTavomirelUser->CleanBeforeDestroy());
        OleCheck(FListeUniteUser->CleanBeforeDestroy());
    });
}
HRESULT TUnites::Get_Liste(int32_t liste, std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        if (TMiniManagerUnites* l = Liste(liste))
            for (const auto& u : l->Liste()) r += "-  " + u->SymboleComplet() + "\r\n";
        Sortie(out, std::move(r));
    });
}

namespace {
IUnknown* FabriqueUnites(IEdition* racine) { return ComPtr<IUnites>(new TUnites(racine)).Detach(); }
const TEnregistreGestionnaire enregistrement(TGestionnaire::Unites, IUnites::IID, &FabriqueUnites);
} // namespace
