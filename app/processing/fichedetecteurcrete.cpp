/*
 * Detects the peaks or the troughs of a curve, as chosen by two radio buttons, and writes them to
 * the destination curve.
 */
#include "app/processing/fichedetecteurcrete.h"

#include "app/processing/gestionobjetcom.h"
#include "app/processing/glissiere.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "shared/safecall.h"
#include "shared/traitementspecifique.h"

#include <QAbstractButton>
#include <QButtonGroup>

TFicheDetecteurCrete::TFicheDetecteurCrete(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Detecteur de crête")));
    bsSkinRadioGroupMaxiMini =
        GroupeRadio(*LayoutSpecifique, ZoneSpecifique, N_("Crêtes"), {N_("Maxi"), N_("Mini")}, 2, 0);
    Memoire().SetNomDefautNouveau(MsgCreteDe());
}

void TFicheDetecteurCrete::InitDataTraitementSpecifique() {
    // Returns the choice to the maxima, button 0. The test allows a call made before the
    // constructor has built the group.
    if (bsSkinRadioGroupMaxiMini) bsSkinRadioGroupMaxiMini->button(0)->setChecked(true);
}

void TFicheDetecteurCrete::Calcul() {
    ITraitementSpecifique& t = *Objets().fTraitementSpecifique;
    ComPtr<ICourbe2D> s = Memoire().FournirSource(), d = Memoire().FournirDestination();
    // Id 1 is the second button, the minima; any other answer, including -1 when nothing is
    // checked, means the maxima.
    if (bsSkinRadioGroupMaxiMini->checkedId() == 1)
        OleCheck(t.DetectionCreteMini(s.Get(), d.Get(), 0));
    else
        OleCheck(t.DetectionCreteMaxi(s.Get(), d.Get(), 0));
}
