/*
 * Holds a list of units and keeps each unit's link to its list in step with membership. Units made
 * here receive the list's catalogue and document, while AjouteUnite only changes the list link of
 * a unit made elsewhere. Clean-up drops the list's own parent pointers through Oublie, then cleans
 * each unit.
 */
#include "document/unites/minimanagerunites.h"

#include "core/base/erreurs/erreurs.h"
#include "document/base/proprietes.h"

#include <algorithm>

TMiniManagerUnites::TMiniManagerUnites(IUnites* unites, IEdition* edition, const WordBool* lectureSeule)
    : TListeFichiers(edition, "UNITE", "UNT", lectureSeule), fUnites(unites), fEdition(edition) {}

int32_t TMiniManagerUnites::AjouteElement() {
    FListe.push_back(ComPtr<TUnite>(new TUnite(fUnites, fEdition, this)));
    return NbElement() - 1;
}

// An index out of range is ignored. The unit is cleaned and detached before the base class removes
// it, since another holder may keep it alive and it must no longer look for its position here.
void TMiniManagerUnites::SupprimeElement(int32_t index) {
    if (index < 0 || index >= NbElement()) return;
    TUnite* u = Element(index);
    OleCheck(u->CleanBeforeDestroy());
    u->SetListe(nullptr);
    TManagerBase::SupprimeElement(index);
}

void TMiniManagerUnites::AjouteUnite(const ComPtr<TUnite>& unite) {
    unite->SetListe(this);
    FListe.push_back(unite);
}

int32_t TMiniManagerUnites::Position(const TUnite* unite) const {
    for (int32_t i = 0; i < NbElement(); ++i)
        if (FListe[static_cast<size_t>(i)].Get() == unite) return i;
    return -1;
}

// std::sort may reorder units that compare equal, and the comparison dereferences each entry, so
// the list must hold no null.
void TMiniManagerUnites::Trier(const std::function<int(const TUnite&, const TUnite&)>& comparaison) {
    std::sort(FListe.begin(), FListe.end(),
              [&](const ComPtr<TUnite>& a, const ComPtr<TUnite>& b) { return comparaison(*a, *b) < 0; });
}

void TMiniManagerUnites::Oublie() {
    fUnites = nullptr;
    fEdition = nullptr;
}

void TMiniManagerUnites::DoCleanBeforeDestroy() {
    TManagerBase::DoCleanBeforeDestroy();
    Oublie();
    for (auto& u : FListe)
        if (u) OleCheck(u->CleanBeforeDestroy());
}

const TClasseInfo& TMiniManagerUnites::StaticClassInfo() {
    using P = TPropDoc<TMiniManagerUnites>;
    using C = TMiniManagerUnites;
    static const TClasseInfo info(
        "TMiniManagerUnites", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("DataTexte", [](C& c) { return c.Get_DataTexte(); },
                     [](C& c, const std::string& s) { c.Set_DataTexte(s); }, true),
        });
    return info;
}
