/*
 * Finds a graph frame through one replaceable function: a search installed by the setter answers
 * alone, otherwise the main window's work plan is asked.
 */
#include "app/processing/plantraitement.h"

#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"

namespace {
// Function-local static: it is built on the first call, so it exists whenever a caller uses it.
std::function<TFrameGraphique2D*(const std::string&)>& Recherche() {
    static std::function<TFrameGraphique2D*(const std::string&)> r;
    return r;
}
} // namespace

TFrameGraphique2D* RechercheGraphique2DTraitement(const std::string& aIDF) {
    if (Recherche()) return Recherche()(aIDF);
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    return plan ? plan->RechercheGraphique2D(aIDF) : nullptr;
}

void DefinitRechercheGraphique2D(std::function<TFrameGraphique2D*(const std::string&)> recherche) {
    Recherche() = std::move(recherche);
}
