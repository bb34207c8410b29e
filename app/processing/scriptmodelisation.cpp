/*
 * Drives the calculation sheet, the differential-equation window and the modelling window from
 * script lines, and prints their state. The action picks the window, which must already exist, and
 * the rest of the line either acts on its widgets by clicks and typed text or asks for a report. A
 * line with a known action returns true even when the window is absent, so false is kept for
 * actions that belong to others.
 */
#include "app/processing/scriptmodelisation.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/processing/fichecalcul.h"
#include "app/processing/ficheequadiff.h"
#include "app/processing/scripttraitement.h"
#include "app/processing/fichemodelisation.h"
#include "core/base/texte/general.h"
#include "shared/safecall.h"

#include <QPointer>

#include <cstdio>
#include <sstream>

namespace {

std::string Nombre(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.10g", v);
    return t;
}

// A null GUID is not searched for; the result is then a null pointer, as it is without a curve
// manager.
ComPtr<ICourbe2D> Courbe(const TGUID& g) {
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes(); m && !g.IsNull()) m->RechercherCourbeParIDF(g, c.Put());
    return c;
}

} // namespace

bool ExecuteLigneModelisation(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "modele" && action != "modelisation" && action != "equadiff" && action != "feuille") return false;
    if (action == "feuille") {
        TFicheCalcul* f = FicheCalculPlan();
        if (!f) {
            sortie << "feuille : pas de fenêtre\n";
            return true;
        }
        if (reste.rfind("ligne ", 0) == 0) {
            // The new line goes after a newline unless the field is empty, so successive script
            // lines build the sheet one row at a time.
            QString t = f->bsSkinRichEditLigneCalcul->toPlainText();
            if (!t.isEmpty()) t += '\n';
            f->bsSkinRichEditLigneCalcul->setPlainText(t + QString::fromStdString(reste.substr(6)));
        } else {
            // The report of "feuille calcul" is written once the run is over: lines of the script
            // may run meanwhile, while the run lets the window show each result.
            QPointer<TFicheCalcul> fiche(f);
            if (reste == "calcul") f->ExecuterCalcul();
            // The QPointer turns null if the window is destroyed during the run; f would then
            // dangle, so the report is dropped.
            if (!fiche) return true;
            sortie << "feuille " << (f->isVisible() ? "visible" : "cachee");
            const QStringList lignes = f->bsSkinRichEditLigneCalcul->toPlainText().split('\n');
            const QStringList resultats = f->bsSkinRichEditResultat->toPlainText().split('\n');
            // Calculation lines and results pair by position, and a line without a result prints
            // nothing after the arrow. An empty sheet still gives one pair, since splitting an
            // empty text yields one empty string.
            for (int i = 0; i < lignes.size(); ++i)
                sortie << " | " << lignes[i].toStdString() << " => "
                       << (i < resultats.size() ? resultats[i].toStdString() : std::string());
            sortie << '\n';
        }
        return true;
    }
    if (action == "equadiff") {
        auto* f = dynamic_cast<TFicheEquaDiff*>(GestionFiche().Existante(38));
        if (!f) {
            sortie << "equadiff : pas de fenêtre\n";
            return true;
        }
        if (reste == "calcul") {
            f->BoutonCalcul->click();
            return true;
        }
        sortie << "equadiff " << (f->isVisible() ? "visible" : "cachee") << " | " << f->windowTitle().toStdString();
        // Both sources are printed in order, with "-" holding the place of a missing one so that
        // the fields keep their position.
        for (const TGUID& g : {f->Parametres().Source(), f->Parametres().Source2()}) {
            const ComPtr<ICourbe2D> c = Courbe(g);
            sortie << " | " << (c ? NomCourbeScript(c) + " " + std::to_string(NbDataCourbe(c)) + " graphe " +
                                        std::to_string(NumeroGrapheScript(g))
                                  : std::string("-"));
        }
        sortie << '\n';
        return true;
    }
    auto* f = dynamic_cast<TFicheModelisation*>(GestionFiche().Existante(22));
    if (!f) {
        sortie << action << " : pas de fenêtre\n";
        return true;
    }
    if (action == "modele") {
        std::istringstream in(reste);
        int type = 0;
        in >> type;
        // The responder has to be in place before the click below, and the empty one installed
        // afterwards keeps this choice from answering a later selection.
        TFicheSelectionModele::InstalleRepondeur([type](TFicheSelectionModele& d) {
            for (TFrameChoixModele* c : d.Choix)
                if (c->Fit == type) c->BoutonChoix->click();
        });
        f->bsSkinButtonNomModele->click();
        TFicheSelectionModele::InstalleRepondeur({});
        return true;
    }
    // The parameter frames: a field typed, a box ticked, what they show.
    std::istringstream in(reste);
    std::string mot, nom;
    in >> mot >> nom;
    if (mot == "champ" || mot == "actif") {
        TFrameModelisation* cadre = nullptr;
        // There is no early exit: among frames bearing the same name, the last one is taken.
        for (TFrameModelisation* c : f->Frames())
            if (c->bsSkinLabelNom->text().toStdString() == nom) cadre = c;
        // Receives the rest of the line after the name, with leading blanks dropped and inner ones
        // kept: "champ a 1 000" gives the text "1 000".
        std::string valeur;
        std::getline(in >> std::ws, valeur);
        // A click toggles the box, so it is sent only when the present state differs from the one
        // asked for; any value other than "1" means unticked. A frame that is not found is
        // reported and nothing is changed.
        if (!cadre)
            sortie << "modelisation " << mot << " " << nom << " : absent\n";
        else if (mot == "champ")
            cadre->bsSkinSpinEditValeur->setText(QString::fromStdString(valeur));
        else if (cadre->bsSkinCheckRadioBoxActif->isChecked() != (valeur == "1"))
            cadre->bsSkinCheckRadioBoxActif->click();
        return true;
    }
    if (mot == "encours") {
        sortie << "modelisation encours " << (f->CalculEnCours() ? 1 : 0) << " | calculs " << f->NbCalculs << '\n';
        return true;
    }
    // The field's text and the number V held by the frame are printed side by side, so a script
    // can tell what was typed from what is in use.
    if (mot == "champs") {
        sortie << "modelisation champs";
        for (TFrameModelisation* c : f->Frames())
            sortie << " | " << c->bsSkinLabelNom->text().toStdString() << " "
                   << c->bsSkinSpinEditValeur->text().toStdString() << " " << Nombre(c->V) << " "
                   << (c->bsSkinCheckRadioBoxActif->isChecked() ? 1 : 0) << " "
                   << c->bsSkinLabelValeur->text().toStdString();
        sortie << '\n';
        return true;
    }
    // Reached with any word other than those handled above, and also with an empty rest of line.
    const TMemorisationTraitement& m = f->Memoire();
    sortie << "modelisation " << (f->isVisible() ? "visible" : "cachee") << " | modele "
           << f->bsSkinButtonNomModele->text().toStdString() << " | source " << NomCourbeScript(m.GetSourceDirect())
           << " | resultat " << NomCourbeScript(m.FournirDestination()) << " " << NbDataCourbe(m.FournirDestination())
           << " | graphe " << NumeroGrapheScript(m.Destination());
    for (TFrameModelisation* c : f->Frames()) {
        const std::string nom = c->bsSkinLabelNom->text().toStdString();
        double v = 0;
        // The label's text goes through CodeLettresGrecques for the lookup, while the report keeps
        // the name as the label shows it.
        OleCheck(f->Modelisateur()->ExtraireParametre(CodeLettresGrecques(nom), &v));
        sortie << " | " << nom << "=" << Nombre(v);
    }
    double e = 0, r = 0;
    OleCheck(f->Modelisateur()->Get_EcartType(&e));
    OleCheck(f->Modelisateur()->Get_Correlation(&r));
    // The figures read from the modeller come first and the label texts last, which lets a script
    // compare the computed values with the displayed ones.
    sortie << " | ecart " << Nombre(e) << " | correlation " << Nombre(r) << " | arret " << f->DernierCalculArrete
           << " | affiche " << f->LabelEcartType->text().toStdString() << " / "
           << f->LabelCoefficientCorrelation->text().toStdString() << '\n';
    return true;
}
