// Lines of the program's test script hook for the edition frames (see app/main/scriptpanneau.h):
//   "etude-nerf possible": "Etude des nerfs" enabled, as the sensor detection does for a nerve sensor;
//   "stimulation": reports "stimulation <points> | <first>-<last> <volts> | ..." for each pulse of output
//     0's samples (runs of equal non-zero values), then "stimulation boitier <samples> | <first>-<last>
//     <raw> | ..." for the samples the simulated box was loaded with, runs of values other than its
//     first sample's ("stimulation boitier absent" without a simulated box);
//   "consigne": reports "consigne <points> | initiale <v> | finale <v> | ampli <AmpliSup of output 0> |
//     sortie <samples> <first> <middle> <last>" then "etape i <abscissa %> <value %> | <time> | <value>"
//     as the brake frame shows each point ("consigne absente" outside the motor edition);
//   "kordavi": reports "kordavi commandes <0|1> pc <0|1> biphase <0|1> | voies <channel word> | nb <points>
//     | te <µs> | sequence <states sent to the board>" ("kordavi absent" outside its edition).
#pragma once

#include <ostream>
#include <string>

class TFicheMainBase;

bool ExecuteLigneFramesEdition(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                               std::ostream& sortie);
