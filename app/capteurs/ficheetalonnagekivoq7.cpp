/*
 * Runs the calibration over two clicks, with fEtatEtalonnage as the shared state. Etapes makes the
 * sensor calls of the current state, and Termine, reached only when they succeeded, moves from
 * EE_ph7 to EE_phx or ends the window. A refused pH or a failing call leaves the state unchanged,
 * so the same click can be repeated.
 */
#include "app/capteurs/ficheetalonnagekivoq7.h"

#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/safecall.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFicheEtalonnageKIVOQ7::TFicheEtalonnageKIVOQ7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "KIVO-Q7 pH";
    auto* ligne = new QHBoxLayout;
    LabelTampon = new QLabel(QString::fromStdString(i18n::_("pH de la solution Tampon :")), this);
    LabelTampon->setObjectName("LabelTampon");
    EditTampon = new QLineEdit(QString::fromStdString(FloatToStrFixed(4, 15, 2)), this);
    EditTampon->setObjectName("EditTampon");
    FiltreNumerique(EditTampon);
    ligne->addWidget(LabelTampon);
    ligne->addWidget(EditTampon);
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(2, ligne);
    Initialise(Fct_Afficher_Etalonnage_KIVOQ7);
}

void TFicheEtalonnageKIVOQ7::showEvent(QShowEvent* e) {
    TFicheEtalonnageBaseCPT_Q7::showEvent(e);
    // The buffer's pH is not asked for in the first state; Termine brings the edit back.
    if (fEtatEtalonnage == EE_ph7) {
        LabelTampon->hide();
        EditTampon->hide();
        bsSkinButton1->setText(QString::fromStdString(i18n::_("Etalonner")));
    }
}

void TFicheEtalonnageKIVOQ7::FormActivate() {
    TFicheEtalonnageBaseCPT_Q7::FormActivate();
    // Written after the base activation so that this title is the one that stays.
    AfficheurDigital1->SetTexte("pH");
}

bool TFicheEtalonnageKIVOQ7::Etapes(ICapteur_Q7& aCapteur) {
    if (fEtatEtalonnage == EE_ph7) {
        // The probe in the pH 7 buffer.
        OleCheck(aCapteur.ValideEtape(0));
        // True without Etalonne: the sensor has only validated its first step, and Termine
        // prepares the second.
        return true;
    }
    double ph = 0;
    if (!LitReference(EditTampon->text(), i18n::_("pH de la solution Tampon"), 1, std::string(),
                      i18n::_("Le pH de la solution tampon est incorrect"), ph))
        return false;
    // The typed pH must reach the script before step 1 is validated, and Etalonne comes last.
    OleCheck(aCapteur.PasseValeur(7, ph));
    OleCheck(aCapteur.ValideEtape(1));
    OleCheck(aCapteur.Etalonne());
    return true;
}

void TFicheEtalonnageKIVOQ7::Termine() {
    if (fEtatEtalonnage == EE_ph7) {
        ChargerFichierRTF(NomFichierE(2));
        LabelTampon->show();
        EditTampon->show();
        bsSkinButton1->setText(QString::fromStdString(i18n::_("Suivant")));
        fEtatEtalonnage = EE_phx;
        // Returns without the base's message and closing, since the second buffer is still to be
        // done.
        return;
    }
    bsSkinButton1->setText(QString::fromStdString(i18n::_("Etalonner")));
    TFicheEtalonnageBaseCPT_Q7::Termine();
}
