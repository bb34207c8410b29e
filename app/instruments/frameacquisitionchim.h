// The chemistry edition's acquisition panel: up to two measuring devices (category "Appareils de
// chimie") with their settings, a controlled device (the burette, "Appareils de contrôle chimie"), and
// a kinetics or a titration run by the edition's acquisition manager, which the panel gives the
// settings and the devices. Without a burette the titration is run by hand ("Titrage Manuel").
#pragma once

#include "app/instruments/fichechoixappareil.h"
#include "shared/managersedition.h"

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TbsSkinTempsEdit;
class TEditNombreInstrument;
class TGestionPiloteAppareilSerie;

// The settings of one measuring device: its name, and one generated group per setting group of the
// driver, named "G<group>": an on/off box or a single choice.
class TFrameConfigAppareil : public QWidget {
public:
    explicit TFrameConfigAppareil(QWidget* parent = nullptr);

    // Rebuilds the groups from the device (none without it), then runs OnModifie once.
    void InfoDataToIHM(IAppareilChimie* appareil);
    // Sends each group's value to the device; a value it refuses does not stop the others.
    void IHMToParametre(IAppareilChimie* appareil);
    // Sum of the groups' heights plus 5 each.
    int HauteurGroupes() const;

    QLineEdit* bsSkinEdit1 = nullptr;
    QToolButton* BoutonAppareil = nullptr;
    QWidget* bsSkinPanelData = nullptr;
    // A group clicked (and once after a rebuild).
    std::function<void()> OnModifie;
};

// "Choix d'un appareil" for a role: a driver of the role's manager and a port of the port table.
class TFicheChoixAppareilChimie : public TFicheChoixAppareil {
    Q_OBJECT
public:
    TFicheChoixAppareilChimie(TGestionPiloteAppareilSerie& manager, int numeroAppareil, bool commande,
                              QWidget* parent = nullptr);
    // True when the user confirmed with "OK" (the driver found then current); any other way out
    // leaves the role without driver.
    static bool Selection(TGestionPiloteAppareilSerie& manager, int numeroAppareil, bool commande);

    bool fCommande = false;
    int fNumeroAppareil = 0;
};

class TFrameAcquisitionChim : public QWidget {
public:
    // The main window's device managers (device 0, device 1, controlled device); any may be null.
    TFrameAcquisitionChim(TGestionPiloteAppareilSerie* appareil0, TGestionPiloteAppareilSerie* appareil1,
                          TGestionPiloteAppareilSerie* commande, QWidget* parent = nullptr);

    void Clear();
    // One kinetics or titration, as the page shown says; raises the reason it cannot start.
    void Acquisition();

    // The devices of the roles, null without driver.
    IAppareilChimie* AppareilChimie(int numero) const;
    IAppareilChimieCommande* AppareilChimieCommande() const;

    // Titration fields following the burette and the box.
    void GestionParametreAcquisition();
    // The devices' settings sent, the tabs sized.
    void ihmToParametre();
    // The device choice of a role (0, 1; 2 for the burette), as its button runs it.
    void ChoixAppareil(int role);

    ComPtr<IManagerAcquisitionPiroxChim> ManagerAcquisitionPiroxChim;
    bool Chargement = true;

    // The main window's work plan (each may be empty): visible graphs, closing the empty graphs (true
    // when one closed), automatic tiling; and a document message (type, text).
    std::function<int()> NombreGraphesVisibles;
    std::function<bool()> FermerFenetreVide;
    std::function<void()> MosaiqueAuto;
    std::function<void(int32_t, const std::string&)> AvertirDocument;

    QTabWidget* OngletsAppareils = nullptr;
    TFrameConfigAppareil* FrameConfigAppareil1 = nullptr;
    TFrameConfigAppareil* FrameConfigAppareil2 = nullptr;
    QCheckBox* CaseAjout = nullptr;
    QTabWidget* PagesAcquisition = nullptr;
    QWidget* TS_Cinetique = nullptr;
    QWidget* TS_Titration = nullptr;
    TbsSkinTempsEdit* EditDureeTotal = nullptr;
    TbsSkinTempsEdit* EditDureeIntervalle = nullptr;
    QLineEdit* bsSkinEditBurette = nullptr;
    QToolButton* BoutonBurette = nullptr;
    TEditNombreInstrument* bsSkinEditVolumeTotal = nullptr;
    TEditNombreInstrument* bsSkinEditDebit = nullptr;
    QComboBox* bsSkinComboBoxPause = nullptr;
    QLabel* LabelVolumeAuto = nullptr;
    QLabel* LabelDebitAuto = nullptr;
    QLabel* LabelPauseAuto = nullptr;
    QCheckBox* bsSkinCheckRadioBoxDebitAuto = nullptr;

private:
    void ParametresModifies();
    void PageChangee();
    void Mosaique(bool fermetureSeule, int grapheAvant);
    bool CinetiqueAffichee() const;
    TGestionPiloteAppareilSerie* Manager(int role) const;

    TGestionPiloteAppareilSerie* FAppareil0;
    TGestionPiloteAppareilSerie* FAppareil1;
    TGestionPiloteAppareilSerie* FCommande;
};
