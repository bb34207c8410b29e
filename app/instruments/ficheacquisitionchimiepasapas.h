// "Titrage Manuel": a titration run by hand. The user pours a volume, types it, and the chemistry
// edition's acquisition manager records one point of the measuring devices at the cumulated volume;
// when assisted, the manager proposes the next volume. Volumes in mL on screen, in litres for the
// manager.
#pragma once

#include "shared/managersedition.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TEditNombreInstrument;

class TFicheAcquisitionChimiePasAPas : public QDialog {
    Q_OBJECT
public:
    TFicheAcquisitionChimiePasAPas(IManagerAcquisitionPiroxChim* manager, IAppareilChimie* appareil0,
                                   IAppareilChimie* appareil1, bool ajouteCourbe, bool assistance,
                                   QWidget* parent = nullptr);

    // Creates the window, shows it modally and frees it.
    static void LanceAcquisitionPasApas(IManagerAcquisitionPiroxChim* manager, IAppareilChimie* appareil0,
                                        IAppareilChimie* appareil1, bool ajouteCourbe, bool assistance);

    // The main button ("Commencer" or "Acquérir"), also run by Enter in either edit.
    void Acquerir();
    void Recommencer();
    // Closing asks first; only "Oui" closes.
    void done(int resultat) override;

    QLabel* bsSkinLabelVolume = nullptr;
    TEditNombreInstrument* bsSkinEditVolume = nullptr;
    QLabel* bsSkinLabelVolumeTitre = nullptr;
    TEditNombreInstrument* bsSkinEditVolumeDejaTitre = nullptr;
    QPushButton* bsSkinButtonAcquerir = nullptr;
    QPushButton* BoutonRecommencer = nullptr;
    QPushButton* BoutonTerminer = nullptr;
    bool fAssistance = false;
    bool fAjouteCourbe = false;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Debut();
    void EtatBouton();
    void EtatRecommencer();
    bool Commencer() const;

    ComPtr<IManagerAcquisitionPiroxChim> FManager;
    ComPtr<IAppareilChimie> FAppareil0, FAppareil1;
    bool FMontree = false;
};
