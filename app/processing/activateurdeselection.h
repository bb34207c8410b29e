// Ties a window to the selection tool of the graph that shows its source: switches the tool on and
// off, masks it, and reads back the two abscissas of the range. Graphs are found again by their
// GUID each time, so a graph closed meanwhile is simply not found.
#pragma once

#include "shared/guid.h"

class TFrameGraphique2D;

class TActivateurDeSelection {
public:
    TActivateurDeSelection() = default;

    // Ignored when either GUID is null.
    void ActiveSelection(const TGUID& IDFGraphique, const TGUID& Courbe, double aXDebut, double aXFin,
                         bool Init);
    bool Actif(const TGUID& IDFGraphique) const;
    void DesActiveSelection();
    const TGUID& GetIDFGraphiqueSelectionActuel() const { return IDFGraphiqueSelectionActuel; }
    void SetMasque(bool v);
    bool Masque() const { return FMasque; }
    // NaN when no graph is linked or it no longer exists.
    double XDebutReel() const;
    double XFinReel() const;

private:
    static TFrameGraphique2D* Graphe(const TGUID& g);

    TGUID IDFGraphiqueSelectionActuel{};
    bool FMasque = false;
};
