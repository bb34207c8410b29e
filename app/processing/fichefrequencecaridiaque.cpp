/*
 * Sets up the heart rate window and holds CalculFrequence(), the routine that runs a rate
 * measurement for a window passed to it. The window's mode picks the target: its destination
 * curve, or a temporary working curve when just the mean is wanted. The library fills the target
 * and the mean in one call. The mean is then proposed as a constant to the graph's editor, or the
 * axis of a new curve is scaled.
 */
#include "app/processing/fichefrequencecaridiaque.h"

#include "app/graph/servicesgraphe.h"
#include "app/processing/gestionobjetcom.h"
#include "core/base/langue/i18n.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/safecall.h"
#include "shared/traitementspecifique.h"

TFicheFrequenceCaridiaque::TFicheFrequenceCaridiaque(QWidget* parent) : TFicheFrequenceBase(parent, 3) {
    setWindowTitle(QString::fromStdString(i18n::_("Calcul de la fréquence cardiaque")));
    LabelSource->setText(QString::fromStdString(i18n::_("Ecg :")));
    Memoire().SetNomDefautNouveau(i18n::_("Fréquence cardiaque de "));
    Memoire().FSurAxeOppose = true;
    HelpContext = 1051;
}

void CalculFrequence(TFicheFrequenceBase& fiche, bool cardiaque, double& moyenne) {
    ITraitementSpecifique& t = *GestionObjetCOM()->fTraitementSpecifique;
    const bool moyenneSeule = fiche.ModeMoyenne();
    ComPtr<ICourbe2D> cible = moyenneSeule ? CourbeDeTravail() : fiche.Memoire().FournirDestination();
    // travail stays null in the instantaneous mode, so the release object is given the temporary
    // curve alone and not the destination.
    ComPtr<ICourbe2D> travail = moyenneSeule ? cible : ComPtr<ICourbe2D>();
    TLiberationCourbe liberation(travail);
    ComPtr<ICourbe2D> source = fiche.Memoire().FournirSource();
    moyenne = 0;
    if (cardiaque)
        OleCheck(t.FrequenceCardiaque(source.Get(), cible.Get(), &moyenne, fiche.NbPoint()));
    else
        OleCheck(t.FrequenceRespiratoire(source.Get(), cible.Get(), &moyenne, fiche.NbPoint()));
    if (moyenneSeule) {
        if (IEdition* e = EditionGraphe()) {
            if (cardiaque)
                ProposeAjoutConstantes(*e, i18n::_("Fréquence cardiaque moyenne (en bpm)"), "Fc",
                                       "{763A49BB-D0B6-4076-89F5-64E4C3C35EFD}", "", "", -1, "¤", moyenne);
            else
                ProposeAjoutConstantes(*e, i18n::_("Fréquence respiratoire moyenne (en cpm)"), "Fr",
                                       "{780C681C-08DF-44F3-A201-C3937B5E9854}", "", "", -1, "¤", moyenne);
        }
    } else if (fiche.NouvelleCourbe && cible) {
        double m = 0;
        OleCheck(VariableTraitement(cible, false)->Get_DataMax(&m));
        // The margin of 20 is added for a new curve only: a maximum of 80 gives an axis from 0 to
        // 100, and a recalculation leaves the axis as it is.
        fiche.Memoire().CalibreAxe(0, m + 20);
    }
}

void TFicheFrequenceCaridiaque::Calcul() {
    // CalculFrequence() dereferences both pointers without a test, so Objets() is called first
    // when either one is missing.
    if (!GestionObjetCOM() || !GestionObjetCOM()->fTraitementSpecifique) Objets();
    CalculFrequence(*this, true, Moyenne);
}
