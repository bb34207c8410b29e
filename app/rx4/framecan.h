// The study board's ADC panel: the conversion's mode, algorithm and speed, its start button, the
// comparator's LED and the settings of output SA1.
#pragma once

#include "app/rx4/platineadda.h"

#include <QFrame>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TVrLed;

// The board sees this frame through IVueCAN, while Qt's parent owns it; the destructor therefore
// has to withdraw it from the board.
class TFrameCAN : public QFrame, public IVueCAN {
    Q_OBJECT
public:
    explicit TFrameCAN(QWidget* parent = nullptr, TPlatineADDA* platine = nullptr);
    ~TFrameCAN() override;

    void MAJPresent() override;
    void MAJModeEtAlgorithme() override;
    void MAJComparateur() override;
    void MAJVitesse() override;
    void MAJMachineEtat() override;
    void MAJSortie() override;
    // Sender is one of the widgets below; for radio items it is the surrounding group box, not the
    // button clicked. An unknown sender has no effect.
    void ActionFiche(QObject* Sender);

    QFrame* bsSkinPanel1 = nullptr;
    QGroupBox* bsSkinGroupBoxMiseEnOeuvre = nullptr;
    TVrLed* VrLedComparateur = nullptr;
    QGroupBox* bsSkinRadioGroupMode = nullptr;
    // Its checked id is the mode's numeric value, or -1 before an item is checked.
    QButtonGroup* GroupeMode = nullptr;
    QSlider* bsSkinTrackBarVitesse = nullptr;
    QGroupBox* bsSkinRadioGroupAlgorithme = nullptr;
    QButtonGroup* GroupeAlgorithme = nullptr;
    QLabel* bsSkinLabel1 = nullptr;
    QPushButton* bsSkinButtonStart = nullptr;
    QPushButton* bsSkinButtonRAZ = nullptr;
    QCheckBox* bsSkinCheckRadioBoxModePermanent = nullptr;
    QCheckBox* bsSkinCheckRadioBox1 = nullptr;
    QLabel* bsSkinLabelMoins = nullptr;
    QLabel* bsSkinLabelPlus = nullptr;
    QLabel* bsSkinLabelVitesseProcessus = nullptr;
    QGroupBox* bsSkinGroupBoxSA1 = nullptr;
    QSlider* bsSkinTrackBarValeurSA1 = nullptr;
    QGroupBox* bsSkinRadioGroupTypeSortie = nullptr;
    QButtonGroup* GroupeTypeSortie = nullptr;
    QLabel* bsSkinLabelValeurSortie = nullptr;
    QLabel* bsSkinLabelMoinsSA1 = nullptr;
    QLabel* bsSkinLabelPlusSA1 = nullptr;
    QCheckBox* bsSkinCheckRadioBoxSortieRapide = nullptr;

private:
    TPlatineADDA* Platine() const;
    // Not owned; null means that Platine() falls back on PlatineADDA().
    TPlatineADDA* fPlatine;
    // True while a MAJ method sets widgets. It is a flag, not a counter, so a method that clears
    // it must not be called inside another's update.
    bool fMAJ = false;
};
