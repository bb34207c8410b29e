// The nerve stimulation frame of the physiology edition: the duration of the recording and one or two
// pulses of output 0. While the nerve-study mode is on, each change sets up the acquisition panel
// and has the main window prepare the card and the stimulation curve.
#pragma once

#include "app/acquisition/parametreetudenerf.h"

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFrameAcquisition;

class TFrameStimulationNerf : public QWidget {
    Q_OBJECT
public:
    explicit TFrameStimulationNerf(QWidget* parent = nullptr);
    ~TFrameStimulationNerf() override;

    // The acquisition panel it sets up (may be null).
    TFrameAcquisition* FrameAcquisition = nullptr;

    void Init();
    void IHTMToParametre();
    void ParametreToIHTM();
    std::string GetDataText();
    // A text that cannot be read raises its message and changes nothing.
    void SetDataText(const std::string& aTexte);
    TParametreEtudeNerf& Parametre() { return *fParametreEtudeNerf; }

    // Duration applied (also called by the main window when the mode is switched).
    void bsSkinSpinEditDureeTotalChange();
    // A pulse field changed or the second pulse switched.
    void bsSkinSpinEditDelaiStimu1Change();
    // "Mémoriser": the next recordings get a new stimulation curve.
    void bsSkinButton1Click();
    // Leaving the duration field: the typed value made a multiple of 10 within 10 to 100.
    void SortieDureeTotal();
    bool EditionEnCours = false;

    QGroupBox* bsSkinGroupBox1 = nullptr;
    QGroupBox* bsSkinGroupBoxAcquisition = nullptr;
    QSpinBox* bsSkinSpinEditDureeTotal = nullptr;
    QCheckBox* bsSkinCheckRadioBoxAjouterLesCourbes = nullptr;
    QLineEdit* EditFocus = nullptr;
    QGroupBox* bsSkinGroupBoxStimu1 = nullptr;
    QDoubleSpinBox* bsSkinSpinEditDelaiStimu1 = nullptr;
    QDoubleSpinBox* bsSkinSpinEditDureeStimu1 = nullptr;
    QDoubleSpinBox* bsSkinSpinEditAmplitudeStimu1 = nullptr;
    QPushButton* bsSkinButton1 = nullptr;
    QGroupBox* bsSkinGroupBoxStimu2 = nullptr;
    QDoubleSpinBox* bsSkinSpinEditIntervalleStimu2 = nullptr;
    QDoubleSpinBox* bsSkinSpinEditDureeStimu2 = nullptr;
    QDoubleSpinBox* bsSkinSpinEditAmplitudeStimu2 = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    std::unique_ptr<TParametreEtudeNerf> fParametreEtudeNerf;
    bool fChargement = false;
};
