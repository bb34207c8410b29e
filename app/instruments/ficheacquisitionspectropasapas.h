// "En fct de la concentration": a calibration series, one sample at a time. The user types the
// sample's concentration and the spectrometry edition's acquisition manager measures it.
#pragma once

#include "shared/managersedition.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class TEditNombreInstrument;
class TFrameAcquisitionSpec;

class TFicheAcquisitionSpectroPasAPas : public QDialog {
    Q_OBJECT
public:
    TFicheAcquisitionSpectroPasAPas(TFrameAcquisitionSpec& frame, IManagerAcquisitionPiroSpec* manager,
                                    bool ajouteCourbe, QWidget* parent = nullptr);

    // Prepares the series, shows the window modally and frees it.
    static void LanceAcquisitionPasApas(TFrameAcquisitionSpec& frame, IManagerAcquisitionPiroSpec* manager,
                                        bool ajouteCourbe, int32_t longueurOnde, bool calibrer);

    // "Acquérir" (also Enter in the edit).
    void Acquerir();
    void Recommencer();
    // A sample position chosen.
    void PositionChoisie();
    // Closing asks first; only "Oui" closes.
    void done(int resultat) override;
    // The prompt shown before a sample is measured.
    QString Invite() const;

    QLabel* bsSkinLabelVolume = nullptr;
    TEditNombreInstrument* bsSkinEditVolume = nullptr;
    QPushButton* BoutonAcquerir = nullptr;
    QPushButton* BoutonRecommencer = nullptr;
    QPushButton* BoutonTerminer = nullptr;
    QGroupBox* GroupeEchantillon = nullptr;
    QButtonGroup* BoutonsEchantillon = nullptr;
    bool fAjouteCourbe = false;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Debut();
    void EtatBouton();
    void EtatRecommencer();
    QString Unite() const;

    TFrameAcquisitionSpec& FFrame;
    ComPtr<IManagerAcquisitionPiroSpec> FManager;
    bool FMontree = false;
};
