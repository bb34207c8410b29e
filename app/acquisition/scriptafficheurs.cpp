/*
 * Carries out the script lines that put curves on the displays and measures, and writes what
 * these, the dashboard and an input's curve currently hold. ExecuteLigneAfficheurs compares the
 * action with each of its words in turn and returns false when none fits, so that the caller can
 * try elsewhere. The two "attends" forms do not block: they keep a deadline in a static variable,
 * ask TScriptPanneau::Rejoue to run the line again and return. Problems met by a recognised line
 * are mostly written to the output, and the line still counts as handled.
 */
#include "app/acquisition/scriptafficheurs.h"

#include "app/acquisition/ficheafficheur.h"
#include "app/acquisition/mesureautomatique.h"
#include "app/acquisition/outilscarte.h"
#include "app/acquisition/tableaudebord.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/fichemainbase.h"
#include "app/main/managerplandetravail.h"
#include "app/main/scriptpanneau.h"
#include "app/processing/depotcourbe.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/texte/fctguid.h"
#include "shared/acquisition.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>

namespace {

// Gives nullptr when the main window, its work plan or the display window is missing, or when the
// object found is of another type.
TFicheAfficheur* FenetreAfficheurs() {
    TFicheMainBase* f = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = f ? f->ManagerPlanDeTravail() : nullptr;
    return plan ? dynamic_cast<TFicheAfficheur*>(plan->FournirAfficheur()) : nullptr;
}

std::string Nombre(double v) {
    std::ostringstream s;
    // 17 significant digits are enough to read the same double back, at the price of output such
    // as 0.10000000000000001 for 0.1.
    s << std::setprecision(17) << v;
    return s.str();
}

// The number and the curve name of "n name".
bool Numero(const std::string& reste, int& n, std::string& nom) {
    std::istringstream in(reste);
    if (!(in >> n)) return false;
    std::getline(in, nom);
    // Removes just the separating space: "2 U1" gives 2 and "U1", and further spaces stay part of
    // the name.
    if (!nom.empty() && nom.front() == ' ') nom.erase(0, 1);
    return n >= 1 && n <= 4;
}

} // namespace

bool ExecuteLigneAfficheurs(const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action == "afficheur" || action == "mesure") {
        int n = 0;
        std::string nom;
        QWidget* cible = nullptr;
        if (Numero(reste, n, nom)) {
            if (action == "afficheur") {
                if (TFicheAfficheur* a = FenetreAfficheurs())
                    cible = a->FrameDigit[static_cast<size_t>(n - 1)];
            } else {
                cible = ManagerMesureAuto().Fiche(n - 1)->PanelSource;
            }
        }
        // A bad number, a missing window and a curve that cannot be dropped all end in this same
        // refusal.
        if (!cible || !DeposeCourbeDeLaListe(cible, nom)) sortie << action << " " << reste << " : refusé\n";
        return true;
    }
    std::string forme = reste;
    if (action == "afficheurs" && reste.rfind("attends", 0) == 0) {
        // Run again until display n shows a value within [min, max], or the delay has run out; then
        // the displays as "afficheurs texte" gives them.
        static std::optional<QDeadlineTimer> attente;
        int n = 0, secondes = 60;
        double min = 0, max = 0;
        // Skips the 7 letters of "attends". When the delay is left out, the extraction fails
        // before touching secondes, which stays 60.
        std::istringstream(reste.substr(7)) >> n >> min >> max >> secondes;
        const TFicheAfficheur* a = FenetreAfficheurs();
        const double v =
            a && n >= 1 && n <= 4 ? a->FrameDigit[static_cast<size_t>(n - 1)]->Data().fValeur_reel : NAN;
        // Written as a negation so that NaN, the value for a missing window or a wrong display
        // number, also counts as not reached.
        if (!(v >= min && v <= max)) {
            // Set on the first run only; setting it again at each run would push the end back for
            // ever.
            if (!attente) attente = QDeadlineTimer(secondes * 1000LL);
            if (!attente->hasExpired()) {
                TScriptPanneau::Rejoue(20);
                return true;
            }
            sortie << "afficheurs " << reste << " : délai dépassé\n";
        }
        // Cleared on success as on timeout, so the next wait gets a full delay.
        attente.reset();
        forme = "texte";
    }
    if (action == "afficheurs") {
        TFicheAfficheur* a = FenetreAfficheurs();
        if (!a || !a->GetVisible()) {
            sortie << "afficheurs absent\n";
            return true;
        }
        for (size_t i = 0; i < 4; ++i) {
            // isVisibleTo tells whether the panel would show inside its window, without regard to
            // the window's own parents.
            if (!a->Panels[i]->isVisibleTo(a)) continue;
            TFrameDigit* f = a->FrameDigit[i];
            sortie << "afficheur " << i + 1 << " " << f->GetIDFGrandeurAffiche() << " "
                   << Nombre(f->Data().fValeur_reel);
            if (forme == "texte") {
                const TAfficheurDigital* d = f->AfficheurDigitalAutoSize1->AfficheurDigital();
                std::string chiffres = d->Caracteres();
                // Blank positions become '_' so that they can be seen and counted in the output.
                std::replace(chiffres.begin(), chiffres.end(), ' ', '_');
                const int decimales = d->Motif().NbreDecimal;
                // The position is counted on six characters: with 2 decimals the point goes in at
                // index 4, and "001234" becomes "0012.34". With 0 decimals no point is written.
                if (decimales > 0 && decimales < 6) chiffres.insert(chiffres.begin() + (6 - decimales), '.');
                sortie << " | " << chiffres << " | " << d->Texte();
            }
            sortie << "\n";
        }
        return true;
    }
    if (action == "mesures") {
        TManagerMesureAuto& m = ManagerMesureAuto();
        for (int i = 0; i < 4; ++i) {
            TFicheMesureAutomatique* f = m.Fiche(i);
            // Calculated limits and the text of the edit box are given side by side, for visible
            // measure windows only.
            if (!f->isVisible()) continue;
            sortie << "mesure " << i + 1 << " " << f->IDF() << " " << Nombre(f->FMin) << " "
                   << Nombre(f->FMax) << " " << f->EditMini->text().toStdString() << "\n";
        }
        return true;
    }
    if (action == "tableau" && reste.rfind("attends", 0) == 0) {
        // Run again until the dashboard has made that many readings, or the delay has run out.
        static std::optional<QDeadlineTimer> attente;
        int lectures = 1, secondes = 60;
        std::istringstream(reste.substr(7)) >> lectures >> secondes;
        const TFicheTableauDeBord* t = TFicheTableauDeBord::Instance();
        // A dashboard that does not exist yet is waited for like one with too few readings. Unlike
        // the wait on the displays, running out of time writes nothing here.
        if (!t || t->NombreLectures < lectures) {
            if (!attente) attente = QDeadlineTimer(secondes * 1000LL);
            if (!attente->hasExpired()) {
                TScriptPanneau::Rejoue(20);
                return true;
            }
        }
        attente.reset();
        return true;
    }
    if (action == "tableau") {
        TFicheTableauDeBord* t = TFicheTableauDeBord::Instance();
        if (!t) {
            sortie << "tableau absent\n";
            return true;
        }
        for (size_t i = 0; i < 8; ++i) {
            if (!t->ListeFrameTDB[i]->isVisibleTo(t)) continue;
            TAfficheurDigital* d = t->ListeFrameTDB[i]->AfficheurDigitalAutoSize1->AfficheurDigital();
            // Numbered from 0, whereas the displays and measures above are numbered from 1.
            sortie << "tableau " << i << " | " << d->Texte() << " | " << Nombre(d->Valeur()) << " | lectures "
                   << t->NombreLectures << "\n";
        }
        return true;
    }
    if (action == "extremes") {
        const int entree = std::atoi(reste.c_str());
        std::string idf;
        if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->IDFCourbe(entree, &idf));
        ComPtr<ICourbe2D> c;
        if (ComPtr<ICourbes2D> cs = ManagerCourbes())
            OleCheck(cs->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
        // NaN means "no value yet" and is what gets printed when the curve is not found or holds
        // no number.
        double mn = NAN, mx = NAN, dernier = NAN;
        int32_t points = 0;
        if (c) {
            ComPtr<ICourbe1D> y;
            OleCheck(c->Get_Y(y.Put()));
            OleCheck(c->NbData(&points));
            for (int32_t i = 0; i < points; ++i) {
                double v = NAN;
                OleCheck(y->Get_Valeur(i, &v));
                // Gaps are left out of the extremes and of the last value, but still count in
                // points: 2, NaN, 5, 1 gives 1, 5, 1 and 4 points.
                if (std::isnan(v)) continue;
                // The first number has to be taken as it is, since std::min with NaN as its first
                // argument would return NaN.
                mn = std::isnan(mn) ? v : std::min(mn, v);
                mx = std::isnan(mx) ? v : std::max(mx, v);
                dernier = v;
            }
        }
        sortie << "extremes " << entree << " " << idf << " " << Nombre(mn) << " " << Nombre(mx) << " "
               << Nombre(dernier) << " " << points << "\n";
        return true;
    }
    // Not one of these words, so nothing has been written.
    return false;
}
