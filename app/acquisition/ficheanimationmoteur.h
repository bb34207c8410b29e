// The motor's animation (motor module edition): one of sixteen pictures of the motor, state k showing
// the coils its four bits energise, drawn over the whole window; during an acquisition it follows the
// command sequence of the module's frame.
#pragma once

#include "app/main/fichebaseskin.h"

#include <QImage>

class TFicheAnimationMoteur : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheAnimationMoteur(QWidget* parent = nullptr);
    // Draws state i; outside 0..15 the last state drawn.
    void Etat(int i);
    // The last state drawn (shared by every animation window; 0 at start).
    static int DernierEtat();
    // What the window shows now.
    const QImage& Image() const { return fImage; }
    QWidget* ImageFlicker1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QImage fImage;
};

// Registers the motor module's windows (free rotation 28, animation 29) and the NAND study's menu
// action (the program's library is static: done where the program starts).
void EnregistreFichesModuleMoteur();
