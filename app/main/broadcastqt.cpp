/*
 * Connects the instance-messages component to the Qt event loop and carries out on the main window
 * what other instances ask. A socket notifier and a short timer both lead to the component's turn.
 * Each request that has a hook goes to it when it is set, otherwise to a default that uses the
 * window's properties or status bar, or does nothing. RelieCibleReception fills the hooks for
 * curves, card, acquisition and export list, and leaves those for documents and videos untouched.
 */
#include "app/main/broadcastqt.h"

#include "app/main/changementcarte.h"
#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "core/program/instances/courbesrecues.h"
#include "shared/courbes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

TBroadCastQt::TBroadCastQt(TBroadCast& composant, QObject* parent)
    : QObject(parent), composant_(composant),
      notificateur_(new QSocketNotifier(composant.Descripteur(), QSocketNotifier::Read, this)),
      relance_(new QTimer(this)) {
    connect(notificateur_, &QSocketNotifier::activated, this, &TBroadCastQt::Traite);
    // Single shot, so a wait of 5 ms is followed by one turn, and Traite starts the timer again
    // only while connections are still pending. A repeating timer would keep waking the program
    // with nothing to do.
    relance_->setSingleShot(true);
    relance_->setInterval(5);
    connect(relance_, &QTimer::timeout, this, &TBroadCastQt::Traite);
    // The component's own turns at its loading may have left connections whose frame is not whole
    // or not yet handed over: their bytes will not make the listening socket readable.
    if (composant_.EnAttente() > 0) relance_->start();
}

void TBroadCastQt::Traite() {
    composant_.Traite();
    if (composant_.EnAttente() > 0 && !relance_->isActive()) relance_->start();
}

TCibleReceptionQt::TCibleReceptionQt(QMainWindow* fenetre) : fenetre_(fenetre) {}

bool TCibleReceptionQt::FenetrePrincipaleExiste() {
    return fenetre_ != nullptr;
}

// A minimized window is restored first, since raising it alone would not show it. The pending
// events are handled before returning, so other handlers of the program can run inside this call.
void TCibleReceptionQt::AmeneAuPremierPlan() {
    if (fenetre_->isMinimized()) fenetre_->showNormal();
    fenetre_->raise();
    fenetre_->activateWindow();
    QCoreApplication::processEvents();
}

// The text is recorded before the box opens, because the box holds this call until the user closes
// it. On the offscreen and minimal platforms nobody could close it, so the text goes to the error
// output instead.
void TCibleReceptionQt::AfficheMessage(const std::string& texte) {
    fenetre_->setProperty(ProprieteDernierMessage, QString::fromStdString(texte));
    const QString plateforme = QGuiApplication::platformName();
    if (plateforme == QLatin1String("offscreen") || plateforme == QLatin1String("minimal")) {
        std::fprintf(stderr, "%s\n", texte.c_str());
        return;
    }
    QMessageBox::information(fenetre_, QApplication::applicationName(), QString::fromStdString(texte));
}

// Without hooks, the window property is the only record of the current video: OuvreVideo writes
// it, FermeVideo empties it and this reads it. The three video hooks belong together; with only
// some of them set, the file reported here would not follow what was opened or closed.
std::string TCibleReceptionQt::FichierVideoCourant() {
    if (FichierVideo) return FichierVideo();
    return fenetre_->property(ProprieteVideoRecue).toString().toStdString();
}

void TCibleReceptionQt::FermeVideo() {
    if (FermerVideo)
        FermerVideo();
    else
        fenetre_->setProperty(ProprieteVideoRecue, QString());
}

void TCibleReceptionQt::OuvreVideo(const std::string& fichier) {
    if (OuvrirVideo) {
        OuvrirVideo(fichier);
        return;
    }
    fenetre_->setProperty(ProprieteVideoRecue, QString::fromStdString(fichier));
    fenetre_->statusBar()->showMessage(QString::fromStdString(fichier));
}

void TCibleReceptionQt::OuvreDocument(const std::string& fichier) {
    if (OuvrirDocument) {
        OuvrirDocument(fichier);
        return;
    }
    fenetre_->setProperty("DocumentRecu", QString::fromStdString(fichier));
    fenetre_->statusBar()->showMessage(QString::fromStdString(fichier));
}

int32_t TCibleReceptionQt::GenreCarteCourant() {
    return GenreCarte ? GenreCarte() : 0;
}

void TCibleReceptionQt::ChangeCarte(int32_t genre) {
    if (ChangerCarte) ChangerCarte(genre);
}

void TCibleReceptionQt::QuitteModeAcquisition() {
    if (QuitterAcquisition) QuitterAcquisition();
}

void TCibleReceptionQt::AfficheTexteStatut() {
    fenetre_->statusBar()->showMessage(QString::fromStdString(TexteCartePretee()));
}

void TCibleReceptionQt::CreeCourbes(const TCourbes_Pirox& courbes) {
    if (CreerCourbes) CreerCourbes(courbes);
}

void TCibleReceptionQt::MAJClientExportPirox(const std::string& listeClient) {
    if (MAJExport)
        MAJExport(listeClient);
    else
        fenetre_->setProperty(ProprieteListeClients, QString::fromStdString(listeClient));
}

// The hooks keep a plain pointer to the main window, so it must outlive their use.
void RelieCibleReception(TCibleReceptionQt& cible, TFicheMainBase& fiche) {
    TFicheMainBase* f = &fiche;
    // Curves sent by another instance join the document.
    cible.CreerCourbes = [f](const TCourbes_Pirox& courbes) {
        // The curves are captured by reference, so this work has to run before Execute returns.
        // Without a hub or a curve manager, the received curves are dropped.
        f->Execute([&] {
            TGestionManager* hub = f->GestionManager();
            ComPtr<ICourbes2D> gestionnaire = hub ? hub->FManagerCourbe2D() : ComPtr<ICourbes2D>();
            if (gestionnaire) CreeCourbesRecues(*gestionnaire, courbes);
        });
    };
    cible.GenreCarte = [] {
        TConfiguration_Fonction_Local* l = Configuration_Fonction_Local();
        return l ? l->TypeCarte() : 0;
    };
    // Lent, the card is released (its box free for the borrower); given back, it is taken again.
    cible.ChangerCarte = [f](int32_t) {
        // The requested kind is ignored: the lent state is read from PretCarte. It is set before
        // ChangementCarte, so that the card change runs with the new state in place.
        f->Execute([&] {
            SetCartePretee(PretCarte().Pretee);
            if (TControleAcquisition* c = f->ControleAcquisition()) c->Carte().ChangementCarte();
        });
    };
    cible.QuitterAcquisition = [] { DemandeArretAcquisition(); };
    // The running instances are the items of "Export Pirox".
    cible.MAJExport = [f](const std::string& liste) { f->MAJClientExportPirox(liste); };
}
