// Mode choice of the Q7 box's smart sensors that measure more than one quantity or have more than one
// range: one small modal window showing the radio group of the sensor's family, and the pH or
// dissolved CO2 question of the pH probe. Each choice answers whether the sensor's mode changed (it
// is then enumerated again under a new identifier); a window closes by itself when its sensor is
// unplugged or changed, and no mode is sent then.
#pragma once

#include "app/capteurs/etatetalonnage.h"
#include "app/main/fichebaseskin.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QTimer;

// The families of TFicheChoixCptQ7, one per class operation.
enum TChoixModeQ7 : int {
    CMQ_GRUMAX,
    CMQ_KRZ,
    CMQ_MOLK,
    CMQ_Frov,
    CMQ_VIRELMO,
    CMQ_DUMI,
    CMQ_NOSK05_5,
    CMQ_ECG,
    CMQ_KIVO,
    CMQ_BOLRIN,
    CMQ_Pavri,
    CMQ_ReglageCO2,
    CMQ_Nombre
};

// Set when a choice changed the sensor's mode (per operation and sensor slot 0 to 3): the detection
// that follows the sensor's re-enumeration does not ask again; cleared when read.
inline std::array<std::array<bool, 4>, CMQ_Nombre> ChoixModeFait{};
// Gauge value of the force sensor (N), kept from one choice to the next.
inline double ValeurJauge = 5.0;

// Makes these windows the program's mode questions (the sensor detection's, the calibration
// management's) and lets the pH question rename the detection's calibration entry.
void EnregistreChoixModesCapteurs();

// Sensor slot of an input: 0 to 3 for inputs 4 to 7 on the Q7 box and its variant B, the input
// itself on the Q7BT model; -1 otherwise.
int32_t EmplacementCapteurQ7(int32_t aNumEntree);

class TFicheChoixCptQ7 : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheChoixCptQ7(TChoixModeQ7 aChoix, QWidget* parent = nullptr);

    // Class operations: i is the input; true when the sensor's mode changed or the sensor left.
    static bool ChoixGRUMAX(int32_t i) { return Choix(CMQ_GRUMAX, i); }
    static bool ChoixKRZ(int32_t i) { return Choix(CMQ_KRZ, i); }
    static bool ChoixMOLK(int32_t i) { return Choix(CMQ_MOLK, i); }
    static bool ChoixFrov(int32_t i) { return Choix(CMQ_Frov, i); }
    static bool ChoixDUMI(int32_t i) { return Choix(CMQ_DUMI, i); }
    static bool ChoixNOSK05_5(int32_t i) { return Choix(CMQ_NOSK05_5, i); }
    static bool ChoixECG(int32_t i) { return Choix(CMQ_ECG, i); }
    static bool ChoixPavri(int32_t i) { return Choix(CMQ_Pavri, i); }
    static bool ChoixKIVO(int32_t i);
    // With aChgMode, choosing absorbance (ethanol) puts the sensor in its calibration mode 0 instead.
    static bool ChoixVIRELMO(int32_t i, bool aChgMode) { return ChoixAvecBascule(CMQ_VIRELMO, i, aChgMode); }
    static bool ChoixBolrin(int32_t i, bool aChgMode) { return ChoixAvecBascule(CMQ_BOLRIN, i, aChgMode); }
    // True when the zero adjustment is wanted, or the sensor left.
    static bool ChoixReglageCO2(int32_t i);

    // The mode an item sends, and the item a mode shows (-1: none), for a family.
    static int ModeDeLItem(TChoixModeQ7 aChoix, int aItem);
    static int ItemDuMode(TChoixModeQ7 aChoix, int aMode);

    // The unplug watch's tick (every 250 ms while shown).
    void TimerFermetureAutoTimer();

    TChoixModeQ7 Famille() const { return FChoix; }
    // Item checked in the shown group, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int aItem);

    QGroupBox* fRadioGroup = nullptr;
    int MemModeAcq = -1;
    int fIndexVoie = -1;
    int fIDFMat = 0;
    bool fDeplug = false;

    QPushButton* bsSkinButton1 = nullptr;
    QTimer* TimerFermetureAuto = nullptr;
    std::array<QGroupBox*, CMQ_Nombre> Groupes{};
    QDoubleSpinBox* NumericEditValeurJauge = nullptr;
    // Kept in the form, never shown.
    QGroupBox* RadioGroupMOLK = nullptr;
    QGroupBox* RadioGroupGRUMA = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    static bool Choix(TChoixModeQ7 aChoix, int32_t i);
    static bool ChoixAvecBascule(TChoixModeQ7 aChoix, int32_t i, bool aChgMode);
    // Items 1.2 to 1.4: the window over input i, shown modally; false when the input has no sensor.
    static bool Montre(TFicheChoixCptQ7& f, int32_t i);
    // Items 1.6 and 1.7: the mode of the chosen item sent, read back; whether it changed.
    static bool EnvoieMode(TFicheChoixCptQ7& f, int32_t i, int aMode);

    TChoixModeQ7 FChoix;
    QButtonGroup* FBoutons = nullptr;
};

// "Type de Grandeur :" of the pH probe: pH or dissolved CO2.
class TFicheChoix_pH_CO2 : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheChoix_pH_CO2(QWidget* parent = nullptr);

    // 1 when dissolved CO2 was chosen for the input, 2 for pH.
    static int Execute(int32_t aNumEntree);

    QGroupBox* bsSkinRadioGroup1 = nullptr;
    QPushButton* bsSkinButton3 = nullptr;
    int32_t FNumeroCanal = 0;
    // Renames the main menu's calibration entry of the pH sensor on the input's pair, when the sensor
    // detection made one: the caption given, followed by the input's suffix (" sur capteur 1"...).
    // Set by the sensor detection, which owns these entries.
    static inline std::function<void(int32_t aNumEntree, const std::string& aIntitule)> RenommeEntreeEtalonnagePH;

protected:
    void done(int r) override;

private:
    QButtonGroup* FBoutons = nullptr;
};
