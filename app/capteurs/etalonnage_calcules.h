// The dedicated calibration windows of the sensors whose values the program computes from plain
// analog inputs (conductimeters, pH and redox, oxygen, flow, ethanol, colour, pendulum, strain
// gauge), registered with the calibration management; and the few routines they share.
#pragma once

#include "shared/capteurs.h"

#include <QString>

#include <cstdint>
#include <string>

class QLineEdit;
class QWidget;

// Makes the windows of this family known to TGestionEtalonnage (once is enough; again is harmless).
void EnregistreFichesEtalonnageCalculees();

namespace etalonnagecalcule {

QString QTexte(const std::string& texte);
// The configuration has a card.
bool AvecCarte();
// IEntrees.Get_ValeurReel of the input; 0 without the input.
double ValeurReel(int32_t entree);
// The hardware identifier the card reports on the input; 0 without the input.
int32_t IDFMateriel(int32_t entree);
// The sensor's hardware identifier.
int32_t IDFMateriel(ICapteur& capteur);
// The document sensor of the input's hardware identifier (the factory one when usine), or null.
ComPtr<ICapteur> CapteurDeLEntree(int32_t entree, bool usine = false);
// On the RX4 interface the input is selected first (IAcquisition.NonImplemente2 with 2^input).
void SelectionneEntreeRX4(int32_t entree);
// The averaged readings configure the card on the first reading, and at every one on the PCI card,
// the RX4 and ZELK interfaces, the Q7 box and its variant B.
bool ConfigurerLecture(bool premiere);
// Next interval of a paced reading: 250 ms minus the reading's time (counted as 200 ms at most).
int IntervalleSuivant(qint64 dureeMs);
// The number typed in the edit, or defaut when it is not a finite number.
double NombreSaisi(const QLineEdit& edit, double defaut);
// A number written with the user's decimal separator and that many decimals.
QString TexteNombre(double valeur, int decimales);
// "Etalonnage impossible" with the reason, in a warning box.
void EtalonnageImpossible(const std::string& raison);
// Centres the window on the screen.
void Centre(QWidget& fenetre);

} // namespace etalonnagecalcule
