// The displays', automatic measures' and dashboard's lines of the program's test script hook (see
// app/main/scriptpanneau.h).
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of theirs ("afficheur", "mesure", "afficheurs", "mesures", "tableau",
// "extremes"; "tableau attends <n> <s>" runs again until the dashboard has made n readings, s seconds
// at most); false for any other line.
bool ExecuteLigneAfficheurs(const std::string& action, const std::string& reste, std::ostream& sortie);
