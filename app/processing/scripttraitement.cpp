#include "app/processing/scripttraitement.h"

#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/processing/depotcourbe.h"
#include "app/processing/fichetraitementbase.h"
#include "shared/safecall.h"

#include <sstream>

namespace {

// "n rest": the window number and what follows it.
TFicheTraitementBase* Fenetre(const std::string& reste, std::string& suite) {
    std::istringstream in(reste);
    int n = -1;
    in >> n;
    std::getline(in, suite);
    if (!suite.empty() && suite.front() == ' ') suite.erase(0, 1);
    return dynamic_cast<TFicheTraitementBase*>(GestionFiche().Existante(n));
}

std::string NomCourbe(const ComPtr<ICourbe2D>& c) {
    std::string nom;
    if (ComPtr<ICourbe1D> y = VariableTraitement(c, false)) OleCheck(y->Get_NomAvecIndex(&nom));
    return nom.empty() ? "-" : nom;
}

// Number (from 1) of the work plan's graph that shows the curve; 0 for none.
int NumeroGraphe(const TGUID& courbe) {
    const TGUID g = TMemorisationTraitement::RechercheIDFGraphique(courbe);
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    if (g.IsNull() || !plan) return 0;
    for (int i = 0; TFicheGraphique* f = plan->FournirGraphique(i); ++i)
        if (f->IDFGraphique() == g) return i + 1;
    return 0;
}

} // namespace

bool ExecuteLigneTraitement(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "fenetre" && action != "depose" && action != "depose2" && action != "calcul" &&
        action != "traitement")
        return false;
    std::string suite;
    if (action == "fenetre") {
        std::istringstream in(reste);
        int n = -1;
        in >> n;
        if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(n)) {
            f->show();
            f->raise();
        }
        return true;
    }
    TFicheTraitementBase* f = Fenetre(reste, suite);
    if (!f) {
        sortie << action << " " << reste << " : pas de fenêtre\n";
        return true;
    }
    if (action == "depose" || action == "depose2") {
        if (!DeposeCourbeDeLaListe(action == "depose" ? f->PanelSource : f->PanelSource2, suite))
            sortie << action << " " << reste << " : refusé\n";
    } else if (action == "calcul") {
        f->BoutonCalcul->click();
    } else {
        const TMemorisationTraitement& m = f->Memoire();
        sortie << "traitement " << f->windowTitle().toStdString() << " | "
               << (f->isVisible() ? "visible" : "cachee") << " | source " << NomCourbe(m.GetSourceDirect())
               << " | resultat " << NomCourbe(m.FournirDestination()) << " | graphe "
               << NumeroGraphe(m.Destination()) << '\n';
    }
    return true;
}
