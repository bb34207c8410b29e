// Calibration of the NUK07 strain gauge: the mass read from the measuring range while the user sets
// the transmitter's zero and slope, then a linear calibration of the sensor and the curves' ranges.
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

class QCheckBox;
class QLineEdit;

class TFicheEtalonnageNUK07 : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    // Kept between openings: the measuring range typed and the 5 N sensor choice.
    static inline QString EtendueMemorisee = QStringLiteral("2");
    static inline bool ZAVI5NMemorise = false;

    TFicheEtalonnageNUK07(QWidget* aOwner, int32_t aNumVoie);

    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;
    void bsSkinButton1Click();
    void CaseClick();
    void EditValeurEMChange();
    // The measuring range in daN (NaN when the edit holds no positive whole number).
    double EM() const;

    QLabel* bsSkinLabel2 = nullptr;
    QLineEdit* EditValeurEM = nullptr;
    QCheckBox* CaseZAVI5N = nullptr;
    QCheckBox* CaseAutre = nullptr;

private:
    bool fCapteurParti = false;
};
