// Free rotation of the stepper motor (motor module edition): start and stop, a slider for the step
// skip value and the resulting speed in revolutions per minute on a seven-segment display.
#pragma once

#include "app/main/fichebaseskin.h"

#include <QString>

class QLineEdit;
class QPushButton;
class QSlider;
class TAfficheurDigital;

class TFicheRotationLibre : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheRotationLibre(QWidget* parent = nullptr);
    // The value passed to the board: the slider's maximum - its value + 21 (267 down to 21).
    int Skip() const;
    void bsSkinButtonStartClick();
    void bsSkinButtonStopClick();
    void bsSkinTrackBarSkipChange();
    void bsSkinButtonPlusClick(QObject* Sender);

    TAfficheurDigital* AfficheurDigitalAutoSize1 = nullptr;
    QSlider* bsSkinTrackBarSkip = nullptr;
    QPushButton* bsSkinButtonStart = nullptr;
    QPushButton* bsSkinButtonStop = nullptr;
    QPushButton* bsSkinButtonMoins = nullptr;
    QPushButton* bsSkinButtonPlus = nullptr;
    QLineEdit* bsSkinEdit1 = nullptr;
    QString Mem_StatusBarCaption;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
