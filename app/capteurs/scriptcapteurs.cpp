/*
 * Runs the test script lines that concern the sensor windows and the simulated box, and writes
 * what it finds to the given stream. ExecuteLigneCapteurs picks the branch from the action word
 * and returns false when the line is not one of its own. A line that waits is tested once per
 * pass: if its condition is not met, AttendEncore asks for a replay and the function returns,
 * while gAttente keeps the line's text and start time between passes. "etalonnage attends" instead
 * loops in place and serves events itself.
 */
#include "app/capteurs/scriptcapteurs.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/fichebaseetalonnage.h"
#include "app/capteurs/fichecapteur.h"
#include "app/capteurs/fichedetectioncapteur.h"
#include "app/capteurs/fichechoixcptq7.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/main/erreursapplication.h"
#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/detectionusb.h"
#include "app/main/fichemainbase.h"
#include "app/main/scriptpanneau.h"
#include "app/widgets/afficheurdigital.h"
#include "shared/carte.h"
#include "shared/safecall.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QListWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <sstream>

namespace {

// The line that waits, and since when.
struct TAttente {
    // Identifies the wait: a replay with the same text continues it, another text starts a new
    // one.
    std::string Ligne;
    QElapsedTimer Depuis;
};
TAttente gAttente;

// True while the line may wait again (its deadline not passed); the wait is forgotten otherwise.
bool AttendEncore(const std::string& ligne, int secondes) {
    // The first pass of a line starts the clock; later passes with the same text leave it running.
    if (gAttente.Ligne != ligne || !gAttente.Depuis.isValid()) {
        gAttente.Ligne = ligne;
        gAttente.Depuis.start();
    }
    // The long long factor keeps the product out of int range trouble: 30 gives 30000 ms. With 0
    // or a negative number of seconds the line does not wait at all.
    if (gAttente.Depuis.elapsed() < secondes * 1000LL) {
        TScriptPanneau::Rejoue(50);
        return true;
    }
    // Forgotten at the deadline, so that the same line met later in a script gets its full time
    // again.
    gAttente = TAttente{};
    return false;
}
// Called when a wait ends. Without it an identical line later on would inherit the old start time
// and could expire at once.
void FinAttente() { gAttente = TAttente{}; }

// The simulated box of the card in use (-1 without one).
int32_t Boitier(TFicheMainBase& fiche, int32_t action, void* contexte) {
    TControleAcquisition* c = fiche.ControleAcquisition();
    return c ? c->Carte().Detection().BoitierSimule(action, contexte) : -1;
}

// Exact, case-sensitive match. The empty optional keeps an unknown name apart from whatever
// numbers the table holds.
std::optional<int32_t> Genre(const std::string& nom) {
    for (const TNomCapteurSimule& n : kNomsCapteursSimules)
        if (nom == n.Nom) return n.Genre;
    return std::nullopt;
}

// Hidden windows are passed over, so one that exists but is not shown counts as absent.
QWidget* FenetreMontree(const QString& nom) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == nom) return w;
    return nullptr;
}

// Only -2 becomes "vide"; the -1 that Boitier gives without a card controller is written as a
// number.
std::string ModeTexte(int32_t mode) { return mode == -2 ? std::string("vide") : std::to_string(mode); }

// The "detection" line.
void LigneDetection(const std::string& reste, std::ostream& sortie) {
    if (reste.rfind("attends", 0) == 0) {
        int secondes = 30;
        // Skips the seven letters of "attends": "attends 5 pH 7" gives 5 seconds and the text "pH
        // 7", inner spaces kept. With nothing after the word the 30 seconds stand. A text needs
        // the number before it.
        std::istringstream a(reste.substr(7));
        a >> secondes;
        std::string texte;
        std::getline(a >> std::ws, texte);
        // An empty text is contained in any row, so without a text the first listed sensor is
        // enough; an empty list still gives false.
        auto liste = [&] {
            const TFicheDetectionCapteur* f = FicheDetectionCapteurExistante();
            if (!f) return false;
            const QListWidget* l = f->ListBoxCapteurTavomirel;
            for (int i = 0; i < l->count(); ++i)
                if (l->item(i)->text().contains(QString::fromStdString(texte))) return true;
            return false;
        };
        // The list is tested first, so a line already satisfied never asks for a replay.
        if (!liste() && AttendEncore("detection " + reste, secondes)) return;
        FinAttente();
        // Reached on success or at the deadline; the second test tells them apart, and success
        // writes nothing.
        if (!liste()) sortie << "detection attends : délai dépassé\n";
        return;
    }
    TFicheDetectionCapteur* f = FicheDetectionCapteurExistante();
    if (!f) {
        sortie << "detection absente\n";
        return;
    }
    QListWidget* l = f->ListBoxCapteurTavomirel;
    sortie << "detection " << l->count() << '\n';
    for (int i = 0; i < l->count(); ++i)
        sortie << "detection ligne " << l->item(i)->data(Qt::UserRole).toInt() << ' ' << l->item(i)->text().toStdString()
               << '\n';
    for (QAction* a : f->EntreesEtalonnage())
        sortie << "etalonnage " << a->text().toStdString() << " | " << a->toolTip().toStdString() << '\n';
    return;
}

// The shown calibration window: a dedicated one or the generic one.
QDialog* FenetreEtalonnage() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<TFicheBaseEtalonnage*>(w) || qobject_cast<TFicheEtalonnage*>(w)))
            return static_cast<QDialog*>(w);
    return nullptr;
}

int32_t EntreeFenetre(QDialog& f) {
    if (auto* b = qobject_cast<TFicheBaseEtalonnage*>(&f)) return b->EntreeSelectionnee();
    if (auto* g = qobject_cast<TFicheEtalonnage*>(&f)) return g->ListeEntree->currentIndex();
    return -1;
}

// The "etalonnage" line.
void LigneEtalonnage(const std::string& reste, std::ostream& sortie) {
    if (reste.rfind("attends", 0) == 0) {
        int secondes = 30;
        // "attends 5" gives 5; "attends" alone leaves 30.
        std::istringstream(reste.substr(7)) >> secondes;
        // The windows open modally inside the detection: each is closed from its own event loop.
        QTimer fermeture;
        fermeture.setInterval(20);
        QObject::connect(&fermeture, &QTimer::timeout, [&sortie] {
            QDialog* f = FenetreEtalonnage();
            // Waits for a later tick while another modal window is on top, so that the one
            // rejected is the one whose event loop is running.
            if (!f || f != QApplication::activeModalWidget()) return;
            sortie << "etalonnage auto " << f->metaObject()->className() << " | " << f->windowTitle().toStdString()
                   << " | entree " << EntreeFenetre(*f) << '\n';
            f->reject();
        });
        // Started before the search: its ticks are also served by the event loop of a modal
        // window, which would otherwise hold the loop below until someone closed it.
        fermeture.start();
        auto liste = [] {
            TFicheDetectionCapteur* f = FicheDetectionCapteurExistante();
            return f && f->ListBoxCapteurTavomirel->count() > 0;
        };
        QElapsedTimer chrono;
        chrono.start();
        // The deadline is checked between turns only, so a search that opens windows can run past
        // it. The short sleep keeps the loop from using the processor fully.
        while (!liste() && chrono.elapsed() < secondes * 1000LL) {
            if (IManagerAcquisition* m = outilscarte::Manager()) OleCheck(m->ChercheCapteur());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        if (!liste()) sortie << "etalonnage attends : délai dépassé\n";
        return;
    }
    QDialog* f = FenetreEtalonnage();
    if (!f) {
        sortie << "etalonnage absent\n";
        return;
    }
    // Only a dedicated window fills the title and the value; the generic one is reported with an
    // empty title and 0.
    std::string titre;
    double valeur = 0;
    if (auto* b = qobject_cast<TFicheBaseEtalonnage*>(f)) {
        titre = b->AfficheurDigital1->Texte();
        valeur = b->AfficheurDigital1->Valeur();
    }
    char texte[64];
    std::snprintf(texte, sizeof texte, "%.6g", valeur);
    sortie << "etalonnage " << f->metaObject()->className() << " | " << f->windowTitle().toStdString() << " | " << titre
           << " | " << texte << " | entree " << EntreeFenetre(*f) << '\n';
}

} // namespace

bool ExecuteLigneCapteurs(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                          std::ostream& sortie) {
    std::istringstream in(reste);
    if (action == "detection") {
        LigneDetection(reste, sortie);
        return true;
    }
    if (action == "etalonnage") {
        LigneEtalonnage(reste, sortie);
        return true;
    }
    if (action == "active") {
        // As a click on the program's window: the idle work looks for sensors only then.
        QWidget* w = QApplication::activeModalWidget();
        if (!w) w = &fiche;
        w->raise();
        w->activateWindow();
        return true;
    }
    if (action == "capteur") {
        int32_t n = 0;
        std::string nom;
        TDemandeCapteurSimule d{0, CS_Aucun, 0.0};
        in >> n >> nom;
        std::optional<int32_t> g;
        if (nom == "code") {
            // A sensor code on a connector of the PCI card.
            g = -1;
            if (!(in >> d.Grandeur)) g.reset();
        } else {
            // Once one read fails the next fails too, so "1 KRZ" gives mode -1 and quantity 0, and
            // "1 KRZ 2" gives mode 2 and quantity 0. The defaults are assigned afterwards because
            // a failed read may itself write 0.
            if (!(in >> d.Mode)) d.Mode = -1;
            if (!(in >> d.Grandeur)) d.Grandeur = 0;
            g = Genre(nom);
        }
        // A missing number leaves n at 0, which is refused here.
        if (!g || n < 1 || n > 4) {
            sortie << "capteur " << n << " : genre inconnu " << nom << '\n';
            return true;
        }
        // The script counts slots from 1, the request from 0: slot 4 becomes 3.
        d.Slot = n - 1;
        d.Genre = *g;
        if (Boitier(fiche, BS_Capteur, &d) < 0) sortie << "capteur " << n << " : pas de boîtier simulé\n";
        return true;
    }
    if (action == "mode-capteur") {
        int32_t n = 0;
        in >> n;
        TDemandeCapteurSimule d{n - 1, CS_Aucun, 0.0};
        sortie << "mode-capteur " << n << ' ' << ModeTexte(Boitier(fiche, BS_ModeCapteur, &d)) << '\n';
        return true;
    }
    if (action == "entree-capteur") {
        int32_t n = -1;
        in >> n;
        // The range is checked before the card is asked; a line without a number keeps n at -1 and
        // is reported absent.
        ComPtr<IEntrees> e = n >= 0 && n < outilscarte::NombreEntree() ? outilscarte::Entree(n) : ComPtr<IEntrees>();
        if (!e) {
            sortie << "entree-capteur " << n << " absente\n";
            return true;
        }
        int32_t id = 0;
        std::string nom, unite;
        OleCheck(e->Get_idFCapteur(&id));
        OleCheck(e->Get_Nom(&nom));
        OleCheck(e->Get_Unite(&unite));
        sortie << "entree-capteur " << n << ' ' << id << " | " << nom << " | " << unite << '\n';
        return true;
    }
    if (action == "editeur-capteurs") {
        auto* f = qobject_cast<TFicheCapteur*>(FenetreMontree("FicheCapteur"));
        if (!f) {
            sortie << "editeur-capteurs absent\n";
            return true;
        }
        if (reste == "nouveau") {
            ExecuteRapporte([f] { f->Nouveau1Click(); });
            return true;
        }
        sortie << "editeur-capteurs " << f->windowTitle().toStdString() << " | "
               << (f->RadioUtilisateur->isChecked() ? "Utilisateur" : "Tavomirel") << " | " << f->ListBoxCapteur->count()
               << " | " << f->EditNom->text().toStdString() << '\n';
        return true;
    }
    if (action != "attends" && action != "choix-mode") return false;
    if (action == "choix-mode") {
        auto* f = qobject_cast<TFicheChoixCptQ7*>(FenetreMontree("FicheChoixCptQ7"));
        if (!f) {
            sortie << "choix-mode absent\n";
            return true;
        }
        sortie << "choix-mode " << f->windowTitle().toStdString() << " | " << f->fRadioGroup->objectName().toStdString()
               << " | " << f->ItemIndex() << '\n';
        return true;
    }
    std::string quoi;
    in >> quoi;
    // The whole line serves as key, so two waits with different parameters do not share a clock.
    const std::string ligne = action + ' ' + reste;
    if (quoi == "mode-capteur") {
        int32_t n = 0, voulu = 0, secondes = 10;
        in >> n >> voulu >> secondes;
        TDemandeCapteurSimule d{n - 1, CS_Aucun, 0.0};
        const int32_t mode = Boitier(fiche, BS_ModeCapteur, &d);
        // The mode is read once per pass, and the last one read is reported either way: at the
        // deadline the output shows the mode found, not the one wanted.
        if (mode != voulu && AttendEncore(ligne, secondes)) return true;
        FinAttente();
        sortie << "mode-capteur " << n << ' ' << ModeTexte(mode) << '\n';
        return true;
    }
    if (quoi == "fenetre") {
        std::string nom;
        int secondes = 10;
        in >> nom >> secondes;
        if (!FenetreMontree(QString::fromStdString(nom)) && AttendEncore(ligne, secondes)) return true;
        if (!FenetreMontree(QString::fromStdString(nom))) sortie << "attends fenetre " << nom << " : délai dépassé\n";
        FinAttente();
        return true;
    }
    // An "attends" with another word is not handled here.
    return false;
}
