// The program's entry: names and command line, the single instance, then the main window.
#include "app/main/broadcastqt.h"
#include "app/main/canalinstanceqt.h"
#include "app/main/crochetsqt.h"
#include "app/main/langue/traducteurfiches.h"
#include "app/main/receptiondocuments.h"
#include "core/base/ports/accesports.h"
#include "core/program/chargeinterface.h"
#include "core/program/instanceunique.h"
#include "core/program/nomsprocessus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {
// On a screen, a message box; always on the standard error (a display-less start still says why
// it ended).
void AfficheMessage(const std::string& message, bool boite) {
    std::fprintf(stderr, "%s\n", message.c_str());
    const QString plateforme = QGuiApplication::platformName();
    if (boite && plateforme != QLatin1String("offscreen") && plateforme != QLatin1String("minimal"))
        QMessageBox::warning(nullptr, QString::fromStdString(NomApplication()),
                             QString::fromStdString(message));
}
} // namespace

int main(int argc, char** argv) {
    // Qt takes its own options (-platform, -style...) out of argv first.
    QApplication app(argc, argv);
    InitialiseNoms(std::vector<std::string>(argv + 1, argv + argc));
    TAccesPorts::Instance().Ouvre();
    InitialiseTraductionFiches();
    InstalleCrochetsQt();

    const TIssueInstance issue = InstanceUnique(Noms().NomMutex);
    switch (issue.Resultat) {
    case TResultatInstance::Premiere:
        if (!issue.Message.empty()) AfficheMessage(issue.Message, false);
        break;
    case TResultatInstance::DocumentTransmis:
        return 0;
    case TResultatInstance::DejaEnCours:
    case TResultatInstance::Echec:
        AfficheMessage(issue.Message, true);
        return 1;
    }

    try {
        Noms().CreeRepertoiresEcriture();
    } catch (const std::exception& e) {
        AfficheMessage(e.what(), false);
    }

    const QString nom = QString::fromStdString(NomApplication());
    QApplication::setApplicationName(nom);
    int resultat = 0;
    {
        QMainWindow fenetre;
        fenetre.setWindowTitle(nom);
        fenetre.statusBar();
        CoChargeInterface::SetHandleApplication(static_cast<intptr_t>(fenetre.winId()));

        // Documents handed over by later starts.
        std::unique_ptr<TCanalInstanceQt> canal;
        if (TCanalInstance* c = CanalInstance()) {
            canal = std::make_unique<TCanalInstanceQt>(*c);
            RelieReceptionDocuments(*canal, fenetre);
        }

        // The other running programs of the maker: texts, curves and the card loan they send.
        TBroadCast broadcast(Noms().RepertoirePrive);
        broadcast.SetNomApplication(NomApplication());
        TCibleReceptionQt cible(&fenetre);
        TReceptionInstance reception(cible, TTypesFichiersRecus{});
        RelieReception(broadcast, reception);
        std::unique_ptr<TBroadCastQt> serviceBroadcast;
        try {
            broadcast.Loaded();
            serviceBroadcast = std::make_unique<TBroadCastQt>(broadcast);
        } catch (const std::exception& e) {
            AfficheMessage(e.what(), false);
        }

        fenetre.showMaximized();
        resultat = QApplication::exec();
        // The others hear of the closing as soon as the loop ends.
        serviceBroadcast.reset();
        broadcast.SetVisible(false);
        canal.reset();
    }
    InstanceUnique(std::string());
    CoChargeInterface::DechargeAll();
    RetireCrochetsQt();
    TAccesPorts::Instance().Revoque();
    return resultat;
}
