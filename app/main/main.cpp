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
#include "app/main/exportinstance.h"
#include "app/main/fichemainbase.h"
#include "app/main/finprogramme.h"
#include "app/main/langue/traducteurfiches.h"
#include "app/main/questionneur.h"
#include "app/main/receptiondocuments.h"
#include "app/main/scriptpanneau.h"
#include "app/processing/ficheequadiff.h"
#include "app/video/ficheavi.h"
#include "app/widgets/collage.h"
#include "core/base/memoire/allocateur.h"
#include "core/base/ports/accesports.h"
#include "core/program/chargeinterface.h"
#include "core/program/configurations.h"
#include "core/program/finthreads.h"
#include "core/program/gestionmanager.h"
#include "core/program/instanceunique.h"
#include "core/program/nomsprocessus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>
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

// The capture hook: the first paint of the main window, once shown, is followed (after the
// children's paints queued with it) by the grab.
class TCapturePremierePeinture : public QObject {
public:
    TCapturePremierePeinture(TFicheMainBase& fiche, std::string fichier) : FFiche(fiche), FFichier(std::move(fichier)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &FFiche && e->type() == QEvent::Paint && FFiche.isVisible() && !FDemande) {
            FDemande = true;
            QTimer::singleShot(0, this, [this] { Capture(); });
        }
        return false;
    }

private:
    void Capture() {
        timespec t{}, cpu{};
        clock_gettime(CLOCK_REALTIME, &t);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        QImage image = FFiche.grab().toImage();
        image.setText("peinture", QString::number(static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec));
        // The processor time spent until then (all threads), which a busy machine does not stretch.
        image.setText("cpu", QString::number(static_cast<qint64>(cpu.tv_sec) * 1000000000 + cpu.tv_nsec));
        QStringList fenetres;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) fenetres << (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
        image.setText("fenetres", fenetres.join(','));
        // Where the shown graph's plot area lies in the picture, for the test to probe it.
        for (const TFicheGraphique* g : FFiche.findChildren<TFicheGraphique*>()) {
            const QWidget* centre = g->FrameGraphique2D1->ImageFlickerCentre;
            if (!centre->isVisible()) continue;
            const QRect r(centre->mapTo(&FFiche, QPoint(0, 0)), centre->size());
            // The windows put aside lie off the main window.
            if (r.isEmpty() || !FFiche.rect().contains(r)) continue;
            image.setText("graphe", QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
            break;
        }
        if (!image.save(QString::fromStdString(FFichier), "PNG"))
            AfficheMessage("Capture d'écran impossible : " + FFichier, false);
        // A dialog of the start (the profile choice) is closed first, as the user would, and the
        // main window once the start's own loop has ended.
        if (QWidget* modale = QApplication::activeModalWidget()) {
            modale->close();
            QTimer::singleShot(200, &FFiche, [this] { FFiche.close(); });
            return;
        }
        FFiche.close();
    }
    TFicheMainBase& FFiche;
    std::string FFichier;
    bool FDemande = false;
};
} // namespace

int main(int argc, char** argv) {
    // First, so that at exit it runs after Qt's own clean-up has stopped its threads (the desktop
    // bus thread ends after main) and before Qt Core releases the key that frees their data.
    AttendThreadsALaSortie(std::chrono::seconds(1));
    allocateur::RegleGrandsTableaux();
    // Qt takes its own options (-platform, -style...) out of argv first.
    TApplicationPirox app(argc, argv);
    TScriptPanneau::SurveilleDemarrage();
    InitialiseNoms(std::vector<std::string>(argv + 1, argv + argc));
    TAccesPorts::Instance().Ouvre();
    InitialiseTraductionFiches();
    InstalleCrochetsQt();
    InstalleCollageLignes(app);
    // The differential-equation kinds, named in the language of the start.
    InitEquationsDifferentielles();

    const TIssueInstance issue = InstanceUnique(Noms().NomMutex);
    // Said once the main window shows: the copy that does not answer is not waited for.
    std::string messageSansReponse;
    switch (issue.Resultat) {
    case TResultatInstance::Premiere:
        if (!issue.Message.empty()) AfficheMessage(issue.Message, false);
        break;
    case TResultatInstance::SansReponse:
        std::fprintf(stderr, "%s\n", issue.Message.c_str());
        messageSansReponse = issue.Message;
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
    // No display name: on X11 Qt would append it to every window's title after a dash; the windows'
    // titles are the program's own.
    QApplication::setApplicationName(nom);
    TFicheSplachScreenPirox* splash = FicheSplachScreen();
    splash->ChargeImage();
    AfficheSplashScreen();
    SetInfoDemarrage([](const std::string& t) {
        if (TFicheSplachScreenPirox* s = FicheSplachScreenExistante()) s->MAJCommentaire(t);
    });

    int resultat = 0;
    {
        // The companion program's link, before the menus that offer it are made.
        InstalleLienCorvalin(Noms().RepertoirePrive, Noms().RepertoireData + "systeme.ini");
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
            // Opened once the sender has its answer: a later start asking meanwhile is answered too.
            QObject::connect(
                canal.get(), &TCanalInstanceQt::texteRecu, principale.get(),
                [f = principale.get()](const QString& texte) { f->Execute([&] { f->Open(texte.toStdString()); }); },
                Qt::QueuedConnection);
        }

        // The other running programs of the maker: texts, curves and the card loan they send.
        TBroadCast broadcast(Noms().RepertoirePrive);
        broadcast.SetNomApplication(NomApplication());
        TCibleReceptionQt cible(principale.get());
        cible.OuvrirDocument = [f = principale.get()](const std::string& d) { f->Execute([&] { f->Open(d); }); };
        RelieCibleReception(cible, *principale);
        RelieCibleVideo(cible);
        TTypesFichiersRecus types;
        types.Documents.push_back(SuffixeDocument());
        TReceptionInstance reception(cible, types);
        RelieReception(broadcast, reception);
        std::unique_ptr<TBroadCastQt> serviceBroadcast;
        try {
            broadcast.Loaded();
            serviceBroadcast = std::make_unique<TBroadCastQt>(broadcast);
            TFicheMainBase::BroadCast = &broadcast;
            principale->MAJClientExportPirox(broadcast.ListeClient());
        } catch (const std::exception& e) {
            AfficheMessage(e.what(), false);
        }

        // A child of the main window: freed before it, never by it.
        auto profil = std::make_unique<TFicheChoixProfil>(principale.get());
        // For the tests and the start-up benchmark under a virtual display: at the main window's
        // first complete paint, the window is grabbed into the PNG file named, with the time of that
        // paint and the top-level windows then shown, and closed as the user would close it.
        const char* capture = std::getenv("PIROX_CAPTURE");
        const std::string fichierCapture = capture ? capture : "";
        std::unique_ptr<QObject> filtreCapture;
        if (!fichierCapture.empty()) {
            filtreCapture = std::make_unique<TCapturePremierePeinture>(*principale, fichierCapture);
            principale->installEventFilter(filtreCapture.get());
        }
        // Once the user quits, the process ends within a bound whatever still runs; the sockets go
        // with it.
        {
            std::vector<std::string> sockets;
            if (CanalInstance()) sockets.push_back(CanalInstance()->Chemin());
            if (broadcast.Descripteur() >= 0)
                sockets.push_back(TBroadCast::CheminSocket(Noms().RepertoirePrive, broadcast.Handle()));
            finprogramme::Active([sockets] {
                for (const std::string& s : sockets) unlink(s.c_str());
            });
        }
        FinDemarrage(*principale);
        if (!messageSansReponse.empty())
            QTimer::singleShot(0, principale.get(), [messageSansReponse] {
                TQuestionneur::Informe(TTypeDialogue::Avertissement, messageSansReponse);
            });
        if (profil->AProposer()) profil->exec();

        resultat = QApplication::exec();
        // The loop is over: the rest of the end has its own bound.
        AnnonceFinInstance();
        finprogramme::Arme(std::chrono::seconds(30));
        // The others hear of the closing as soon as the loop ends.
        TFicheMainBase::BroadCast = nullptr;
        serviceBroadcast.reset();
        broadcast.SetVisible(false);
        canal.reset();
        AfficheSplashScreen();
        profil.reset();
        filtreCapture.reset();
        principale.reset();
    }
    SetInfoDemarrage({});
    FicheSplachScreen(true);
    LibereConfigurations();
    InstanceUnique(std::string());
    CoChargeInterface::DechargeAll();
    RetireCrochetsQt();
    TAccesPorts::Instance().Revoque();
    finprogramme::Desactive();
    return resultat;
}
