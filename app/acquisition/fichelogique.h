// Direct access to the card's digital resources outside any acquisition:
// - "Entrée/Sortie Logique": logic port B as two blocks of four lines (one direction per block) and,
//   in expert mode on a card with three logic ports, port C as eight lines (one direction per line);
//   port B's inputs are read again every 100 ms while the window is shown;
// - "Chronomètre / Compteur": the card's first timer as a chronometer between two edges or as an
//   edge counter over a counting time, the result optionally shown as a frequency.
// Without a card, or with a card that has no logic port, the logic window disables its controls and
// never calls the card.
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/carte.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class TbsSkinTempsEdit;

class TFicheLogique : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheLogique(QWidget* parent = nullptr);

    void Clear() override;
    void Timer1Timer();
    void CaseSensPortBClick();
    void CaseSensPortCClick();
    void CasePortBClick();
    void CasePortCClick();
    void ValiderSensPortB();
    void ValiderDataPortBWrite();
    void ValiderDataPortBRead();
    void ValiderSensPortC();
    void ValiderDataPortCWrite();
    void ValiderDataPortCRead();
    // Port C shown and the controls enabled as the card allows (done at each show).
    void Configure();

    // The card in use (tests put their own).
    std::function<ComPtr<ICarte>()> FournisseurCarte;
    // Port C also needs the expert mode.
    std::function<bool()> ModeAvance;

    std::array<QCheckBox*, 8> CasePortBBit{};
    QRadioButton* CaseSensPortBBit03 = nullptr;
    QRadioButton* CasePortBBit03Entree = nullptr;
    QRadioButton* CaseSensPortBBit47 = nullptr;
    QRadioButton* CasePortBBit47Entree = nullptr;
    QGroupBox* GroupBoxPortB = nullptr;
    QGroupBox* GroupBoxPortC = nullptr;
    std::array<QCheckBox*, 8> CasePortCBit{};
    std::array<QCheckBox*, 8> CaseSensPortCBit{};
    QTimer* Timer1 = nullptr;
    bool StopEvent = false;
    bool StopEvent2 = false;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The card when it answers and has logic ports; null otherwise.
    ComPtr<ICarte> CarteLogique() const;
    ComPtr<ILogiques> Bloc(int32_t index) const;
    bool PortCUtilisable() const;
    void EtatBoutonsPortB();
};

// Anti-bounce choice n of the timer window: its delay in seconds (0 for the empty last item).
double DelaiAntiRebond(int index);
// The result shown by the timer window: the raw result (seconds or count), as a frequency when asked.
// premierMontant / premierDescendant: the first item of each edge group is selected.
double ResultatTimer(double brut, bool compteur, bool enFrequence, bool premierMontant, bool premierDescendant,
                     double tempsComptage);

class TFicheTimer : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheTimer(QWidget* parent = nullptr);

    void bsSkinPageControlModeChange();
    void BoutonStartClick();
    void BoutonStopClick();
    void TimerAttenteFinTimer();

    std::function<ComPtr<ICarte>()> FournisseurCarte;

    QTabWidget* bsSkinPageControlMode = nullptr;
    TbsSkinTempsEdit* EditDureeComptage = nullptr;
    QGroupBox* RadioGroupRising = nullptr;
    QGroupBox* RadioGroupFalling = nullptr;
    std::array<QRadioButton*, 2> ItemsRising{};
    std::array<QRadioButton*, 2> ItemsFalling{};
    QPushButton* BoutonStart = nullptr;
    QPushButton* BoutonStop = nullptr;
    QLabel* bsSkinStdLabelResultat = nullptr;
    QCheckBox* bsSkinCheckRadioBoxFreq = nullptr;
    QComboBox* bsSkinComboBoxHysteresis = nullptr;
    QTimer* TimerAttenteFin = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ComPtr<ITimers> Timer0() const;
};
