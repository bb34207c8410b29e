// "En fct de la concentration": a calibration series, one sample at a time. The user types the
// sample's concentration and the spectrometry edition's acquisition manager measures it.
#pragma once

#include "app/instruments/fichepasapas.h"
#include "shared/managersedition.h"

class QButtonGroup;
class QGroupBox;
class TFrameAcquisitionSpec;

class TFicheAcquisitionSpectroPasAPas : public TFichePasAPas {
    Q_OBJECT
public:
    TFicheAcquisitionSpectroPasAPas(TFrameAcquisitionSpec& frame, IManagerAcquisitionPiroSpec* manager,
                                    bool ajouteCourbe, QWidget* parent = nullptr);

    // Prepares the series, shows the window modally and frees it.
    static void LanceAcquisitionPasApas(TFrameAcquisitionSpec& frame, IManagerAcquisitionPiroSpec* manager,
                                        bool ajouteCourbe, int32_t longueurOnde, bool calibrer);

    // "Acquérir" (also Enter in the edit).
    void Acquerir() override;
    void Recommencer() override;
    // A sample position chosen.
    void PositionChoisie();
    // The prompt shown before a sample is measured.
    QString Invite() const;

    QGroupBox* GroupeEchantillon = nullptr;
    QButtonGroup* BoutonsEchantillon = nullptr;
    bool fAjouteCourbe = false;

protected:
    void Debut() override;

private:
    void EtatRecommencer();
    QString Unite() const;

    TFrameAcquisitionSpec& FFrame;
    ComPtr<IManagerAcquisitionPiroSpec> FManager;
};
