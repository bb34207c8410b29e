/*
 * Copies a document's curves into plain structures and sends them as one block to another
 * instance, and keeps the callback behind the companion export. That callback sits in a single
 * shared slot, and registering it also updates the menu action. Installing the link creates it
 * first, then registers the two actions that use it.
 */
#include "app/main/exportinstance.h"

#include "app/main/fichemainbase.h"
#include "app/main/menuprincipal.h"
#include "core/program/corvalin/liencorvalin.h"
#include "core/program/instances/broadcast.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <algorithm>
#include <memory>

namespace {
void LitVariable(ICourbe1D* v, TCourbe_Pirox_1D& c) {
    if (!v) return;
    std::string nom, unite;
    OleCheck(v->Get_Nom(&nom));
    OleCheck(v->Get_Unite(&unite));
    NomCourbeVersTableau(nom, c.Nom);
    // Cut to at most TailleLongueurUnite bytes.
    c.Unite = unite.substr(0, TailleLongueurUnite);
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    PSafeArray tableau = nullptr;
    OleCheck(v->Get_Data(&tableau));
    if (!tableau || n <= 0) return;
    TSafeArrayLock verrou(tableau);
    // The smaller of the announced count and the real array size: 100 announced with 80 stored
    // copies 80, so the read stays inside the array.
    const size_t nb = std::min(static_cast<size_t>(n), tableau->Size());
    c.Data.assign(tableau->Data(), tableau->Data() + nb);
}

TExporteVersCorvalin& Corvalin() {
    static TExporteVersCorvalin f;
    return f;
}
} // namespace

TCourbes_Pirox CourbesPourInstance(ICourbes2D& courbes) {
    int32_t n = 0;
    OleCheck(courbes.Get_NbElement(&n));
    // One entry per index, a negative count giving none. A missing curve leaves its entry at its
    // defaults, so later curves keep their positions.
    TCourbes_Pirox r(static_cast<size_t>(std::max(0, n)));
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes.Get_Courbe(i, c.Put()));
        if (!c) continue;
        ComPtr<ICourbe1D> x, y;
        OleCheck(c->Get_X(x.Put()));
        OleCheck(c->Get_Y(y.Put()));
        LitVariable(x.Get(), r[static_cast<size_t>(i)].X);
        LitVariable(y.Get(), r[static_cast<size_t>(i)].Y);
    }
    return r;
}

bool ExporteVersInstance(ICourbes2D& courbes, TBroadCast& diffuseur, const std::string& nomDestinataire) {
    // An instance that has gone in the meantime receives nothing (nor does this one).
    const int32_t position = diffuseur.IndexClient(nomDestinataire);
    if (position < 0) return false;
    return diffuseur.Send_Custum(CompacteCourbes(CourbesPourInstance(courbes)), 0, position) == 0;
}

void EnregistreExporteVersCorvalin(TExporteVersCorvalin f) {
    Corvalin() = std::move(f);
    // Tested after the move, on the stored function: an empty one replaces the menu action with an
    // empty action.
    if (Corvalin())
        TMenuPrincipal::EnregistreAction("ExporterVersCorvalin", [] {
            if (TFicheMainBase* fiche = TFicheMainBase::Instance()) fiche->ExportVersCorvalin();
        });
    else
        TMenuPrincipal::EnregistreAction("ExporterVersCorvalin", {});
}

const TExporteVersCorvalin& ExporteVersCorvalin() { return Corvalin(); }

void InstalleLienCorvalin(const std::string& repertoirePrive, const std::string& fichierSysteme) {
    // Static, so the actions below reach it without capturing it and outlive this call. A second
    // call replaces the link, and actions already registered then use the new one.
    static std::unique_ptr<TLienCorvalin> lien;
    lien = std::make_unique<TLienCorvalin>(TLienCorvalin::CheminSocket(repertoirePrive));
    EnregistreExporteVersCorvalin([](IEdition* document, const std::string& nomLogiciel, int mode,
                                     const std::string& prefixe, const std::string& listeNoms,
                                     const std::string& listeUnites) {
        lien->ExporteVersCorvalin(document, nomLogiciel, mode, prefixe, listeNoms, listeUnites);
    });
    // The path is captured by copy because the action outlives the parameter; the companion's
    // folder is looked up at each run.
    TMenuPrincipal::EnregistreAction("ExecuterCorvalin", [fichierSysteme] {
        lien->ExecuterCorvalin(TLienCorvalin::DossierCorvalin(fichierSysteme));
    });
}
