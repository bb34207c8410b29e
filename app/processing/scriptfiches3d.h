// The spectrogram and spectral kinetics windows' lines of the program's test script hook (see
// scriptpanneau.h):
//   "spectro depose <curve name>" and "cinetique depose <curve name>": the curve of the curve list
//     dropped on the window's map through the real drop handler ("... : refusé" when it is not taken,
//     "... : pas de fenêtre" before the window is made);
//   "spectro calcul": presses "Re-lancer le calcul";
//   "spectro": reports "spectro <visible|cachee> | taille <N> | fenetres <w> | frequences <m> | pic
//     <frequency of the row whose amplitudes add up to the most, "-" without one>";
//   "cinetique": reports "cinetique <visible|cachee> | legende <Z legend> | x <times> | y <wavelengths
//     shown>".
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of theirs ("spectro", "cinetique"); false otherwise.
bool ExecuteLigneFiches3D(const std::string& action, const std::string& reste, std::ostream& sortie);
