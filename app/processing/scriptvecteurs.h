// Line of the program's test script hook for the vectors window (see app/main/scriptpanneau.h):
//   "vecteurs": reports "vecteurs <visible|cachee> | actif <0|1> | x <curve name> | y <curve name> |
//     points <n> | point <current> | t <time> | vitesse <norm> | acceleration <norm> | echelles <velocity
//     scale> <acceleration scale> | sans temps <points left out for want of a time>" ("vecteurs
//     absent" before the window is made; "-" for a missing curve or value);
//   "vecteurs point <n>": reports the same line with point n as the current point.
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneVecteurs(const std::string& action, const std::string& reste, std::ostream& sortie);
