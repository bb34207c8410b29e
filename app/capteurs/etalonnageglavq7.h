// Drop counter: the volume of one drop, typed or measured by counting the drops of a known volume,
// kept in the options and given to the sensor on "Fermer" (the Q7 sensor's script, or a linear
// formula on the RX4 box and the PCI card).
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"
#include "shared/carte.h"

#include <QTimer>

#include <functional>

class QCheckBox;
class QFrame;
class QLineEdit;

class TFicheEtalonnageGLAV_Q7 : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    static constexpr const char* NomClasse = "TFicheEtalonnageGLAV_Q7";
    // Raw reading of an input while counting (tests replace it; empty: IEntrees.Get_ValeurEntier).
    static inline std::function<int32_t(int32_t aEntree)> LectureBrute;
    // The input's smart sensor (tests replace it; empty: the card's).
    static inline std::function<ComPtr<ICapteur_Q7>(int32_t aEntree)> CapteurQ7;
    // The calibration script of a sensor: "GLAV-Q7 (<identifier>).ec7" in the Q7 calibration folder.
    static std::string FichierEtalonnage(int32_t aIdCapteur);

    TFicheEtalonnageGLAV_Q7(QWidget* aOwner, int32_t aNumVoie);

    double VolumeGoute = 0;
    bool AcquisitionStart = false;
    // Drops counted by the running (or last) count.
    int32_t NombreGouttes() const { return fNombre; }

    void FormActivate() override;
    void FormClose() override;
    void Timer1Timer() override;
    void NumEditVolumeGoutteChange();
    void BoutonEtalonnerClick();
    void bsSkinBoutonAcquisitionClick();
    void BoutonFermerClick();

    QLineEdit* NumEditVolumeGoutte = nullptr;
    QPushButton* BoutonAide = nullptr;
    QPushButton* BoutonEtalonner = nullptr;
    QPushButton* BoutonFermer = nullptr;
    QCheckBox* CaseMasquerBoite = nullptr;
    QLabel* LabelCaseAffichageAuto = nullptr;
    QFrame* bsSkinPanelEtalonnage = nullptr;
    QLineEdit* NumEditVolumeTotal = nullptr;
    QLabel* LabelNbGoutte = nullptr;
    QPushButton* bsSkinBoutonAcquisition = nullptr;
    // Paces the readings of the count.
    QTimer TimerGouttes;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void AfficherPanneau(bool aVisible);
    int32_t Lecture();
    void LectureGoutte();
    void FinComptage();
    int32_t fNombre = 0;
    int32_t fQuotient = 0;
};

void EnregistreFicheEtalonnageGLAV_Q7();
