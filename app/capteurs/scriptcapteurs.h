// Lines of the program's test script hook for the sensor windows (see app/main/scriptpanneau.h):
//   "detection": reports "detection <n>" (the lines of the window "Nouveau(x) capteur(s)...", "detection
//     absente" before the first detection), then "detection ligne <image> <text>" for each line (image 0
//     marks a new sensor, -1 none), then "etalonnage <caption> | <hint>" for each calibration entry of
//     "&Edition";
//   "detection attends <s>": events served until the window lists a sensor (s seconds at most).
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneCapteurs(const std::string& action, const std::string& reste, std::ostream& sortie);
