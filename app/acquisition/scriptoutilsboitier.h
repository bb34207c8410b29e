// Lines of the program's test script hook for the box tool windows (see app/main/scriptpanneau.h):
//   "chronometre": reports "chronometre <0|1 running> <elapsed ms> <hh:mm:ss as the digits show>", or
//     "chronometre absent" before the window is made;
//   "marqueurs": reports "marqueur i <name> | <time as the markers window writes it>" for each
//     acquisition marker of the document, in order, after "marqueurs n";
//   "marqueurs ajoute <n>": adds n markers to the document, named "M<k>" at k ms (k following the
//     markers it holds);
//   "chronometre depart-acquisition": clicks the chronometer's "Départ et Acquisition" (the run is
//     over before the next line);
//   "touche F12 [ms] [acquisition]" (or "touche Echap ..."): the key pressed and released on the main
//     window that many milliseconds later (at once by default), so that it can reach a run started after
//     it; with "acquisition", the milliseconds count from the moment the next run is under way;
//   "ordonnees-clavier n <abscissa name>": the acquisition panel's step-by-step page with that abscissa
//     name and n keyboard ordinates, then its "Définir les ordonnées clavier" clicked once the line is
//     over (the window's controls are named bsSkinEditNom, bsSkinComboBoxUnite, bsSkinButtonSuivant,
//     bsSkinButtonPrecedent, bsSkinButtonAnnuler for the next lines);
//   "ordonnees": reports "ordonnee k <name> | <unit identifier>" for each keyboard ordinate prepared;
//   "logique": reports "logique <n>" with the card's number of logic blocks, then "bloc i sens d valeur v"
//     for each block as the card reads it back;
//   "pause <ms>": the program serves its events that long;
//   "attends fin <s>": events served until no acquisition runs (s seconds at most).
//   Both, reached during a run started by "acquisition fond", wait without holding the run up.
#pragma once

#include <ostream>
#include <string>

class TFicheMainBase;

bool ExecuteLigneOutilsBoitier(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                               std::ostream& sortie);
