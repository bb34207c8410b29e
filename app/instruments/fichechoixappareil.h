// "Choix d'un appareil": a driver of a manager and a port of the port table, kept only when the
// instrument answers the presence test on that port. Any way out other than "OK" unloads the driver.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TGestionPiloteAppareilSerie;

class TFicheChoixAppareil : public QDialog {
    Q_OBJECT
public:
    // With suitPilote, the driver is loaded as soon as it is chosen, a USB one needs no port (the
    // port list is hidden), and "OK" first waits for Escape to be released and shows the hourglass
    // during the presence test.
    TFicheChoixAppareil(TGestionPiloteAppareilSerie& manager, const char* nom, bool suitPilote,
                        QWidget* parent);

    // "OK": raises the reason when the choice cannot be kept.
    void Valider();
    void reject() override;

    QListWidget* ListeAppareil = nullptr;
    QLabel* LabelPort = nullptr;
    QListWidget* ListePort = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonPasAppareil = nullptr;
    // The chosen driver is a USB one (only with suitPilote).
    bool FctUSB = false;
    // Driver index and port number on entry, -1 when none.
    int fMemIndex = -1;
    int fMemPort = -1;

private:
    void AppareilChoisi(int index);
    void AfficherPorts();
    // The chosen port's index in the port table; raises when none is chosen.
    int PortChoisi() const;
    bool Present();

    TGestionPiloteAppareilSerie& FManager;
    bool FSuitPilote;
};
