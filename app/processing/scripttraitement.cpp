/*
 * Runs the script lines that act on the spreadsheet and on the processing windows, and supplies
 * the naming helpers that the other script reports call. Spreadsheet lines go to LigneTableur; the
 * others start with a window number, which is split off to find the window. The helpers turn a
 * curve into a name, a unit symbol or a graph number and fall back to "-" or 0, so a report keeps
 * its fields when something is missing.
 */
#include "app/processing/scripttraitement.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/processing/depotcourbe.h"
#include "app/processing/fichetableur.h"
#include "app/processing/fichetraitementbase.h"
#include "core/base/texte/fctguid.h"
#include "shared/tableur.h"
#include "shared/unites.h"
#include "shared/safecall.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <cmath>
#include <sstream>

namespace {

// "n rest": the window number and what follows it.
TFicheTraitementBase* Fenetre(const std::string& reste, std::string& suite) {
    // For "12 Ma courbe", n is 12 and suite becomes "Ma courbe". Only the one separating space is
    // removed, so further blanks stay part of the name. The result is null when window n does not
    // exist or is not a TFicheTraitementBase.
    std::istringstream in(reste);
    int n = -1;
    in >> n;
    std::getline(in, suite);
    if (!suite.empty() && suite.front() == ' ') suite.erase(0, 1);
    return dynamic_cast<TFicheTraitementBase*>(GestionFiche().Existante(n));
}


// "tableur <column> <row> <text>" and "tableur rapport" (see the header).
void LigneTableur(const std::string& reste, std::ostream& sortie) {
    TFicheTableur* t = TFicheTableur::Instance();
    if (!t) {
        sortie << "tableur : pas de fenêtre\n";
        return;
    }
    if (reste == "rapport") {
        sortie << "tableur | " << (t->GetVisible() && t->isVisible() ? "visible" : "cachee") << " | colonnes "
               << t->Manager().LargeurMinimum() << '\n';
        // Columns count from 0 in the calls and from 1 in the printed line.
        for (int c = 0; c < t->Manager().LargeurMinimum(); ++c) {
            const std::string entree = t->Manager().FournirAffichage(c);
            const auto [nom, unite] = t->EnteteColonne(c);
            sortie << "tableur colonne " << c + 1 << " | " << (nom.empty() ? "-" : nom) << " |";
            ComPtr<ICourbe1D> v;
            int32_t n = 0;
            // n stays 0 for a column without a curve, so the value loops below do not run and the
            // line keeps its "-" fields.
            if (TManagerTableur::Courbe(entree, nullptr, &v) && v) OleCheck(v->Get_NbData(&n));
            for (int32_t i = 0; i < std::min(n, 10); ++i) {
                double x = 0;
                OleCheck(v->Get_Valeur(i, &x));
                const std::string texte = t->Convertir_Ex(v, false, false, x);
                sortie << ' ' << (texte.empty() ? "-" : texte);
            }
            std::string f;
            if (IEdition* e = EditionGraphe()) {
                ComPtr<ITableur> tab;
                OleCheck(e->Tableur(tab.Put()));
                // Stops at the first row with a formula and, unlike the value loop above, may go
                // through all n rows to find it.
                for (int32_t i = 0; i < n && f.empty(); ++i) OleCheck(tab->Get_FormuleCellule(entree, i, &f));
            }
            int32_t precision = -1;
            if (v) OleCheck(v->Get_PrecisionPourTableur(&precision));
            // The first cell shown with an error instead of a value.
            std::string erreur;
            // Looks at the same rows as the printed values, at most ten; only a NaN is asked for
            // its error text, and the first text found ends the search.
            for (int32_t i = 0; i < std::min(n, 10) && erreur.empty(); ++i) {
                double x = 0;
                OleCheck(v->Get_Valeur(i, &x));
                if (std::isnan(x)) erreur = TFicheTableur::ErreurCellule(entree, i);
            }
            sortie << " | formule " << (f.empty() ? "-" : f) << " | precision " << precision << " | unite "
                   << (unite.empty() ? "-" : unite) << " | erreur " << (erreur.empty() ? "-" : erreur) << '\n';
        }
        return;
    }
    if (reste.rfind("menu ", 0) == 0) {
        const QString texte = QString::fromStdString(reste.substr(5));
        // Menu captions may carry an '&' that marks the keyboard shortcut, so it is removed before
        // comparing. Hidden entries are passed over, and the first match alone is triggered.
        for (QAction* a : t->PopupMenu->actions())
            if (a->isVisible() && QString(a->text()).remove('&') == texte) {
                a->trigger();
                return;
            }
        sortie << "tableur " << reste << " : absent\n";
        return;
    }
    std::istringstream in(reste);
    if (reste.rfind("precision ", 0) == 0) {
        std::string mot;
        // When the digit count is left out, chiffres keeps its -1, which selects the default.
        int colonne = 0, chiffres = -1;
        in >> mot >> colonne >> chiffres;
        // ChoixPrecision receives only the digit count, so the column has to be made current
        // first. The script counts columns from 1 and the grid from 0, and the maximum keeps the
        // index from going negative.
        t->StringGridTableur->SetCourante(std::max(colonne - 1, 0), 0);
        t->ChoixPrecision(chiffres);
        return;
    }
    int colonne = 0, ligne = 0;
    in >> colonne >> ligne;
    std::string texte;
    std::getline(in, texte);
    if (!texte.empty() && texte.front() == ' ') texte.erase(0, 1);
    // Row 0 is allowed because it stands for the whole column, whereas a column that could not be
    // read is 0 and is refused here. Past this test, cell "2 3" is grid column 1, row 2.
    if (colonne < 1 || ligne < 0) {
        sortie << "tableur " << reste << " : refusé\n";
        return;
    }
    // As the user types it: the cell (or the column's header) clicked, the text in the formula
    // field, Enter.
    if (ligne == 0)
        t->StringGridTableur->SelectionneColonne(colonne - 1);
    else
        t->StringGridTableur->SetSelection({colonne - 1, ligne - 1, colonne - 1, ligne - 1});
    t->bsSkinEditFormule->setText(QString::fromStdString(texte));
    // setText does not emit returnPressed, so the signal is sent by hand; without it the text
    // would only sit in the field.
    emit t->bsSkinEditFormule->returnPressed();
}

} // namespace

bool ExecuteLigneTraitement(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action == "tableur") {
        LigneTableur(reste, sortie);
        return true;
    }
    if (action != "fenetre" && action != "depose" && action != "depose2" && action != "calcul" &&
        action != "traitement")
        return false;
    std::string suite;
    if (action == "fenetre") {
        std::istringstream in(reste);
        int n = -1;
        in >> n;
        // This line looks the window up with FicheParIndex where the others use Existante. When
        // there is no window for n, the line is still accepted and nothing is written.
        if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(n)) {
            f->show();
            f->raise();
        }
        return true;
    }
    // Fenetre also fills suite, which the drop below uses as the curve's name.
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
               << (f->isVisible() ? "visible" : "cachee") << " | source " << NomCourbeScript(m.GetSourceDirect())
               << " | resultat " << NomCourbeScript(m.FournirDestination()) << " | graphe "
               << NumeroGrapheScript(m.Destination()) << " | unite " << SymboleUniteScript(m.FournirDestination())
               << '\n';
    }
    return true;
}

// The ordinate gives its unit as GUID text, which the unit manager turns into a unit object that
// in turn gives the symbol. A gap anywhere in that chain, such as a null GUID or an unknown unit,
// leaves the symbol empty and ends in "-".
std::string SymboleUniteScript(const ComPtr<ICourbe2D>& c) {
    std::string idf, symbole;
    if (ComPtr<ICourbe1D> y = VariableTraitement(c, false)) OleCheck(y->Get_Unite(&idf));
    ComPtr<IUnites> unites = ManagerUnites();
    ComPtr<IUnite> u;
    const TGUID g = TFctGuid::StringToGuidSecurise(idf);
    if (unites && !g.IsNull() && unites->RetrouveUnite(g, u.Put()) == S_OK && u) OleCheck(u->Get_SymboleComplet(&symbole));
    return symbole.empty() ? "-" : symbole;
}

std::string NomCourbeScript(const ComPtr<ICourbe2D>& c) {
    std::string nom;
    if (ComPtr<ICourbe1D> y = VariableTraitement(c, false)) OleCheck(y->Get_NomAvecIndex(&nom));
    return nom.empty() ? "-" : nom;
}

// Gets the identifier of the curve's graph first, then looks for it in the work plan. Positions
// are returned from 1, which leaves 0 free to mean that no graph was found.
int NumeroGrapheScript(const TGUID& courbe) {
    const TGUID g = TMemorisationTraitement::RechercheIDFGraphique(courbe);
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    if (g.IsNull() || !plan) return 0;
    // The plan is walked by index, and the first null frame marks its end.
    for (int i = 0; TFicheGraphique* f = plan->FournirGraphique(i); ++i)
        if (f->IDFGraphique() == g) return i + 1;
    return 0;
}
