// The stepper-motor module frame, in place of the acquisition panel of its edition: how the motor is
// driven, how many steps or how long to record, which of the board's signals are recorded; it follows
// the board's switches and gives the run its points, period and motor states.
#pragma once

#include "app/acquisition/parametrekordavi.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TFrameKORDAVI : public QWidget {
    Q_OBJECT
public:
    explicit TFrameKORDAVI(QWidget* parent = nullptr);
    ~TFrameKORDAVI() override;

    TParametreKORDAVI& Parametre() { return *fParametre; }
    void IHTMToParametre();
    // Settings to controls; with aPage the command page follows the settings (a document, the
    // defaults), else the page shown stays.
    void ParametreToIHTM(bool aPage = true);
    // The board's switches: computer command, two-phase mode.
    void SetModePC(bool v);
    void SetModeBiphase(bool v);
    // The commands sent to the board are possible (a board that answers).
    void SetCarteMoteur(bool v);
    void ActiveSignauxDeRotationMoteur() { ActiveSignaux(0); }
    void ActiveSignauxDeBascule() { ActiveSignaux(1); }
    void ActiveSignauxDeTransistor() { ActiveSignaux(2); }
    void ActiveSignaux(int jeu);

    // Points and sampling period (µs) of the run.
    int32_t Nb() const;
    // Before a run driven by the computer: a typed sequence without a single state would record
    // nothing, the run is refused with a warning.
    void VerifieSequence() const;
    double Te() const;
    // The motor states of the running acquisition.
    void InitEtatSuivant() { IndexEtatSuivant = 1; }
    int32_t fournirEtatSuivant();
    std::string Sequence;
    int32_t IndexEtatSuivant = 1;
    bool chargement = false;

    // "Etude de la bascule" of the main menu (follows the two-phase mode).
    QAction* EtudedelaBascule1 = nullptr;

    QGroupBox* GroupeCommande = nullptr;
    QTabWidget* bsSkinPageControlCommandeMoteur = nullptr;
    QRadioButton* ModesFonctionnement[3] = {};
    QRadioButton* SensRotation[2] = {};
    QPlainTextEdit* bsSkinMemoSequence = nullptr;
    QLabel* LabelNombrePas = nullptr;
    QSpinBox* bsSkinSpinEditNombrePas = nullptr;
    QLabel* LabelNombrePasMinute = nullptr;
    QSpinBox* bsSkinSpinEditNombrePasMinute = nullptr;
    QLabel* LabelTempsAcquisition = nullptr;
    QComboBox* bsSkinComboBoxTempsAcquisition = nullptr;
    QPlainTextEdit* bsSkinMemo1 = nullptr;
    QCheckBox* CheckBoxUBobine[4] = {};
    QCheckBox* CheckBoxUCommande[4] = {};
    QCheckBox* CheckBoxUD1 = nullptr;
    QCheckBox* CheckBoxUD2 = nullptr;
    QCheckBox* CheckBoxUCLR = nullptr;
    QCheckBox* CheckBoxUHorloge = nullptr;
    QCheckBox* CheckBoxUInverseur = nullptr;
    QCheckBox* CheckBoxUVitesse = nullptr;
    QCheckBox* CheckBoxVCE = nullptr;
    QCheckBox* CaseAjout = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void ChangementPage();
    // A signal box or "Ajouter les courbes" clicked: the library told which channels are recorded.
    void SignalChange();
    void EnvoieParametres();

    std::unique_ptr<TParametreKORDAVI> fParametre;
};
