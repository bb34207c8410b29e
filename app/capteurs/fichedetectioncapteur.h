// The sensor detection: the text of notification 8 (a flag word and a hardware identifier per input)
// turned into the program's reaction (conductimeter modes, the acquisition panel's inputs, the mode
// choices of multi-mode smart sensors, one "&Edition" entry per calibratable sensor, the automatic
// calibration of new sensors), and the window "Nouveau(x) capteur(s)..." listing the connected
// sensors. The window is made hidden on the first detection and kept until the main window closes.
#pragma once

#include "app/capteurs/gestionetalonnage.h"
#include "app/main/fichebaseskin.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;

class TFicheDetectionCapteur : public TFicheBaseSkin {
    Q_OBJECT
public:
    // Notification 8: nothing while the main window closes; else the analysis of the text, then the
    // acquisition panel's timing trio recomputed.
    static void Execute(const std::string& aListeIDFCapteur);

    TFicheDetectionCapteur();
    ~TFicheDetectionCapteur() override;

    void AnalyserDetection(const std::string& aTexte);
    // A calibration entry of "&Edition" clicked.
    void EtalonnageClick(QAction* aItem);
    // The calibration entries appended to "&Edition", in order.
    std::vector<QAction*> EntreesEtalonnage() const;

    // The identifier part of the last text received.
    std::string FListeCompleteCapteur;
    int32_t NbCapteursAvecBoiteSpe = 0;

    QGroupBox* bsSkinExPanelCapteurTavomirel = nullptr;
    QListWidget* ListBoxCapteurTavomirel = nullptr;
    QPushButton* bsSkinButton1 = nullptr;

private:
    static QMenu* MenuEdition();
    void RetireEntrees();

    std::vector<QPointer<QAction>> FEntrees;
    std::array<bool, 8> FEtalonnageAuto{};
    TTableauEtalonnage FEtalonnages;
};

// The single window: made hidden on first use; with aLiberer freed (nullptr returned).
TFicheDetectionCapteur* FicheDetectionCapteur(bool aLiberer);
// The window, when it was made.
TFicheDetectionCapteur* FicheDetectionCapteurExistante();

// A newly plugged sensor of that hardware identifier gets its calibration window at once.
bool BoiteEtalonnageAutomatique(int32_t aIDFMateriel);
// The suffix naming an input in menu captions (" sur capteur 2" on the Q7 box...).
std::string TexteEntreeMenu(int32_t aEntree);
// The calibration entry of the pH sensor on the input's pair, when the last detection made one, takes
// that caption followed by the input's suffix.
void RenommeEntreeEtalonnagePH(int32_t aEntree, const std::string& aIntitule);
