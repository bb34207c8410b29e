/*
 * Passes selection commands on to the 2D graph that a GUID designates, and keeps that GUID rather
 * than a pointer to the graph. ActiveSelection sets the link that DesActiveSelection, SetMasque
 * and the two range readers then follow, while Actif asks about the graph it is given. The graph
 * is looked up anew in each call, so a failed lookup ends in no action, false or NaN.
 */
#include "app/processing/activateurdeselection.h"

#include "app/graph/framegraphique2d.h"
#include "app/graph/selection.h"
#include "app/processing/plantraitement.h"
#include "core/base/texte/fctguid.h"

#include <limits>

TFrameGraphique2D* TActivateurDeSelection::Graphe(const TGUID& g) {
    if (g.IsNull()) return nullptr;
    return RechercheGraphique2DTraitement(GUIDToString(g));
}

void TActivateurDeSelection::ActiveSelection(const TGUID& IDFGraphique, const TGUID& Courbe, double aXDebut,
                                             double aXFin, bool Init) {
    if (IDFGraphique.IsNull() || Courbe.IsNull()) return;
    // Stored before the lookup: the link holds even if the graph is not found, and later calls
    // search for it again.
    IDFGraphiqueSelectionActuel = IDFGraphique;
    if (TFrameGraphique2D* f = Graphe(IDFGraphique))
        f->ActiveSelection(GUIDToString(Courbe), aXDebut, aXFin, Init);
}

bool TActivateurDeSelection::Actif(const TGUID& IDFGraphique) const {
    TFrameGraphique2D* f = Graphe(IDFGraphique);
    return f && f->SelectionActive();
}

void TActivateurDeSelection::DesActiveSelection() {
    if (IDFGraphiqueSelectionActuel.IsNull()) return;
    if (TFrameGraphique2D* f = Graphe(IDFGraphiqueSelectionActuel)) f->DesactiveSelection();
    IDFGraphiqueSelectionActuel = TGUID{};
}

void TActivateurDeSelection::SetMasque(bool v) {
    // Kept even with no graph linked, so Masque() gives the last value asked for.
    FMasque = v;
    if (TFrameGraphique2D* f = Graphe(IDFGraphiqueSelectionActuel))
        f->FeuilleGraphique->Selection()->Execute(FMasque);
}

double TActivateurDeSelection::XDebutReel() const {
    TFrameGraphique2D* f = Graphe(IDFGraphiqueSelectionActuel);
    return f ? f->FeuilleGraphique->Selection()->XLimiteDebutReel : std::numeric_limits<double>::quiet_NaN();
}

double TActivateurDeSelection::XFinReel() const {
    TFrameGraphique2D* f = Graphe(IDFGraphiqueSelectionActuel);
    return f ? f->FeuilleGraphique->Selection()->XLimiteFinReel : std::numeric_limits<double>::quiet_NaN();
}
