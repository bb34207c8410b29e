// The instance-messages component served by the Qt event loop, and the program's side of what it
// receives, on the main window.
#pragma once

#include "core/program/instances/broadcast.h"
#include "core/program/instances/receptioninstance.h"

#include <QObject>

#include <functional>
#include <string>

class QMainWindow;
class QSocketNotifier;
class QTimer;

class TBroadCastQt : public QObject {
    Q_OBJECT
public:
    // The component stays owned by its creator, is loaded already and must outlive this object.
    explicit TBroadCastQt(TBroadCast& composant, QObject* parent = nullptr);

private:
    void Traite();

    TBroadCast& composant_;
    QSocketNotifier* notificateur_;
    // Turns again soon while connections have not sent their whole frame.
    QTimer* relance_;
};

inline constexpr const char* ProprieteVideoRecue = "VideoRecue";
inline constexpr const char* ProprieteDernierMessage = "DernierMessage";
inline constexpr const char* ProprieteListeClients = "ListeClientsPirox";

// Reception on the main window. The windows and services that other parts of the program own are
// reached through the hooks; an empty hook leaves the window's own default (documents and videos
// recorded as window properties and shown in the status bar).
class TCibleReceptionQt : public ICibleReception {
public:
    explicit TCibleReceptionQt(QMainWindow* fenetre);

    std::function<void(const std::string&)> OuvrirDocument, OuvrirVideo, MAJExport;
    std::function<std::string()> FichierVideo;
    std::function<void()> FermerVideo, QuitterAcquisition;
    std::function<int32_t()> GenreCarte;
    std::function<void(int32_t)> ChangerCarte;
    std::function<void(const TCourbes_Pirox&)> CreerCourbes;

    bool FenetrePrincipaleExiste() override;
    void AmeneAuPremierPlan() override;
    void AfficheMessage(const std::string& texte) override;
    std::string FichierVideoCourant() override;
    void FermeVideo() override;
    void OuvreVideo(const std::string& fichier) override;
    void OuvreDocument(const std::string& fichier) override;
    int32_t GenreCarteCourant() override;
    void ChangeCarte(int32_t genre) override;
    void QuitteModeAcquisition() override;
    void AfficheTexteStatut() override;
    void CreeCourbes(const TCourbes_Pirox& courbes) override;
    void MAJClientExportPirox(const std::string& listeClient) override;

private:
    QMainWindow* fenetre_;
};

class TFicheMainBase;
// The program's own answers to what other instances send: received curves into the document, the
// card lent and given back, the acquisition left.
void RelieCibleReception(TCibleReceptionQt& cible, TFicheMainBase& fiche);
