// Base of the graph tools that select, drag and edit the document elements drawn on a graph (the
// comments, the arrows and lines): the selection, the modes of a click and the mouse protocol.
#pragma once

#include "app/graph/outilsdebase.h"
#include "shared/guid.h"

class TOutilsElement : public TOutilsDeBase {
public:
    using TOutilsDeBase::TOutilsDeBase;

    // Deactivated, the selection is dropped and the element drawn selected goes back to its layer;
    // activated by a click on an element, the pane keeps the cursor of the graph.
    void Execute(bool Etat) override;
    void SourisMove(int X, int Y) override;
    void SourisUp(Qt::MouseButton Button, int X, int Y) override;

    // Every element of this graph drawn on its layer, then the selection's handles.
    virtual void TraceElements() = 0;
    virtual void TraceSelection() = 0;
    // The selected element drawn (false without one), deselected first if asked.
    virtual bool TraceElementSelectionne(bool AvecDeselection) = 0;

    int XDebutEdition = 0, YDebutEdition = 0;
    bool fModeModification = false;
    bool fModeMenu = false;
    bool fModeDirect = false;
    bool fModeDoubleClick = false;

protected:
    virtual TGUID& IDFSelection() = 0;
    // Selects the element under the pixel; false when there is none.
    virtual bool Touche(int X, int Y) = 0;
    // The selected element follows the mouse during a drag.
    virtual void GlisseSelection(int X, int Y) = 0;

    enum class TAppui { Fini, HorsOutil, Rien, Touche };
    // The start of a press: Fini for the press that follows a double click; otherwise the element
    // drawn selected goes back to its layer and, where the tool may act, the element under the pixel
    // is looked for and the click's modes set (Touche, or Rien without one).
    TAppui DebutAppui(Qt::MouseButton Button, int X, int Y);
    // Shows the plotting pane with its layers merged.
    void MontrePanneau();
};
