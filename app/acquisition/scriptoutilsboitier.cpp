/*
 * Carries out the script lines that work the stopwatch, the markers, the keyboard entry and the
 * logic blocks, and those that make the script wait. Actions that must happen later, such as a key
 * press or the opening of a modal window, are left to timers so that the line can return first.
 * Waits take one of two ways: outside a run, Pompe serves the events on the spot; during a run,
 * the line asks to be run again and keeps its deadline in a static variable shared by "pause" and
 * "attends fin".
 */
#include "app/acquisition/scriptoutilsboitier.h"

#include "app/acquisition/fichechronometre.h"
#include "app/acquisition/fichemarqueuracquisition.h"
#include "app/acquisition/frameacquisition.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/scriptpanneau.h"
#include "core/program/cartes.h"
#include "core/program/gestionmanager.h"
#include "core/base/texte/lignes.h"
#include "shared/acquisition.h"
#include "shared/courbes.h"
#include "shared/marqueurs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <sstream>

namespace {

// Serves events until fini is true or ms have passed. The condition is tested first, so one
// already met, or a delay of 0 or less, returns without serving any event. The short sleep keeps
// the loop from using a whole processor core.
void Pompe(const std::function<bool()>& fini, int64_t ms) {
    QElapsedTimer t;
    t.start();
    while (!fini() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

bool ExecuteLigneOutilsBoitier(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                               std::ostream& sortie) {
    if (action == "chronometre") {
        auto* c = dynamic_cast<TFicheChronometre*>(GestionFiche().Existante(14));
        if (!c) {
            sortie << "chronometre absent\n";
            return true;
        }
        if (reste == "depart-acquisition") {
            // As the button does, the run over before the next line.
            if (c->BoutonGoAvecAcquisition->isVisible())
                c->BoutonGoAvecAcquisition->click();
            else
                sortie << "chronometre depart-acquisition : caché\n";
            return true;
        }
        c->tmr1Timer();
        const std::array<int, 6> d = c->Chiffres();
        // The six digits are written in pairs: 0, 0, 0, 1, 2, 3 gives 00:01:23.
        sortie << "chronometre " << (c->EnMarche() ? 1 : 0) << ' ' << c->Ecoule() << ' ' << d[0] << d[1] << ':'
               << d[2] << d[3] << ':' << d[4] << d[5] << '\n';
        return true;
    }
    if (action == "marqueurs") {
        TGestionManager* hub = fiche.GestionManager();
        ComPtr<IMarqueurs> m = hub ? hub->FManagerMarqueurAcquisition() : ComPtr<IMarqueurs>();
        int32_t n = 0;
        if (m) OleCheck(m->Get_NbElement(&n));
        if (reste.rfind("ajoute ", 0) == 0) {
            // Markers "M<k>" k ms into the run, after those the document holds.
            const int ajout = std::clamp(std::atoi(reste.c_str() + 7), 0, 100000);
            for (int k = 0; m && k < ajout; ++k) {
                ComPtr<IMarqueur> mq;
                OleCheck(m->MarqueurLibre(mq.Put()));
                // n was read before the loop and stays fixed: with 3 markers present, "ajoute 2"
                // creates M4 at 0.004 and M5 at 0.005.
                OleCheck(mq->Set_Nom("M" + std::to_string(n + k + 1)));
                OleCheck(mq->Set_Temps((n + k + 1) * 0.001));
            }
            return true;
        }
        sortie << "marqueurs " << n << '\n';
        // Without a marker manager n is still 0, so m is not used in the loop.
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IMarqueur> k;
            OleCheck(m->Get_Marqueur(i, k.Put()));
            std::string nom;
            double t = 0;
            OleCheck(k->Get_Nom(&nom));
            OleCheck(k->Get_Temps(&t));
            sortie << "marqueur " << i << ' ' << nom << " | " << TexteTempsMarqueur(t) << '\n';
        }
        return true;
    }
    if (action == "touche") {
        std::istringstream in(reste);
        std::string nom;
        int delai = 0;
        std::string depuis;
        in >> nom >> delai >> depuis;
        // 0 serves as the mark for an unknown name.
        const int k = nom == "F12" ? Qt::Key_F12 : nom == "Echap" ? Qt::Key_Escape : 0;
        if (k == 0) {
            sortie << "touche " << nom << " : inconnue\n";
            return true;
        }
        // Captures the key by value because it runs after this function has returned. sendEvent
        // delivers at once and does not take the events over, so they can live on the stack; the
        // press goes before the release.
        auto appuie = [&fiche, k] {
            QKeyEvent appui(QEvent::KeyPress, k, Qt::NoModifier);
            QKeyEvent relache(QEvent::KeyRelease, k, Qt::NoModifier);
            QCoreApplication::sendEvent(&fiche, &appui);
            QCoreApplication::sendEvent(&fiche, &relache);
        };
        delai = std::max(delai, 0);
        if (depuis != "acquisition") {
            // With the window as context, the key press is dropped if the window is destroyed
            // before the delay ends.
            QTimer::singleShot(delai, &fiche, appuie);
            return true;
        }
        // The delay counts from the start of the next run, however long the run takes to start.
        auto* guet = new QTimer(&fiche);
        guet->setInterval(5);
        QObject::connect(guet, &QTimer::timeout, &fiche, [&fiche, guet, delai, appuie] {
            if (!fiche.AcquisitionEnCours()) return;
            // Stopped at the first tick that sees a run, so the key is sent once; deleteLater is
            // used because the timer is still inside its own signal.
            guet->stop();
            guet->deleteLater();
            QTimer::singleShot(delai, &fiche, appuie);
        });
        guet->start();
        return true;
    }
    if (action == "ordonnees-clavier") {
        TControleAcquisition* c = fiche.ControleAcquisition();
        TFrameAcquisition* f = c ? c->FrameAcquisition() : nullptr;
        if (!f) {
            sortie << "ordonnees-clavier : pas de panneau\n";
            return true;
        }
        std::istringstream in(reste);
        int n = 0;
        in >> n;
        std::string nom;
        // Skips the spaces after the number and takes the rest of the line, so the name may
        // contain spaces itself.
        std::getline(in >> std::ws, nom);
        f->PageControl_Cadencement->setCurrentWidget(f->TS_PasAPas);
        f->EditNomAbscisse->setText(QString::fromStdString(nom));
        // setText does not emit editingFinished, so it is emitted by hand for the code that
        // listens to it.
        emit f->EditNomAbscisse->editingFinished();
        // A click toggles the box, so it is made only when the box is not yet checked.
        if (!f->bsSkinCheckRadioBoxEntreeClavier->isChecked()) f->bsSkinCheckRadioBoxEntreeClavier->click();
        f->bsSkinTrackEditNbClavier->setValue(n);
        // Read after the settings above, since they may change whether the button is enabled. A
        // click on a disabled button does nothing, so that case is written out instead.
        QPushButton* b = f->bsSkinButtonRenommerClavier;
        if (!b->isEnabled())
            sortie << "ordonnees-clavier : désactivé\n";
        else
            // Once this line is over, so that the modal window runs the next lines.
            QTimer::singleShot(0, b, [b] { b->click(); });
        return true;
    }
    if (action == "ordonnees") {
        TGestionManager* hub = fiche.GestionManager();
        IManagerAcquisition* m = hub ? hub->FManagerAcquisition.Get() : nullptr;
        std::string noms;
        if (m) OleCheck(m->FournirNomClavierPreparation(&noms));
        int k = 0;
        for (const std::string& nom : LignesTexte(noms)) {
            // Empty names are passed over without using up a number.
            if (nom.empty()) continue;
            ComPtr<ICourbe2D> courbe;
            OleCheck(hub->FManagerCourbe2D()->RechercherCourbe(nom, courbe.Put()));
            std::string unite;
            if (courbe) {
                ComPtr<ICourbe1D> y;
                OleCheck(courbe->Get_Y(y.Put()));
                OleCheck(y->Get_Unite(&unite));
            }
            // A name with no curve is still listed, with an empty unit.
            sortie << "ordonnee " << k++ << ' ' << nom << " | " << unite << '\n';
        }
        return true;
    }
    if (action == "logique") {
        // Each logic block of the card as the card reads it back.
        ICarte* carte = GetInstanceCarte();
        TInfos infos;
        if (carte) OleCheck(carte->Infos(&infos));
        sortie << "logique " << (carte ? infos.NombreLogique : 0) << '\n';
        // infos is filled only when there is a card, so the card is tested before the count.
        for (int32_t i = 0; carte && i < infos.NombreLogique; ++i) {
            ILogiques* l = nullptr;
            OleCheck(carte->Logiques(i, &l));
            // -1 stays in the output for a block the card does not supply.
            int32_t sens = -1, valeur = -1;
            if (l) {
                OleCheck(l->Get_Direction(&sens));
                OleCheck(l->Get_Valeur(&valeur));
            }
            sortie << "bloc " << i << " sens " << sens << " valeur " << valeur << '\n';
        }
        return true;
    }
    // Reached during a run (a line after "acquisition fond"), a wait lets the run go on: the line is
    // run again until its end instead of serving the events inside the run's own turn.
    static std::optional<QDeadlineTimer> attente;
    if (action == "pause") {
        const int64_t ms = std::atoll(reste.c_str());
        if (fiche.AcquisitionEnCours()) {
            // Kept from the first pass; the later ones only compare with it.
            if (!attente) attente = QDeadlineTimer(ms);
            if (!attente->hasExpired()) {
                TScriptPanneau::Rejoue(5);
                return true;
            }
        } else {
            // When the run ends during the pause, only the rest is waited for: with "pause 500"
            // and 200 ms gone, 300 ms remain. With no deadline set, the full time applies.
            Pompe([] { return false; }, attente ? attente->remainingTime() : ms);
        }
        // The deadline is shared with "attends fin", so leaving it set would shorten the next
        // wait.
        attente.reset();
        return true;
    }
    if (action == "attends" && reste.rfind("fin", 0) == 0) {
        // The seconds start after "fin ", at index 4; "fin" alone gives 10.
        const int64_t s = reste.size() > 4 ? std::atoll(reste.c_str() + 4) : 10;
        if (fiche.AcquisitionEnCours()) {
            if (!attente) attente = QDeadlineTimer(s * 1000);
            if (!attente->hasExpired()) {
                TScriptPanneau::Rejoue(20);
                return true;
            }
        }
        attente.reset();
        // If the run is already over, the condition holds at the first test and this returns at
        // once.
        Pompe([&fiche] { return !fiche.AcquisitionEnCours(); }, s * 1000);
        return true;
    }
    return false;
}
