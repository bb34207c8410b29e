/*
 * Calibrates an angle sensor by drawing a straight line through two readings, one at 0° and one at
 * 90°. The same button serves both steps and its caption tells which one is due: the first click
 * stores Valeur1 and changes the caption, the second stores Valeur2, computes slope and offset,
 * writes them to the sensor, has it saved and closes the window. Readings that give no usable line
 * leave the sensor untouched and the window open on the second step.
 */
#include "app/capteurs/etalonnage_pendule.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/main/erreursapplication.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/program/gestionmanager.h"
#include "shared/safecall.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace etalonnagecalcule;

// An input with a single range keeps it, and a missing input is ignored.
void CalibreUn(int32_t entree) {
    ComPtr<IEntrees> e = outilscarte::Entree(entree);
    if (!e) return;
    int32_t nombre = 0;
    OleCheck(e->Get_NombreCalibre(&nombre));
    if (nombre > 1) OleCheck(e->Set_IndexCalibreActif(1));
}

TFicheEtalonnagePENDULE::TFicheEtalonnagePENDULE(QWidget* aOwner, int32_t aNumVoie)
    : TFicheBaseEtalonnage(aOwner, aNumVoie) {
    setObjectName("FicheEtalonnagePENDULE");
    setWindowTitle(QTexte(i18n::_("Etalonnage du PENDULE")));
    NomFichierBase = "PENDULE";
    Image1 = new QLabel(QStringLiteral("0°"), this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image2 = new QLabel(QStringLiteral("90°"), this);
    Image2->setObjectName("Image2");
    Image2->setAlignment(Qt::AlignCenter);
    Image2->hide();
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    const int i = v->indexOf(AfficheurDigital1);
    v->insertWidget(i, Image1);
    // Both pictures take the place of the display, which moves down and is hidden; only one
    // picture is visible at a time.
    v->insertWidget(i + 1, Image2);
    AfficheurDigital1->hide();
    Label1->setText(QTexte(i18n::_("Positionner le balancier du pendule \r\nverticalement tête vers le bas, et le \r\nmaintenir "
                       "immobile (correspond à la \r\nposition 0°). Cliquer sur Suivant.")));
    Label2->setText(QTexte(i18n::_("Positionner le balancier du pendule à 90° à \r\ndroite et le maintenir immobile "
                       "(correspond à\r\nla position 90°). Cliquer sur Terminer.")));
    bsSkinButton1->setText(QString::fromStdString(MsgSuivant()));
    // Drops the click connections already made to this window, so that a click runs only the
    // two-step handler connected next.
    disconnect(bsSkinButton1, &QPushButton::clicked, this, nullptr);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { bsSkinButton1Click(); }); });
}

void TFicheEtalonnagePENDULE::FormActivate() {
    TFicheBaseEtalonnage::FormActivate();
    ChargerFichierRTF(NomFichierE1());
}

void TFicheEtalonnagePENDULE::Timer1Timer() {
    TFicheBaseEtalonnage::Timer1Timer();
    if (!isVisible()) return;
    const int32_t entree = EntreeSelectionnee();
    double somme = 0;
    // Averaging 20 readings steadies the displayed value only; the calibration points are single
    // readings taken at the click.
    for (int k = 0; k < 20; ++k) somme += ValeurReel(entree);
    AfficheurDigital1->SetValeur(somme / 20.0);
}

void TFicheEtalonnagePENDULE::bsSkinButton1Click() {
    ICarte* carte = outilscarte::Carte();
    // Must stay a named local: it has to last until the method returns, as both steps take their
    // reading under it.
    const THorsCapteur horsCapteur(carte);
    const int32_t entree = EntreeSelectionnee();
    // The caption is the only record of the current step, so any other change to it would change
    // what the click does.
    if (bsSkinButton1->text().toStdString() == MsgSuivant()) {
        ChargerFichierRTF(NomFichierE2());
        Image1->hide();
        Image2->show();
        CalibreUn(entree);
        Valeur1 = ValeurReel(entree);
        Label1->hide();
        Label2->show();
        bsSkinButton1->setText(QString::fromStdString(MsgTerminer()));
        return;
    }
    CalibreUn(entree);
    Valeur2 = ValeurReel(entree);
    // Equal readings would divide by zero below. Valeur1 and the caption are kept, so only the 90°
    // position has to be taken again.
    if (Valeur1 == Valeur2) {
        TQuestionneur::Informe(TTypeDialogue::Information, MsgValeursAcquisesIdentiques());
        return;
    }
    // With Valeur1 = 1 and Valeur2 = 4 the slope is 90 / 3 = 30 and the offset -30, so 1 gives 0°
    // and 4 gives 90°.
    const double ampli = 90.0 / (Valeur2 - Valeur1);
    const double decalage = -ampli * Valeur1;
    // Catches what the equality test lets through: a NaN reading, which never equals anything, or
    // a difference so small that the slope overflows.
    if (!std::isfinite(ampli) || !std::isfinite(decalage)) {
        EtalonnageImpossible(i18n::_("Les valeurs acquises ne permettent pas de calculer la pente."));
        return;
    }
    if (ComPtr<ICapteur> s = CapteurDeLEntree(entree)) {
        OleCheck(s->Set_Lineaire(WB_TRUE));
        EcrireEtalonnageLineaire(*s, ampli, decalage);
        TGUID idf{};
        OleCheck(s->Get_IDF(&idf));
        // The sensor is saved by its identifier, so the new coefficients must already be in it at
        // this point.
        if (TGestionManager* g = GetGestionManager())
            if (ComPtr<ICapteurs> capteurs = g->FManagerCapteur()) OleCheck(capteurs->EcrireCapteur(idf));
    }
    close();
}
