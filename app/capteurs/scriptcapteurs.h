// Lines of the program's test script hook for the sensor windows (see app/main/scriptpanneau.h):
//   "detection": reports "detection <n>" (the lines of the window "Nouveau(x) capteur(s)...", "detection
//     absente" before the first detection), then "detection ligne <image> <text>" for each line (image 0
//     marks a new sensor, -1 none), then "etalonnage <caption> | <hint>" for each calibration entry of
//     "&Edition";
//   "detection attends <s> [text]": the line waits (the windows running meanwhile) until the window
//     lists a sensor (one whose line holds the text), s seconds at most; reports "detection attends :
//     délai dépassé" when it does not.
//   "etalonnage": reports "etalonnage <class> | <caption> | <display's title> | <value shown> | entree
//     <input>" for the shown calibration window (a dedicated one or the generic one), or "etalonnage
//     absent";
//   "etalonnage attends <s>": the card searched for sensors and events served until the window
//     "Nouveau(x) capteur(s)..." lists one (s seconds at most, else "etalonnage attends : délai
//     dépassé"); each calibration window opened meanwhile (the automatic calibration after a plug) is
//     reported "etalonnage auto <class> | <caption> | entree <input>" and closed.
//   "active": makes the program the active application, as a click on its window does (the modal
//     window's when one is open); the idle work looks for sensors only while the program is active;
// For the smart sensors, n is a sensor slot of the simulated Q7 box, 1 to 4 as the box labels them
// (inputs 4 to 7):
//   "capteur n <kind> [mode [quantity]]": plugs a ready-made sensor of that kind into slot n ("aucun"
//     empties it); kinds as kNomsCapteursSimules of shared/carte.h names them ("DUMI", "KRZ", "KIVO",
//     "NOSK"...); mode: the sensor's mode when plugged (its kind's default without it or with -1);
//     reports "capteur n : genre inconnu <kind>" or "capteur n : pas de boîtier simulé";
//   "capteur n code <code>": on the simulated PCI card, puts that sensor code on connector n - 1 (0
//     empties it);
//   "mode-capteur n": reports "mode-capteur n <mode>", the mode the box's sensor holds ("vide" for an
//     empty slot);
//   "entree-capteur i": reports "entree-capteur i <identifier> | <curve name> | <unit>" of the card's
//     input i (0 first; slot n of the box is input 3 + n), as the card and the acquisition library
//     set it, or "entree-capteur i absente";
//   "attends mode-capteur n <mode> [s]": the line waits (the windows running meanwhile) until the
//     sensor of slot n holds that mode, s seconds at most (10 by default), then reports as
//     "mode-capteur n" does;
//   "attends fenetre <object name> [s]": waits the same way until a window of that object name is
//     shown ("FicheChoixCptQ7" the sensor mode window, "FicheChoix_pH_CO2", "FicheCapteur" the sensor
//     editor...); reports "attends fenetre <name> : délai dépassé" when it is not;
//   "choix-mode": reports "choix-mode <caption> | <group> | <item checked, -1 for none>" of the open
//     sensor mode window, or "choix-mode absent"; its items are the radio buttons "<group>_<k>" (k
//     from 0) and its OK button "bsSkinButton1", for "controle" and "clic" lines;
//   "editeur-capteurs": reports "editeur-capteurs <caption> | <Tavomirel|Utilisateur> | <sensors
//     listed> | <name shown>" of the shown sensor editor, or "editeur-capteurs absent"; its controls
//     (EditNom, EditNomCourbe, EditMin, EditMax, EditAmplification, EditDecalage, ListBoxCapteur,
//     bsSkinButtonValider, bsSkinButtonAnnuler...) serve "controle" and "clic" lines;
//   "editeur-capteurs nouveau": its list's "Nouveau capteur" (the user's view).
#pragma once

#include <ostream>
#include <string>

class TFicheMainBase;

bool ExecuteLigneCapteurs(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                          std::ostream& sortie);
