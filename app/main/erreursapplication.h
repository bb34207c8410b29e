// Application-wide handlers of the main window: every error no code catches is shown here, the idle
// work replays deferred document messages and paces the sensor look-up, and the system is kept from
// sleeping while the program runs.
#pragma once

#include "app/main/questionneur.h"

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// Too many automatic measures: shown as an information.
class ExceptionTropDeMesuresAutos : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TRapportErreur {
    bool Afficher = false;
    TTypeDialogue Type = TTypeDialogue::Erreur;
    std::string Texte;
    bool AucuneVoieActive = false; // the message is exactly "Aucune voie active"
};

// How an error is shown: codes -1, -2, -3 as information, warning, error; other codes as an error
// preceded by the error's source; -4, "Arrêt" and "Arrêt par l'utilisateur" show nothing.
TRapportErreur AnalyseErreur(const std::exception& e);
TRapportErreur AnalyseErreurInconnue();

// Shows an error through the prompter; with the mini-chronometer, "Aucune voie active" is first
// passed to the chronometer window.
void RapporteErreur(const TRapportErreur& rapport, bool miniChronometre,
                    const std::function<void()>& chronometreAucuneVoie);
// Runs a user action of a window; an error it raises is shown as above.
void ExecuteRapporte(const std::function<void()>& action);

// What the idle work needs of the main window.
class IHoteInactif {
public:
    virtual ~IHoteInactif() = default;
    virtual bool AcquisitionEnCours() = 0;
    virtual bool FermetureEnCours() = 0;
    virtual bool HubCree() = 0;
    // Document message 0 "EXECUTE": the deferred messages are replayed.
    virtual void RejoueMessagesDifferes() = 0;
    virtual bool AvecCarte() = 0;
    virtual bool ApplicationActive() = 0;
    virtual void AfficheTexteRepos() = 0;
    virtual void VerifieCarte() = 0;
    virtual bool CartePresente() = 0;
    virtual bool DetectionPermise() = 0;
    virtual void ChercheCapteur() = 0;
    // Stepper-motor module edition: reads the board's command and two-phase states.
    virtual void LitEtatModuleMoteur() = 0;
    virtual bool ModuleMoteur() = 0;
};

class TTravailInactif : public QObject {
    Q_OBJECT
public:
    // Expiries of the 50 ms timer between two sensor look-ups.
    static constexpr int ExpirationsParRecherche = 30;

    explicit TTravailInactif(IHoteInactif& hote, QObject* parent = nullptr);
    // Runs Inactif each time the event loop has nothing left to do.
    void Branche();
    // One idle pass.
    void Inactif();
    // One expiry of the timer.
    void Expire();

    bool LanceDetection() const { return FLanceDetection; }
    bool TimerActif() const { return FTimer.isActive(); }
    int Compteur() const { return FCompteur; }

private:
    IHoteInactif& FHote;
    QTimer FTimer;
    int FCompteur = 0;
    bool FLanceDetection = false;
    bool FEnCours = false;
};

// Refuses system sleep while it lives, through a sleep inhibitor of systemd-logind where it runs.
class TRefusVeille {
public:
    TRefusVeille();
    ~TRefusVeille();
    TRefusVeille(const TRefusVeille&) = delete;
    TRefusVeille& operator=(const TRefusVeille&) = delete;
    bool Actif() const { return FDescripteur >= 0; }

private:
    int FDescripteur = -1;
};
