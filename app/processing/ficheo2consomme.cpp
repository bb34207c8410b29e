/*
 * Yields one number instead of a result curve: the library's cumulated curve goes into a work
 * curve, the mean is read from that, and the rounded mean is offered as a constant on the graph
 * being edited.
 */
#include "app/processing/ficheo2consomme.h"

#include "app/graph/servicesgraphe.h"
#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/safecall.h"
#include "shared/traitementspecifique.h"

#include <QFrame>
#include <QLabel>

TFicheO2Consomme::TFicheO2Consomme(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul de la consommation moyenne d'O2 ")));
    LabelSource->setText(QString::fromStdString(i18n::_("O2 :")));
    Memoire().SetNomDefautNouveau(i18n::_("Consommation moyenne O2"));
    NePasCreerLaCourbe = true;
    FSource2Active = true;
    Source2Visible(true);
    LabelSource2->setText(QString::fromStdString(i18n::_("Volume :")));
    LabelDestination->setVisible(false);
    bsSkinPanelDestination->setVisible(false);
    HelpContext = 1050;
}

void TFicheO2Consomme::Calcul() {
    ITraitementSpecifique& t = *Objets().fTraitementSpecifique;
    double q = 0;
    {
        // The inner block ends the guard's life before the offer is made, so the work curve is
        // held only for the two library calls.
        ComPtr<ICourbe2D> travail = CourbeDeTravail();
        TLiberationCourbe liberation(travail);
        OleCheck(t.VO2Cumule(Memoire().FournirSource().Get(), Memoire().FournirSource2().Get(), travail.Get(),
                             0.1, 0.1, WB_TRUE));
        OleCheck(t.ConsommationMoyenneO2(travail.Get(), &q));
    }
    // Stored before the graph is looked up, so the rounded value is there even when no graph is
    // being edited.
    Consommation = ArrondiMillieme(q);
    if (IEdition* e = EditionGraphe())
        ProposeAjoutConstantes(*e, "", "QO2", "{0C262A38-470A-4FDA-9FCA-F0AA9FD998F7}",
                               i18n::_("La consommation moyenne d'O2 (QO2) en L/min est de "), "", -1, "¤",
                               Consommation);
}
