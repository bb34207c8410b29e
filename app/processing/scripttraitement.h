// The processing windows' lines of the program's test script hook (see scriptpanneau.h).
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of the processing windows' ("fenetre", "depose", "depose2", "calcul",
// "traitement"); false for any other line.
bool ExecuteLigneTraitement(const std::string& action, const std::string& reste, std::ostream& sortie);
