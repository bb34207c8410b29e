/*
 * Handles the "etalonnage-q7" script line: it either clicks a button of the first shown
 * calibration window of the Q7 family, or reports what that window displays together with the
 * card's coefficient. Any other action returns false untouched.
 */
#include "app/capteurs/scriptetalonnageq7.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/ficheetalonnagebasecpt_q7.h"
#include "app/widgets/afficheurdigital.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>

bool ExecuteLigneEtalonnageQ7(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action != "etalonnage-q7") return false;
    if (reste == "etalonner" || reste == "fermer") {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFicheEtalonnageBaseCPT_Q7*>(w); f && f->isVisible()) {
                (reste == "etalonner" ? f->bsSkinButton1 : f->bsSkinButton3)->click();
                return true;
            }
        sortie << "etalonnage-q7 " << reste << " : absent\n";
        return true;
    }
    double k = 0;
    // Read before the window is looked for, because both reports end with it; without an
    // acquisition object it stays 0.
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Get_k_KRZ(0, &k));
    char coef[64];
    std::snprintf(coef, sizeof coef, "%.9g", k);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFicheEtalonnageBaseCPT_Q7*>(w); f && f->isVisible()) {
            char valeur[64];
            std::snprintf(valeur, sizeof valeur, "%.6g", f->AfficheurDigital1->Valeur());
            sortie << "etalonnage-q7 " << f->objectName().toStdString() << " | " << f->windowTitle().toStdString() << " | "
                   << f->AfficheurDigital1->Texte() << " | " << valeur << " | k " << coef << '\n';
            return true;
        }
    sortie << "etalonnage-q7 absent | k " << coef << '\n';
    return true;
}
