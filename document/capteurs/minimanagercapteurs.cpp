/*
 * Creates, finds, sorts and names the sensors of one list, on top of the general file list. New
 * sensors receive the list's catalogue and document pointers, which are dropped again on cleaning.
 * File names come from NomRegle, and NomBase makes them distinct within the list.
 */
#include "document/capteurs/minimanagercapteurs.h"

#include "document/base/proprietes.h"

#include <algorithm>

TMiniManagerCapteurs::TMiniManagerCapteurs(ICapteurs* capteurs, IEdition* edition, const WordBool* lectureSeule)
    : TListeFichiers(edition, "CAPTEUR", "CPT", lectureSeule), fCapteurs(capteurs), fEdition(edition) {}

int32_t TMiniManagerCapteurs::AjouteElement() {
    FListe.push_back(ComPtr<TCapteur>(new TCapteur(fCapteurs, fEdition)));
    return NbElement() - 1;
}

// An index out of range is ignored. The sensor is cleaned while the list still holds it, then the
// base class removes it.
void TMiniManagerCapteurs::SupprimeElement(int32_t index) {
    if (index < 0 || index >= NbElement()) return;
    OleCheck(Element(index)->CleanBeforeDestroy());
    TManagerBase::SupprimeElement(index);
}

TCapteur* TMiniManagerCapteurs::RetrouveMateriel(int32_t idfMateriel) const {
    for (const auto& c : FListe)
        if (c->IDFHard() == idfMateriel) return c.Get();
    return nullptr;
}

void TMiniManagerCapteurs::Trier(const std::function<int(const TCapteur&, const TCapteur&)>& comparaison) {
    // Stable, so sensors with equal names keep their previous order.
    std::stable_sort(FListe.begin(), FListe.end(),
                     [&](const ComPtr<TCapteur>& a, const ComPtr<TCapteur>& b) { return comparaison(*a, *b) < 0; });
}

std::string TMiniManagerCapteurs::NomRegle(const TCapteur& c) const {
    if (c.Reference().empty()) return c.GetIDFText();
    return listefichiers::NomSur(c.Reference()) + " (" + std::to_string(c.IDFHard()) + ")";
}

std::string TMiniManagerCapteurs::NomBase(const TCapteur& c) const {
    const std::string nom = NomRegle(c);
    // Two sensors with reference "AB" and hardware 5 both start as "AB (5)", so each gets its GUID
    // appended. An entry with the same GUID is no clash, as it would get the same name anyway.
    for (const auto& autre : FListe)
        if (autre.Get() != &c && !(autre->IDF() == c.IDF()) && NomRegle(*autre) == nom)
            return nom + " " + c.GetIDFText();
    return nom;
}

void TMiniManagerCapteurs::DoCleanBeforeDestroy() {
    TManagerBase::DoCleanBeforeDestroy();
    // Cleared before the sensors are cleaned, so a sensor added later would not receive old
    // pointers.
    fCapteurs = nullptr;
    fEdition = nullptr;
    for (auto& c : FListe)
        if (c) OleCheck(c->CleanBeforeDestroy());
}

const TClasseInfo& TMiniManagerCapteurs::StaticClassInfo() {
    using P = TPropDoc<TMiniManagerCapteurs>;
    using C = TMiniManagerCapteurs;
    static const TClasseInfo info(
        "TMiniManagerCapteurs", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("DataTexte", [](C& c) { return c.Get_DataTexte(); },
                     [](C& c, const std::string& s) { c.Set_DataTexte(s); }, true),
        });
    return info;
}
