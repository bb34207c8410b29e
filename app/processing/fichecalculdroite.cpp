/*
 * Fits a line through the origin to the source curve and writes it to the destination at the same
 * abscissas. Calcul feeds the points in order to the regression, keeps the final slope in Pente,
 * then offers it as a constant if a graph is being edited.
 */
#include "app/processing/fichecalculdroite.h"

#include "app/graph/servicesgraphe.h"
#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/base/numerique/linearmoyennationregression.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

TFicheCalculDroite::TFicheCalculDroite(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul d'une droite")));
    Memoire().SetNomDefautNouveau(i18n::_(" Droite de "));
    Memoire().FSurAxeDroit = false;
}

void TFicheCalculDroite::Calcul() {
    ComPtr<ICourbe2D> source = Memoire().FournirSource(), resultat = Memoire().FournirDestination();
    OleCheck(Objets().fTraitementCourbe2D->Deriver(source.Get(), resultat.Get(), 0));
    const ComPtr<ICourbe1D> sx = VariableTraitement(source, true), sy = VariableTraitement(source, false);
    const int32_t n = NbDataCourbe(source);
    double a = 0;
    {
        TLinearMoyennationRegression regression;
        regression.Init();
        double b = 0, r = 0;
        for (int32_t i = 0; i < n; ++i) {
            double x = 0, y = 0;
            OleCheck(sx->Get_Valeur(i, &x));
            OleCheck(sy->Get_Valeur(i, &y));
            // Each call takes in one more point and updates a, b and r; just the a left by the
            // last point is used. An empty source leaves the slope at 0.
            regression.Calcul(a, b, x, y, r);
        }
    }
    Pente = a;
    const ComPtr<ICourbe1D> rx = VariableTraitement(resultat, true), ry = VariableTraitement(resultat, false);
    for (int32_t i = 0; i < n; ++i) {
        double x = 0;
        OleCheck(sx->Get_Valeur(i, &x));
        OleCheck(rx->Set_Valeur(x, i));
        // No intercept is added: with a = 2, x = 3 gives y = 6.
        OleCheck(ry->Set_Valeur(a * x, i));
    }
    if (IEdition* e = EditionGraphe())
        ProposeAjoutConstantes(*e, i18n::_("La droite a pour équation y = a*x :"), "a", "", "", "", -1, "¤",
                               a);
}
