// "Titrage Manuel": a titration run by hand. The user pours a volume, types it, and the chemistry
// edition's acquisition manager records one point of the measuring devices at the cumulated volume;
// when assisted, the manager proposes the next volume. Volumes in mL on screen, in litres for the
// manager.
#pragma once

#include "app/instruments/fichepasapas.h"
#include "shared/managersedition.h"

class TFicheAcquisitionChimiePasAPas : public TFichePasAPas {
    Q_OBJECT
public:
    TFicheAcquisitionChimiePasAPas(IManagerAcquisitionPiroxChim* manager, IAppareilChimie* appareil0,
                                   IAppareilChimie* appareil1, bool ajouteCourbe, bool assistance,
                                   QWidget* parent = nullptr);

    // Creates the window, shows it modally and frees it.
    static void LanceAcquisitionPasApas(IManagerAcquisitionPiroxChim* manager, IAppareilChimie* appareil0,
                                        IAppareilChimie* appareil1, bool ajouteCourbe, bool assistance);

    // The main button ("Commencer" or "Acquérir"), also run by Enter in either edit.
    void Acquerir() override;
    void Recommencer() override;

    QLabel* bsSkinLabelVolumeTitre = nullptr;
    TEditNombreInstrument* bsSkinEditVolumeDejaTitre = nullptr;
    // The main button.
    QPushButton* bsSkinButtonAcquerir = nullptr;
    bool fAssistance = false;
    bool fAjouteCourbe = false;

protected:
    void Debut() override;

private:
    void EtatRecommencer();
    bool Commencer() const;

    ComPtr<IManagerAcquisitionPiroxChim> FManager;
    ComPtr<IAppareilChimie> FAppareil0, FAppareil1;
};
