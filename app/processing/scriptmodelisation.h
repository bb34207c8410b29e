// The modelling, differential-equation and calculation sheet windows' lines of the program's test script hook (see
// scriptpanneau.h).
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of theirs ("modele", "modelisation", "equadiff", "feuille"); false otherwise.
// The "modelisation" line ends with " | affiche <standard deviation label> / <correlation label>", the
// two texts as the window shows them.
// "modelisation champ <name> <text>" types the text into that parameter's value field; "modelisation
// actif <name> <0|1>" ticks or unticks its box ("... : absent" without that parameter);
// "modelisation champs" reports "modelisation champs | <name> <field text> <value shown, in full>
// <box 0|1> <text beside the field>" for each parameter; "modelisation encours" reports "modelisation
// encours <0|1> | calculs <n>" (1: a fit of the window is under way; n: the fits started so far).
bool ExecuteLigneModelisation(const std::string& action, const std::string& reste, std::ostream& sortie);
