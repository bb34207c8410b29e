/*
 * Computes the cell coefficient here rather than through the script's steps. The display shows
 * conductivity / conductance x CoefK x 1e6, and Etapes solves the same formula for the coefficient
 * from the typed buffer value. Since Termine does nothing, the window stays open after a success
 * and the next ticks show values with the new CoefK.
 */
#include "app/capteurs/ficheetalonnagekrz_q7.h"

#include "app/acquisition/outilscarte.h"
#include "app/main/questionneur.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/flottant.h"
#include "shared/safecall.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A tick does not start while the previous one still reads.
bool gLectureEnCours = false;
} // namespace

TFicheEtalonnageKRZ_Q7::TFicheEtalonnageKRZ_Q7(QWidget* aOwner, int32_t aNumVoie)
    : TFicheEtalonnageBaseCPT_Q7(aOwner, aNumVoie) {
    NomFichierBase = "KRZ-Q7";
    GroupBoxTampon = new QGroupBox(QString::fromStdString(i18n::_("Valeur du tampon en µS/cm")), this);
    GroupBoxTampon->setObjectName("GroupBoxTampon");
    auto* g = new QVBoxLayout(GroupBoxTampon);
    EditTampon = new QLineEdit(QString::fromStdString(FloatToStrFixed(1413, 15, 2)), GroupBoxTampon);
    EditTampon->setObjectName("EditTampon");
    FiltreNumerique(EditTampon);
    g->addWidget(EditTampon);
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertWidget(2, GroupBoxTampon);
    // Without the acquisition library CoefK keeps its default of 1.
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Get_k_KRZ(0, &CoefK));
    Initialise(Fct_Afficher_Etalonnage_KRZQ7);
    // Must follow Initialise, which writes the input's name on the display.
    AfficheurDigital1->SetTexte(TitreAfficheur());
}

std::string TFicheEtalonnageKRZ_Q7::TitreAfficheur() { return i18n::_("Conductivité") + " " + MsgEn() + " µS/cm"; }

void TFicheEtalonnageKRZ_Q7::FormActivate() {
    TFicheEtalonnageBaseCPT_Q7::FormActivate();
    // The display shows µS/cm, not the sensor's own unit that the base activation wrote.
    AfficheurDigital1->SetTexte(TitreAfficheur());
}

double TFicheEtalonnageKRZ_Q7::ValeurLue() {
    ComPtr<ICapteur_Q7> c = CapteurQ7();
    // With no sensor, or during another reading, the value already displayed is kept.
    if (!c || gLectureEnCours) return AfficheurDigital1->Valeur();
    gLectureEnCours = true;
    struct TFin {
        // Clears the flag even when a reading throws; otherwise the display would stay frozen.
        ~TFin() { gLectureEnCours = false; }
    } fin;
    double conductance = 0, conductivite = 0;
    OleCheck(c->ValeurAnalogiqueEtalonnage(0, &conductance));
    OleCheck(c->ValeurAnalogiqueEtalonnage(1, &conductivite));
    // A ratio of 0.0015 with CoefK 0.942 gives 1413 µS/cm.
    const double v = conductivite / conductance * CoefK * 1e6;
    // No conductance measured: nothing to show rather than an infinite value.
    return std::isfinite(v) ? v : 0.0;
}

bool TFicheEtalonnageKRZ_Q7::Etapes(ICapteur_Q7& aCapteur) {
    // The sensor's scale is in S/m: 1 S/m is 10 000 µS/cm.
    double tampon = 0;
    // 1e4 relates the two units: 1413 µS/cm is 0.1413 S/m.
    if (!LitReference(EditTampon->text(), i18n::_("Valeur du tampon en µS/cm"), 1e4, "µS/cm",
                      i18n::_("La valeur du tampon est incorrecte"), tampon))
        return false;
    Timer1.stop();
    struct TRelance {
        QTimer& t;
        // Restarts the ticks on every way out, refusals and exceptions included.
        ~TRelance() { t.start(); }
    } relance{Timer1};
    double somme = 0;
    for (int i = 0; i < 5; ++i) {
        double conductance = 0, conductivite = 0;
        OleCheck(aCapteur.ValeurAnalogiqueEtalonnage(0, &conductance));
        OleCheck(aCapteur.ValeurAnalogiqueEtalonnage(1, &conductivite));
        // Tested before the division, for each of the five readings; one bad reading drops the
        // whole calibration.
        if (conductance == 0 || !std::isfinite(conductance)) {
            EtalonnageImpossible(i18n::_("La conductance mesurée est nulle : la sonde doit être plongée dans la solution "
                                         "tampon. Le coefficient précédent est conservé."));
            return false;
        }
        somme += conductivite / conductance;
    }
    // Inverse of ValeurLue: buffer 1413 and mean ratio 0.0015 give 0.001413 / 0.0015 = 0.942.
    const double coef = tampon / 1e6 / (somme / 5);
    // Also catches a mean ratio of zero, which gives an infinite coefficient.
    if (!std::isfinite(coef) || coef <= 0) {
        EtalonnageImpossible(i18n::_("Le coefficient de la cellule calculé n'est pas un nombre positif. Le coefficient "
                                     "précédent est conservé."));
        return false;
    }
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    if (!a) return false;
    OleCheck(a->Set_k_KRZ(0, coef));
    // Changed only once the library has taken the coefficient, so the display and the library keep
    // the same one.
    CoefK = coef;
    return true;
}
