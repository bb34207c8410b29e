// The study board's DAC panel: the eight bits of the value on LEDs, its decimal and hexadecimal
// edits and its track bar, all kept in step with the board.
#pragma once

#include "app/rx4/platineadda.h"

#include <QFrame>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class TVrLed;

class TFrameCNA : public QFrame, public IVueCNA {
    Q_OBJECT
public:
    // The board it drives (the program's one when none is given).
    explicit TFrameCNA(QWidget* parent = nullptr, TPlatineADDA* platine = nullptr);
    ~TFrameCNA() override;

    void MAJValeurCNA() override;
    void MAJPresent() override { MajActivation(); }
    void MAJMode4Bit() override;
    void MAJModeEtAlgorithme() override { MajActivation(); }
    void TitrePanneau(const std::string& titre) override;
    void ActionFiche(QObject* Sender);
    // The hex edit's filter: Backspace, Enter, "0" to "9" and "A" to "F"; false drops the key.
    static bool ToucheHexAdmise(const QString& texte);
    TVrLed* LedDuBit(int i) const;
    int BitDeLed(QObject* controle) const;

    QFrame* PanalFond = nullptr;
    QGroupBox* PanelCNA = nullptr;
    std::array<TVrLed*, 8> VrLed{};
    QLabel* bsSkinStdLabel1 = nullptr;
    QLabel* bsSkinStdLabel1Hex = nullptr;
    QSpinBox* bsSkinNumericValeurCNA = nullptr;
    QSlider* bsSkinTrackBarValeurCNA = nullptr;
    QLineEdit* bsSkinNumericValeurHex = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MajActivation();
    TPlatineADDA* Platine() const;
    TPlatineADDA* fPlatine;
    bool fMAJ = false;
};
