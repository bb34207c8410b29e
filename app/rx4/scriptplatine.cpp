#include "app/rx4/scriptplatine.h"

#include "app/main/fichemainbase.h"
#include "app/rx4/platineadda.h"
#include "core/base/langue/i18n.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

bool ExecuteLignePlatine(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                         std::ostream& sortie) {
    if (action == "platine") {
        TPlatineADDA* p = PlatineADDAExistante();
        sortie << "platine present " << (p && p->Present() ? 1 : 0) << " etat " << (p ? p->MachineConvertion() : -1)
               << " mode " << (p ? p->Mode() : -1) << " algorithme " << (p ? p->Algorithme() : -1) << '\n';
        TGestionManager* hub = fiche.GestionManager();
        ComPtr<ICourbes2D> courbes = hub ? hub->FManagerCourbe2D() : ComPtr<ICourbes2D>();
        for (const char* nom : {"EA0", "EA1", "Résultat du CAN", "Comparateur"}) {
            sortie << "platine courbe " << nom;
            ComPtr<ICourbe2D> c;
            if (courbes && !Failed(courbes->RechercherCourbe(i18n::_(nom), c.Put())) && c) {
                int32_t n = 0;
                OleCheck(c->NbData(&n));
                double y = NAN;
                ComPtr<ICourbe1D> v;
                OleCheck(c->Get_Y(v.Put()));
                if (v && n > 0) OleCheck(v->Get_Valeur(n - 1, &y));
                sortie << ' ' << n << ' ' << y << '\n';
            } else {
                sortie << " absente\n";
            }
        }
        return true;
    }
    if (action == "ouverte") {
        const QString nom = QString::fromStdString(reste);
        bool visible = false, modale = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == nom && w->isVisible()) {
                visible = true;
                modale = modale || w->isModal();
            }
        sortie << "ouverte " << reste << ' ' << (visible ? 1 : 0) << " modale " << (modale ? 1 : 0) << '\n';
        return true;
    }
    return false;
}
