// The program's entry: names and command line, the single instance, the configuration, the splash
// screen, the main window and the post-start step; after the loop, the services released in order.
#include "app/main/broadcastqt.h"
#include "app/main/canalinstanceqt.h"
#include "app/main/crochetsqt.h"
#include "app/main/demarrage.h"
#include "app/main/erreursapplication.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/langue/traducteurfiches.h"
#include "app/main/receptiondocuments.h"
#include "core/base/ports/accesports.h"
#include "core/program/chargeinterface.h"
#include "core/program/configurations.h"
#include "core/program/gestionmanager.h"
#include "core/program/instanceunique.h"
#include "core/program/nomsprocessus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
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

// Every error that no code caught reaches the user through the application-wide handler.
class TApplicationPirox : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* cible, QEvent* evenement) override {
        try {
            return QApplication::notify(cible, evenement);
        } catch (const std::exception& e) {
            TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
            RapporteErreur(AnalyseErreur(e), r && r->FMinichronometre, {});
        } catch (...) {
            RapporteErreur(AnalyseErreurInconnue(), false, {});
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    // Qt takes its own options (-platform, -style...) out of argv first.
    TApplicationPirox app(argc, argv);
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
    try {
        InitialiseConfigurations();
    } catch (const std::exception& e) {
        AfficheMessage(e.what(), true);
        InstanceUnique(std::string());
        return 1;
    }
    SetAfficheurMessagesConfigurations([](const std::string& t) { AfficheMessage(t, true); });

    const QString nom = QString::fromStdString(NomApplication());
    QApplication::setApplicationName(nom);
    QApplication::setApplicationDisplayName(nom);
    TFicheSplachScreenPirox* splash = FicheSplachScreen();
    splash->ChargeImage();
    AfficheSplashScreen();
    SetInfoDemarrage([](const std::string& t) {
        if (TFicheSplachScreenPirox* s = FicheSplachScreen()) s->MAJCommentaire(t);
    });

    int resultat = 0;
    {
        std::unique_ptr<TFicheMainBase> principale;
        try {
            principale = std::make_unique<TFicheMainBase>();
        } catch (const std::exception& e) {
            FicheSplachScreen(true);
            AfficheMessage(e.what(), true);
            LibereConfigurations();
            InstanceUnique(std::string());
            return 1;
        }
        CoChargeInterface::SetHandleApplication(static_cast<intptr_t>(principale->winId()));
        try {
            principale->CreationPlanDeTravail();
        } catch (const std::exception& e) {
            AfficheMessage(e.what(), true);
        }

        // Documents handed over by later starts.
        std::unique_ptr<TCanalInstanceQt> canal;
        if (TCanalInstance* c = CanalInstance()) {
            canal = std::make_unique<TCanalInstanceQt>(*c);
            RelieReceptionDocuments(*canal, *principale);
            QObject::connect(canal.get(), &TCanalInstanceQt::texteRecu, principale.get(),
                             [f = principale.get()](const QString& texte) {
                                 f->Execute([&] { f->Open(texte.toStdString()); });
                             });
        }

        // The other running programs of the maker: texts, curves and the card loan they send.
        TBroadCast broadcast(Noms().RepertoirePrive);
        broadcast.SetNomApplication(NomApplication());
        TCibleReceptionQt cible(principale.get());
        cible.OuvrirDocument = [f = principale.get()](const std::string& d) { f->Execute([&] { f->Open(d); }); };
        TTypesFichiersRecus types;
        types.Documents.push_back(SuffixeDocument());
        TReceptionInstance reception(cible, types);
        RelieReception(broadcast, reception);
        std::unique_ptr<TBroadCastQt> serviceBroadcast;
        try {
            broadcast.Loaded();
            serviceBroadcast = std::make_unique<TBroadCastQt>(broadcast);
        } catch (const std::exception& e) {
            AfficheMessage(e.what(), false);
        }

        // A child of the main window: freed before it, never by it.
        auto profil = std::make_unique<TFicheChoixProfil>(principale.get());
        // For the tests under a virtual display: the about box is dismissed as a key would, the
        // main window is grabbed into the PNG file named, then closed as the user would close it.
        const char* capture = std::getenv("PIROX_CAPTURE");
        const std::string fichierCapture = capture ? capture : "";
        if (!fichierCapture.empty())
            QTimer::singleShot(1500, [] {
                if (TFicheSplachScreenPirox* s = FicheSplachScreen(); s && s->isVisible()) {
                    QKeyEvent touche(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
                    QApplication::sendEvent(s, &touche);
                }
            });
        FinDemarrage(*principale);
        if (!fichierCapture.empty())
            QTimer::singleShot(1500, principale.get(), [f = principale.get(), fichierCapture] {
                QImage image = f->grab().toImage();
                // Where the shown graph's plot area lies in the picture, for the test to probe it.
                for (const TFicheGraphique* g : f->findChildren<TFicheGraphique*>()) {
                    const QWidget* centre = g->FrameGraphique2D1->ImageFlickerCentre;
                    if (!centre->isVisible()) continue;
                    const QRect r(centre->mapTo(f, QPoint(0, 0)), centre->size());
                    // The windows put aside lie off the main window.
                    if (r.isEmpty() || !f->rect().contains(r)) continue;
                    image.setText("graphe", QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
                    break;
                }
                if (!image.save(QString::fromStdString(fichierCapture), "PNG"))
                    AfficheMessage("Capture d'écran impossible : " + fichierCapture, false);
                f->close();
            });
        if (profil->AProposer()) profil->exec();

        resultat = QApplication::exec();
        // The others hear of the closing as soon as the loop ends.
        serviceBroadcast.reset();
        broadcast.SetVisible(false);
        canal.reset();
        AfficheSplashScreen();
        profil.reset();
        principale.reset();
    }
    SetInfoDemarrage({});
    FicheSplachScreen(true);
    LibereConfigurations();
    InstanceUnique(std::string());
    CoChargeInterface::DechargeAll();
    RetireCrochetsQt();
    TAccesPorts::Instance().Revoque();
    return resultat;
}
