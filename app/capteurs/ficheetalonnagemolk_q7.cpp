/*
 * Calibrates a sensor in two passes of one window, with FNumEtape (0, then 1) deciding what each
 * method does. Etapes keeps the reading without load in FEchantillon1 on the first pass; on the
 * second it reads again with the mass and derives gain and offset. Termine moves to the second
 * pass, then closes the window after it, so FEchantillon1 must survive between the two.
 */
#include "app/capteurs/ficheetalonnagemolk_q7.h"

#include "app/capteurs/fichechoixcptq7.h"

#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/flottant.h"
#include "shared/safecall.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

TFicheEtalonnageMOLK_Q7::TFicheEtalonnageMOLK_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "MOLK-Q7";
    auto* ligne = new QHBoxLayout;
    LabelPoids = new QLabel(QString::fromStdString(i18n::_("Masse (en g) :")), this);
    LabelPoids->setObjectName("LabelPoids");
    NumericEditPoids = new QLineEdit(QString::fromStdString(FloatToStrFixed(500, 15, 2)), this);
    NumericEditPoids->setObjectName("NumericEditPoids");
    FiltreNumerique(NumericEditPoids);
    ligne->addWidget(LabelPoids);
    ligne->addWidget(NumericEditPoids);
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(2, ligne);
    AfficheurDigital1->SetPrecision(1);
    bsSkinButton1->setText(QString::fromStdString(i18n::_("Suivant")));
    Initialise(Fct_Afficher_Etalonnage_MOLKQ7);
    // Needs both mass widgets to exist, since it sets their visibility.
    DispositionEtape();
}

void TFicheEtalonnageMOLK_Q7::DispositionEtape() {
    char titre[64];
    std::snprintf(titre, sizeof titre, i18n::_("Etape n°%d").c_str(), static_cast<int>(FNumEtape + 1));
    setWindowTitle(QString::fromUtf8(titre));
    LabelPoids->setVisible(FNumEtape == 1);
    NumericEditPoids->setVisible(FNumEtape == 1);
    bsSkinButton1->setText(QString::fromStdString(i18n::_(FNumEtape == 1 ? "Etalonner" : "Suivant")));
}

void TFicheEtalonnageMOLK_Q7::FormActivate() {
    TFicheEtalonnageBaseCPT_Q7::FormActivate();
    DispositionEtape();
    AfficheurDigital1->SetTexte(i18n::_("Masse en g"));
}

// Turns newtons into grams: 4.905 / 9.81 * 1000 = 500.
double TFicheEtalonnageMOLK_Q7::ValeurLue() { return TFicheEtalonnageBaseCPT_Q7::ValeurLue() / 9.81 * 1000; }

bool TFicheEtalonnageMOLK_Q7::Etapes(ICapteur_Q7& aCapteur) {
    double masse = 0;
    // The mass feeds the reference on the first pass too. On the second, text that is not a number
    // is left to LitReference, while a typed 0 gets its own message first.
    const bool nombre = LitNombre(NumericEditPoids->text(), masse);
    if (!nombre && FNumEtape == 0) {
        TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("La masse est incorrecte"));
        return false;
    }
    if (FNumEtape == 1 && nombre && masse == 0) {
        TQuestionneur::Demande(TTypeDialogue::Erreur, i18n::_("Attention, la masse ne peut être nulle !"), boutons::Oui);
        return false;
    }
    // The mass hung on the sensor: within its scale (newtons) read as grams.
    if (FNumEtape == 1 && !LitReference(NumericEditPoids->text(), i18n::_("Masse (en g)"), 1000 / 9.81, "g",
                                        i18n::_("La masse est incorrecte"), masse))
        return false;
    const double poids = masse / 1000 * 9.81;
    // 500 g weighs 4.905 N; with ValeurJauge at 10 the reference is 4.905 / 10 * 1020 = 500.31. A
    // ValeurJauge of 0 gives infinity or NaN, refused below before PasseValeur is called.
    const double reference = poids / ValeurJauge * 1020;
    if (!std::isfinite(reference)) {
        EtalonnageImpossible(i18n::_("La valeur de la jauge du capteur est nulle."));
        return false;
    }
    OleCheck(aCapteur.PasseValeur(1, reference));
    Timer1.stop();
    // The destructor restarts Timer1 on every way out from here, by return or by exception.
    struct TRelance {
        QTimer& t;
        ~TRelance() { t.start(); }
    } relance{Timer1};
    int32_t brut = 0;
    if (FNumEtape == 0) {
        for (int32_t etape : {0, 1, 2}) OleCheck(aCapteur.ValideEtape(etape));
        OleCheck(aCapteur.Get_ValeurEntier(&brut));
        FEchantillon1 = brut;
        return true;
    }
    OleCheck(aCapteur.ValideEtape(3));
    // Both readings first: the script's calibration and the gain are written both or neither.
    OleCheck(aCapteur.Get_ValeurEntier(&brut));
    FEchantillon2 = brut;
    // Readings of 1000 then 3000 with 4.905 N give a gain of 0.0024525 and an offset of -2.4525,
    // so 1000 maps to 0 and 3000 to 4.905. Equal readings give infinity or NaN, caught below
    // before FAmpli and FOffset change.
    const double ampli = poids / (FEchantillon2 - FEchantillon1);
    const double offset = -FEchantillon1 * ampli;
    if (FEchantillon2 == FEchantillon1 || !std::isfinite(ampli) || !std::isfinite(offset)) {
        EtalonnageImpossible(i18n::_("Le capteur donne la même mesure sans charge et avec la masse : le gain ne peut "
                                     "être calculé. Rien n'est écrit dans le capteur."));
        return false;
    }
    FAmpli = ampli;
    FOffset = offset;
    OleCheck(aCapteur.Etalonne());
    int32_t mode = 0;
    OleCheck(aCapteur.Get_ModeAcq(&mode));
    OleCheck(aCapteur.Etalonnage(mode, FAmpli, FOffset));
    return true;
}

void TFicheEtalonnageMOLK_Q7::Termine() {
    // Taken before FNumEtape changes: the first pass sees false and leaves the window open on step
    // 2, the second sees true and accepts.
    const bool fin = FNumEtape == 1;
    MessageTermine(fin ? N_("Etalonnage terminé !") : N_("Etape n°1 terminée !"));
    FNumEtape = 1;
    DispositionEtape();
    ChargerFichierRTF(NomFichierE(2));
    if (fin) done(QDialog::Accepted);
}
