/*
 * Keeps the arrows of a document in one list and publishes that list as the text property
 * LesFleches. A factory, registered by the static object at the end, builds the manager for a
 * document. New arrows go to the end of FListe, so an index holds only until an earlier arrow is
 * deleted.
 */
#include "document/commentaires/fleches.h"

#include "document/base/proprietes.h"
#include "document/gestionnaires.h"

TFleches::TFleches(IEdition* parent) : TManagerBase(parent) { fLettrePourFichier = "F"; }

// The block is written even without arrows (documents always carry it).
void TFleches::DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) {
    Ecrire(nomFichier, tag, ecraser);
}

int32_t TFleches::AjouteElement() {
    FListe.push_back(ComPtr<TFleche>(new TFleche()));
    return NbElement() - 1;
}

HRESULT TFleches::SupprimerFlechesGraphique(TGUID idfGraphique) noexcept {
    return SafeCall([&] {
        // Runs from the end because a deletion shifts the later arrows down. Going upwards with
        // arrows 1 and 2 both matching, deleting 1 would move 2 to place 1 and the loop would step
        // over it.
        for (int32_t i = NbElement() - 1; i >= 0; --i)
            if (FListe[static_cast<size_t>(i)]->FIDFGraphique == idfGraphique) SupprimeElement(i);
    });
}

HRESULT TFleches::Get_Fleche(int32_t index, IFleche** out) noexcept {
    // Cleared first, so a caller that gets no arrow reads null and not an old pointer.
    if (out) *out = nullptr;
    return SafeCall([&] {
        if (TFleche* f = Element(index)) ComOut(out, ComPtr<IFleche>(f));
    });
}

const TClasseInfo& TFleches::StaticClassInfo() {
    using P = TPropDoc<TFleches>;
    using C = TFleches;
    static const TClasseInfo info(
        "TFleches", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("LesFleches", [](C& c) { return c.GetData(); }, [](C& c, const std::string& s) { c.SetData(s); },
                     true),
        });
    return info;
}

namespace {
// Detach gives up the reference without releasing it, so the receiver owns it.
IUnknown* FabriqueFleches(IEdition* racine) { return ComPtr<IFleches>(new TFleches(racine)).Detach(); }
const TEnregistreGestionnaire enregistrement(TGestionnaire::Fleches, IFleches::IID, &FabriqueFleches);
} // namespace
