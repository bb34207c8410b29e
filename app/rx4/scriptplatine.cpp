/*
 * Answers two commands of a text script by writing plain lines to a stream, so a script can check
 * the program from outside. For "platine" it starts from the existing board object, then compares
 * what the displays window, the first graph, the parameter panel and the document's curves hold
 * with the board's own list of curve identifiers. For "ouverte" it looks through the top-level
 * windows by object name. It changes nothing in the window, and a missing manager, window or board
 * shows up as 0, -1, "-" or "absente" instead of stopping the report.
 */
#include "app/rx4/scriptplatine.h"

#include "app/acquisition/ficheafficheur.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/rx4/platineadda.h"
#include "core/base/langue/i18n.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <cmath>

namespace {
// A child of the main window of that name is shown.
bool Visible(TFicheMainBase& fiche, const char* nom) {
    QWidget* w = fiche.findChild<QWidget*>(nom);
    return w && w->isVisible();
}
} // namespace

bool ExecuteLignePlatine(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                         std::ostream& sortie) {
    if (action == "platine") {
        TPlatineADDA* p = PlatineADDAExistante();
        // Without a board the line is still written, with 0 for its presence and -1 for state,
        // mode and algorithm.
        sortie << "platine present " << (p && p->Present() ? 1 : 0) << " etat " << (p ? p->MachineConvertion() : -1)
               << " mode " << (p ? p->Mode() : -1) << " algorithme " << (p ? p->Algorithme() : -1) << '\n';
        TGestionManager* hub = fiche.GestionManager();
        ComPtr<ICourbes2D> courbes = hub ? hub->FManagerCourbe2D() : ComPtr<ICourbes2D>();
        // The board's display: the displays window's displays bound to the board's first three curves,
        // the board's curves on the first graph, and the page the parameter panel shows.
        TManagerPlanDeTravail* plan = fiche.ManagerPlanDeTravail();
        int lies = 0, surGraphe = 0;
        // A display counts only if it is visible and shows the curve at its own place in the list:
        // the right curves in another order count as 0, a full match as 3.
        if (auto* a = plan ? dynamic_cast<TFicheAfficheur*>(plan->FournirAfficheur()) : nullptr; a && a->GetVisible() && p)
            for (size_t i = 0; i < 3; ++i)
                if (a->FrameDigit[i] && a->FrameDigit[i]->isVisible() &&
                    a->FrameDigit[i]->GetIDFGrandeurAffiche() == p->ListeGuid()[i])
                    ++lies;
        ComPtr<IAffichages> affichages = hub ? hub->FManagerAffichage() : ComPtr<IAffichages>();
        if (TFicheGraphique* g = plan ? plan->FicheGraphiqueVisible(0) : nullptr; g && affichages && p)
            for (const std::string& idf : p->ListeGuid()) {
                TGUID id{};
                OleCheck(affichages->RechercherAffichage(g->IDFGraphique(), TFctGuid::StringToGuidSecurise(idf), &id));
                // A curve is on the graph when the search hands back a non-null identifier, so id
                // starts out null for each curve.
                if (!id.IsNull()) ++surGraphe;
            }
        std::string page = "-";
        for (const char* b : {"BoutonListeCourbes", "BoutonParametrageAcquisition", "BoutonParametrageEmission"})
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* bouton = w->findChild<QAbstractButton*>(b); bouton && bouton->isChecked()) page = b;
        sortie << "platine disposition afficheurs " << lies << " graphe " << surGraphe << " | page " << page
               << " dacseul " << (p && p->ModeDacSeul() ? 1 : 0) << " can " << (Visible(fiche, "FrameCAN") ? 1 : 0)
               << " cna " << (Visible(fiche, "FrameCNA") ? 1 : 0) << '\n';
        for (const char* nom : {"EA0", "EA1", "Résultat du CAN", "Comparateur"}) {
            sortie << "platine courbe " << nom;
            ComPtr<ICourbe2D> c;
            // The search uses the translated name, while the line above prints the untranslated
            // one, so the output reads the same in any language.
            if (courbes && !Failed(courbes->RechercherCourbe(i18n::_(nom), c.Put())) && c) {
                int32_t n = 0;
                OleCheck(c->NbData(&n));
                // An empty curve is found but has no last ordinate, so its line gives 0 points and
                // NaN.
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
                // Several visible windows may share the name: one modal window among them is
                // enough for "modale 1", while hidden ones count for nothing.
                modale = modale || w->isModal();
            }
        sortie << "ouverte " << reste << ' ' << (visible ? 1 : 0) << " modale " << (modale ? 1 : 0) << '\n';
        return true;
    }
    return false;
}
