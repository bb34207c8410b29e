/*
 * Reports on window 31 in one line, after moving its current point if the line asks for it. The
 * figures come from the window's TParametreAffichage, and a NaN among them prints as "-".
 */
#include "app/processing/scriptvecteurs.h"

#include "app/main/gestionfiche.h"
#include "app/processing/fichevecteurs.h"
#include "app/processing/scripttraitement.h"

#include <cmath>
#include <sstream>

namespace {

std::string Valeur(double v) {
    if (std::isnan(v)) return "-";
    std::ostringstream o;
    // Nine significant digits, not nine decimals: 1234.56789012 prints as 1234.56789.
    o.precision(9);
    o << v;
    return o.str();
}

} // namespace

bool ExecuteLigneVecteurs(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "vecteurs") return false;
    auto* f = static_cast<TFicheVecteurs*>(GestionFiche().Existante(31));
    if (!f) {
        sortie << "vecteurs absent\n";
        return true;
    }
    std::istringstream ligne(reste);
    // A word and a number must both be read, and the word must be "point"; otherwise the current
    // point is left alone and only the report is made.
    std::string mot;
    int point = 0;
    // The current point chosen as in the window's point field.
    if (ligne >> mot >> point && mot == "point") f->SpinEditPoint->setValue(point);
    // The report is written once the point field has been set, so it describes the point just
    // chosen.
    const TParametreAffichage& p = f->ParametreAffichage();
    sortie << "vecteurs " << (f->isVisible() ? "visible" : "cachee") << " | actif "
           << (f->GroupeCommandes->isEnabled() ? 1 : 0) << " | x " << NomCourbeScript(p.GetSourceDirect()) << " | y "
           << NomCourbeScript(p.GetSource2Direct()) << " | points " << p.NombreDePoints() << " | point "
           << p.PointCourant() << " | t " << Valeur(p.PositionT) << " | vitesse " << Valeur(p.NormeVitesse)
           << " | acceleration " << Valeur(p.NormeAcceleration) << " | echelles " << Valeur(p.EchelleVecteurVit())
           << ' ' << Valeur(p.EchelleVecteurAcc()) << " | sans temps " << p.PointsSansTemps << '\n';
    return true;
}
