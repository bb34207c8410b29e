// The NAND gate study of the stepper-motor board: ten times a second the states of the switches S1
// and S2 and of the gate's output S, read from the board through the card driver.
#pragma once

#include "app/main/fichebaseskin.h"

class QLabel;
class QTimer;
class TVrLed;

class TFicheEtudeNAND : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheEtudeNAND(QWidget* parent = nullptr);
    // The menu item: the window shown modally, freed when closed.
    static void EtudeNAND();
    void Timer1Timer();

    QWidget* Image1 = nullptr;
    QLabel* bsSkinStdLabel3 = nullptr;
    TVrLed* VrUserLedS = nullptr;
    TVrLed* VrUserLedS1 = nullptr;
    TVrLed* VrUserLedS2 = nullptr;
    QLabel* bsSkinStdLabel1 = nullptr;
    QLabel* bsSkinStdLabel4 = nullptr;
    QLabel* bsSkinStdLabel2 = nullptr;
    QTimer* Timer1 = nullptr;
    // A tick found no card, an absent card or another kind: the polling stopped for good.
    bool Arrete() const { return fArret; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool fArret = false;
};
