/*
 * Keeps the markers in an ordered list and hands them out by position, by identifier or by state.
 * A marker whose time is not finite is free: MarqueurLibre reuses the first such marker before it
 * adds one, and DernierMarqueur stops there. InitDerniereAcquisition clears the acquisition flags,
 * MarqueurLibre sets them, and EffacerDerniereAcquisition frees the flagged markers, so the three
 * work as one sequence.
 */
#include "document/marqueurs/marqueurs.h"

#include "document/base/proprietes.h"
#include "document/gestionnaires.h"

#include "shared/safearray.h"

#include <cmath>

using namespace melvane;

namespace {
// Writes nothing for a null marker, so callers set out to null beforehand.
HRESULT Sortie(IMarqueur** out, TMarqueur* m) {
    return SafeCall([&] {
        if (m) ComOut(out, ComPtr<IMarqueur>(m));
    });
}
} // namespace

TMarqueurs::TMarqueurs(IEdition* parent) : TManagerBase(parent) { fLettrePourFichier = "Q"; }

// The block is written even without markers (documents always carry it).
void TMarqueurs::DoWrite(const std::string& nomFichier, const std::string& tag, bool ecraser) {
    Ecrire(nomFichier, tag, ecraser);
}

int32_t TMarqueurs::AjouteElement() {
    FListe.push_back(ComPtr<TMarqueur>(new TMarqueur()));
    return NbElement() - 1;
}

HRESULT TMarqueurs::Get_Marqueur(int32_t index, IMarqueur** out) noexcept {
    if (out) *out = nullptr;
    return Sortie(out, Element(index));
}

HRESULT TMarqueurs::MarqueurLibre(IMarqueur** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        TMarqueur* libre = nullptr;
        for (const auto& m : FListe)
            if (!std::isfinite(m->FTemps)) {
                libre = m.Get();
                break;
            }
        if (!libre) libre = Element(AjouteElement());
        // The time is left as it is, so a second call made before the caller sets one returns the
        // same marker.
        libre->FDerniereAcquisition = true;
        ComOut(out, ComPtr<IMarqueur>(libre));
    });
}

// Gives the marker just before the first free one: with times 1, 2, none, 3 it returns the second.
// An empty list, or a free first marker, gives null.
HRESULT TMarqueurs::DernierMarqueur(IMarqueur** out) noexcept {
    if (out) *out = nullptr;
    TMarqueur* dernier = nullptr;
    for (const auto& m : FListe) {
        if (!std::isfinite(m->FTemps)) break;
        dernier = m.Get();
    }
    return Sortie(out, dernier);
}

HRESULT TMarqueurs::EffacerDerniereAcquisition() noexcept {
    // Flagged markers lose their time but stay in the list, so their positions hold and
    // MarqueurLibre can hand them out again.
    return SafeCall([&] {
        for (const auto& m : FListe)
            if (m->FDerniereAcquisition) m->FTemps = NaNPirox;
    });
}

HRESULT TMarqueurs::InitDerniereAcquisition() noexcept {
    return SafeCall([&] {
        for (const auto& m : FListe) m->FDerniereAcquisition = false;
    });
}

HRESULT TMarqueurs::RechercherMarqueur(TGUID idf, IMarqueur** out) noexcept {
    if (out) *out = nullptr;
    return Sortie(out, Element(IndexIDFElement(idf)));
}

void TMarqueurs::SetDataXML(const std::string& tag, std::string_view texte) {
    // Only the block is renamed and read, not the whole document; a tag that a renaming could make or
    // unmake takes the renamed whole text.
    if (tag.find_first_of("<>/") == std::string::npos && tag.rfind("LESMARQUEUR", 0) != 0) {
        const size_t d = texte.find("<" + tag);
        const size_t f = d == std::string_view::npos ? d : texte.find("</" + tag + ">", d);
        // The closing tag is three characters longer than the name, so the cut runs from the
        // opening "<" through the final ">". Without both tags the whole text is kept.
        if (f != std::string_view::npos) texte = texte.substr(d, f + tag.size() + 3 - d);
    }
    std::string t(texte);
    // The brackets are part of the match, so the older name is left alone where it is not a
    // complete tag.
    t = RemplaceTout(std::move(t), "<LESMARQUEURACQUISITIONS>", "<LESMARQUEURS>");
    t = RemplaceTout(std::move(t), "</LESMARQUEURACQUISITIONS>", "</LESMARQUEURS>");
    TManagerBase::SetDataXML(tag, t);
}

const TClasseInfo& TMarqueurs::StaticClassInfo() {
    using P = TPropDoc<TMarqueurs>;
    using C = TMarqueurs;
    static const TClasseInfo info(
        "TMarqueurs", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("LesMarqueurs", [](C& c) { return c.GetData(); }, [](C& c, const std::string& s) { c.SetData(s); },
                     true),
        });
    return info;
}

namespace {
// Detach passes the reference on instead of releasing it, which gives the root the one reference
// it expects.
IUnknown* FabriqueMarqueurs(IEdition* racine) { return ComPtr<IMarqueurs>(new TMarqueurs(racine)).Detach(); }
const TEnregistreGestionnaire enregistrement(TGestionnaire::Marqueurs, IMarqueurs::IID, &FabriqueMarqueurs);
} // namespace
