/*
 * Classifies exceptions into reports and shows them, runs the main window's background work when
 * the event loop goes idle, and holds a sleep lock. Classifying is separate from showing: a report
 * is built first, then RapporteErreur acts on it. Idle passes start a 50 ms timer; its expiries
 * are counted, and after enough of them a flag is raised that a later pass consumes to look for a
 * sensor.
 */
#include "app/main/erreursapplication.h"

#include "core/base/langue/i18n.h"
#include "shared/safecall.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QThread>

#include <unistd.h>

namespace {

bool TexteDArret(const std::string& t) { return t == "Arrêt" || t == "Arrêt par l'utilisateur"; }

} // namespace

TRapportErreur AnalyseErreur(const std::exception& e) {
    TRapportErreur r;
    const std::string message = e.what();
    if (const auto* ole = dynamic_cast<const EOleSysError*>(&e)) {
        std::string prefixe;
        switch (ole->ErrorCode) {
        case -1: r.Type = TTypeDialogue::Information; break;
        case -2: r.Type = TTypeDialogue::Avertissement; break;
        case -3: r.Type = TTypeDialogue::Erreur; break;
        default:
            r.Type = TTypeDialogue::Erreur;
            if (!ole->Source.empty()) prefixe = ole->Source + "\r\n";
        }
        // Both tests read the raw message, so the translation made below cannot change their
        // result.
        r.AucuneVoieActive = message == "Aucune voie active";
        r.Afficher = ole->ErrorCode != -4 && !TexteDArret(message);
        r.Texte = i18n::_((prefixe.empty() ? std::string() : i18n::_(prefixe)) + i18n::_(message));
        return r;
    }
    // A user stop raised inside the program is as silent as code -4.
    r.Afficher = !dynamic_cast<const EAbort*>(&e) && !dynamic_cast<const EArretUtilisateur*>(&e);
    r.Type = dynamic_cast<const ExceptionTropDeMesuresAutos*>(&e) ? TTypeDialogue::Information : TTypeDialogue::Erreur;
    r.Texte = i18n::_(message);
    return r;
}

TRapportErreur AnalyseErreurInconnue() {
    TRapportErreur r;
    r.Afficher = true;
    r.Texte = i18n::_("Erreur inconnue");
    return r;
}

void RapporteErreur(const TRapportErreur& rapport, bool miniChronometre,
                    const std::function<void()>& chronometreAucuneVoie) {
    // Independent of the display below: a report can go to the chronometer and still be shown. An
    // empty callback, as ExecuteRapporte passes, is skipped.
    if (miniChronometre && rapport.AucuneVoieActive && chronometreAucuneVoie) chronometreAucuneVoie();
    if (rapport.Afficher) TQuestionneur::Informe(rapport.Type, rapport.Texte);
}

void ExecuteRapporte(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    } catch (...) {
        RapporteErreur(AnalyseErreurInconnue(), false, {});
    }
}

TTravailInactif::TTravailInactif(IHoteInactif& hote, QObject* parent) : QObject(parent), FHote(hote) {
    // Single shot: once expired, it waits for an idle pass to start it again, so 30 expiries take
    // at least 30 × 50 ms = 1.5 s.
    FTimer.setSingleShot(true);
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, &TTravailInactif::Expire);
}

void TTravailInactif::Branche() {
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TTravailInactif::Inactif);
}

void TTravailInactif::Inactif() {
    // A host call that runs a nested event loop would fire aboutToBlock again inside this pass;
    // the flag makes that inner call return at once.
    if (FEnCours) return;
    FEnCours = true;
    // Clears the flag on every way out, early returns and exceptions included; left set, it would
    // stop all later passes.
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{FEnCours};
    if (FHote.AcquisitionEnCours() || FHote.FermetureEnCours() || !FHote.HubCree()) return;
    FHote.RejoueMessagesDifferes();
    if (!FTimer.isActive()) FTimer.start();
    if (!FHote.AvecCarte() || !FHote.ApplicationActive()) return;
    FHote.AfficheTexteRepos();
    FHote.VerifieCarte();
    if (!FHote.CartePresente()) return;
    // While detection is not permitted the request stays pending. It is cleared before the search,
    // so one request starts one search.
    if (FLanceDetection && FHote.DetectionPermise()) {
        FLanceDetection = false;
        FHote.ChercheCapteur();
    }
    if (FHote.ModuleMoteur()) FHote.LitEtatModuleMoteur();
}

void TTravailInactif::Expire() {
    if (++FCompteur >= ExpirationsParRecherche) {
        FLanceDetection = true;
        FCompteur = 0;
    }
    FTimer.stop();
}

TRefusVeille::TRefusVeille() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    QDBusInterface logind("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", bus);
    if (!logind.isValid()) return;
    logind.setTimeout(2000);
    QDBusReply<QDBusUnixFileDescriptor> r =
        logind.call("Inhibit", "sleep", QApplication::applicationName(), "Acquisition de mesures", "block");
    // The reply closes its own descriptor when destroyed; the duplicate keeps the lock held until
    // the destructor. On failure the field stays negative.
    if (r.isValid() && r.value().isValid()) FDescripteur = ::dup(r.value().fileDescriptor());
}

TRefusVeille::~TRefusVeille() {
    if (FDescripteur >= 0) ::close(FDescripteur);
}
