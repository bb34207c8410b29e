/*
 * Runs the selection of a drawn element through press, drag and release, leaving the drawing and
 * the hit test to derived classes. DebutAppui sets the modes that SourisMove and SourisUp then
 * follow. A press on an element while the tool is inactive sets fModeDirect, which makes the
 * release end the tool unless the menu mode is on.
 */
#include "app/graph/outilselement.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"

void TOutilsElement::MontrePanneau() {
    if (TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre) c->Trace(true);
}

void TOutilsElement::Execute(bool Etat) {
    if (!Etat) {
        const bool selection = !IDFSelection().IsNull();
        IDFSelection() = TGUID{};
        fModeModification = fModeMenu = fModeDirect = false;
        // The element drawn selected goes back to its layer.
        if (selection && FActif) {
            // Done before the base call, while FActif still tells that the tool was active, and
            // after the selection was cleared.
            TraceElements();
            if (TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre) {
                c->FusionDesCalques();
                c->Trace(false);
            }
        }
    }
    TOutilsDeBase::Execute(Etat);
    // The base has just set the tool's own cursor; a direct click puts back the graph's, the top
    // of the stack.
    if (Etat && fModeDirect)
        if (TGestionCurseur* g = FFeuilleGraphique->FGestionCurseur.get())
            if (TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre)
                c->setCursor(TGestionCurseur::Curseur(g->ListeIndice().empty() ? 0 : g->ListeIndice().back()));
}

TOutilsElement::TAppui TOutilsElement::DebutAppui(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    // The flag swallows a single press, then normal handling resumes.
    if (fModeDoubleClick) {
        fModeDoubleClick = false;
        return TAppui::Fini;
    }
    if (FActif && !IDFSelection().IsNull()) {
        TraceElementSelectionne(true);
        TraceElements();
        MontrePanneau();
    }
    if (FFeuilleGraphique->UnOutilsActif() && !FActif) return TAppui::HorsOutil;
    const bool touche = Touche(X, Y);
    if (!touche && FActif && fModeDirect) Execute(false);
    fModeModification = Button == Qt::LeftButton && touche;
    fModeMenu = Button == Qt::RightButton && touche;
    fModeDirect = fModeDirect || ((fModeModification || fModeMenu) && !FActif);
    return touche ? TAppui::Touche : TAppui::Rien;
}

void TOutilsElement::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif) return;
    if (fModeModification) GlisseSelection(X, Y);
    TraceElementSelectionne(false);
    TraceSelection();
}

void TOutilsElement::SourisUp(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisUp(Button, X, Y);
    if (!FActif) return;
    if (fModeModification) {
        fModeModification = false;
        // Cleared before the redraw, so TraceElements finds no selection.
        if (fModeDirect) IDFSelection() = TGUID{};
        TraceElements();
        MontrePanneau();
    }
    if (fModeDirect && !fModeMenu) Execute(false);
}
