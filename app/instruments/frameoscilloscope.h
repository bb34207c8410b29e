// The oscilloscope edition's acquisition panel: the oscilloscope type (a driver of category
// "Oscilloscope") and its serial port, chosen or found by trying, and the transfer of the scope's
// data into document curves, which the driver creates itself.
#pragma once

#include <QComboBox>
#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TGestionPiloteScope;

// A port list that refreshes the port table each time it opens.
class TComboPortsCOM : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Refills the list from the table, keeping the chosen entry when it is still there.
    void Remplir();
    void showPopup() override;
};

class TFrameOscilloscope : public QWidget {
public:
    // manager: the main window's oscilloscope manager (may be null: nothing to drive).
    explicit TFrameOscilloscope(TGestionPiloteScope* manager, QWidget* parent = nullptr);

    void Clear();
    // One transfer; a second call while one runs returns at once.
    void Acquisition();
    // Makes sure an instrument answers (searching when nothing is chosen).
    void Test();
    // The type list from the manager's names.
    void RemplirFamilles();

    // Status panel and menus of the main window.
    std::function<void(const std::string&)> AfficheStatut;
    std::function<void(bool)> ActiverMenus;
    // Runs a user action and shows what it raises (the main window's handler).
    std::function<void(const std::function<void()>&)> Executeur;

    QComboBox* bsSkinComboBoxFamille = nullptr;
    QPushButton* BoutonAutoDetect = nullptr;
    QLabel* LabelPort = nullptr;
    TComboPortsCOM* bsSkinComboBoxPort = nullptr;
    QCheckBox* CaseAjouterCourbes = nullptr;
    QGroupBox* ChoixDonnees = nullptr;
    QRadioButton* ChoixEcran = nullptr;
    QRadioButton* ChoixMemoire = nullptr;
    QCheckBox* CaseAcquerirAvantTransfert = nullptr;
    QCheckBox* CaseNouvelleFenetre = nullptr;

    // True while a transfer runs (program-wide).
    static bool TransfertEnCours();
    // True while a search over drivers and ports runs (program-wide).
    static bool RechercheEnCours();

private:
    void FamilleChoisie();
    // The controls following the current driver.
    void MAJPilote();
    void Executer(const std::function<void()>& action);
    void PortChoisi();
    // The search handler: exceptions end it silently.
    void AutoDetect();
    void AfficheEtat();
    bool PortVisible() const;

    TGestionPiloteScope* FManager;
};
