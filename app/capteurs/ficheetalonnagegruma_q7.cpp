/*
 * Adds one edit, preset to 0.04 %, to the common window and hands its value to the sensor on a
 * click. A refused text makes Etapes return false before any sensor call, so the window stays open
 * for a correction.
 */
#include "app/capteurs/ficheetalonnagegruma_q7.h"

#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/safecall.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFicheEtalonnageGRUMA_Q7::TFicheEtalonnageGRUMA_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "GRUMA-Q7";
    AfficheurDigital1->SetPrecision(0.01);
    auto* ligne = new QHBoxLayout;
    bsSkinLabelValeurEtalon = new QLabel(QString::fromStdString(i18n::_("Valeur étalon en %")), this);
    bsSkinLabelValeurEtalon->setObjectName("bsSkinLabelValeurEtalon");
    bsSkinEditValeurEtalon = new QLineEdit(QString::fromStdString(FloatToStrFixed(0.04, 15, 2)), this);
    bsSkinEditValeurEtalon->setObjectName("bsSkinEditValeurEtalon");
    FiltreNumerique(bsSkinEditValeurEtalon);
    ligne->addWidget(bsSkinLabelValeurEtalon);
    ligne->addWidget(bsSkinEditValeurEtalon);
    // Puts the row at position 2 among the widgets the base laid out, which needs its layout to be
    // vertical.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(2, ligne);
    Initialise(Fct_Afficher_Etalonnage_GRUMAQ7);
}

bool TFicheEtalonnageGRUMA_Q7::Etapes(ICapteur_Q7& aCapteur) {
    // The sensor's scale is in ppm: 10 000 ppm is 1 %.
    double valeur = 0;
    // 1e-4 is one ppm expressed in %: 400 ppm x 1e-4 = 0.04 %.
    if (!LitReference(bsSkinEditValeurEtalon->text(), i18n::_("Valeur étalon en %"), 1e-4, "%",
                      i18n::_("La valeur étalon est incorrecte"), valeur))
        return false;
    // The reference goes first, so that the script has it when step 0 is validated.
    OleCheck(aCapteur.PasseValeur(0, valeur));
    OleCheck(aCapteur.ValideEtape(0));
    OleCheck(aCapteur.Etalonne());
    return true;
}
