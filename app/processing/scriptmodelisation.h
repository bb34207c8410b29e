// The modelling, differential-equation and calculation sheet windows' lines of the program's test script hook (see
// scriptpanneau.h).
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of theirs ("modele", "modelisation", "equadiff", "feuille"); false otherwise.
// The "modelisation" line ends with " | affiche <standard deviation label> / <correlation label>", the
// two texts as the window shows them.
bool ExecuteLigneModelisation(const std::string& action, const std::string& reste, std::ostream& sortie);
