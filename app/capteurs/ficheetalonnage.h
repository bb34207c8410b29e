// The generic two-point calibration window: two readings of an input and the two values the user
// types give the amplification and offset of a linear sensor.
#pragma once

#include "app/main/fichebaseskin.h"

#include <QStringList>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFicheEtalonnage : public TFicheBaseSkin {
    Q_OBJECT
public:
    // The reading of an input (the card's Get_ValeurReel by default; tests put their own).
    static inline std::function<double(int32_t entree)> Lecture;
    // The range captions of the card kinds.
    static QStringList ItemsCalibre(bool pci, bool rx4);
    // The text of a reading: to the nearest 0.001, then 2 significant digits.
    static std::string TexteLecture(double valeur);

    explicit TFicheEtalonnage(QWidget* parent = nullptr);
    ~TFicheEtalonnage() override;

    void RemplirListeEntrees();
    double CoefAmpli() const;
    double CoefDecalage() const;
    bool DeuxValeursValides() const;

    void FormShow();
    void FormClose();
    void Timer1Timer();
    void ListeCalibreChange();
    void BoutonAcquerir1Click(QPushButton* bouton);
    void BoutonValiderClick();

    // The sensor's scale the two typed values must lie in; NaN when not known.
    double EchelleMin = NAN, EchelleMax = NAN;
    double ValeurAcquise1 = 0, ValeurAcquise2 = 0;
    bool ValeurAcquise1OK = false, ValeurAcquise2OK = false;
    int32_t CalibreMemorise = 0;

    QComboBox* ListeEntree = nullptr;
    QLabel* LabelCalibre = nullptr;
    QComboBox* ListeCalibre = nullptr;
    QLabel* LabelValeur1 = nullptr;
    QLabel* LabelValeur2 = nullptr;
    QLineEdit* SpinEditVal1 = nullptr;
    QLineEdit* SpinEditVal2 = nullptr;
    QPushButton* BoutonAcquerir1 = nullptr;
    QPushButton* BoutonAcquerir2 = nullptr;
    QLabel* LabelAmpli = nullptr;
    QLabel* LabelDecalage = nullptr;
    QPushButton* BoutonValider = nullptr;
    QPushButton* BoutonAnnuler = nullptr;
    QTimer Timer1;

    // Closing (any way): the close steps once.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void AfficherValeur(QPushButton* bouton, bool memorise);
    int32_t EntreeChoisie() const;
    bool FMontree = false;
    bool FFermee = false;
};

// Raises a warning naming the amplification's range when a linear calibration's amplification is
// out of it (its result or inverse would not be finite or not drawable) or its offset is not finite.
void ControleAmplification(double aAmpli, double aDecalage);

