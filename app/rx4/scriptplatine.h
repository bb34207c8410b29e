// Lines of the program's test script hook for the study board and the board windows:
//   platine              the board's state and its four curves as the document holds them:
//                        "platine present <0|1> etat <machine state> mode <mode> algorithme <algorithm>",
//                        then one "platine courbe <name> <points> <last ordinate>" per curve found
//                        ("absente" when the document has none of that name)
//   ouverte <name>       whether a top-level window of that object name is shown:
//                        "ouverte <name> <0|1> modale <0|1>"
#pragma once

#include <ostream>
#include <string>

class TFicheMainBase;

// True when the line was one of these.
bool ExecuteLignePlatine(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                         std::ostream& sortie);
