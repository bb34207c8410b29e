// Lines of the program's test script hook for the serial instruments (see app/main/scriptpanneau.h):
//   "instruments": reports "instruments <n> | <driver name> | ..." (the current edition's drivers),
//     or "instruments absent" outside the instrument editions;
//   "oscilloscope": reports "oscilloscope type <index> <name> | port <index> <COMn> | ok <0|1>";
//   "oscilloscope detecte": clicks "Auto-Detect" (the search is over before the next line);
//   "oscilloscope acquisition": the edition's acquisition command, as "Acquisition des entrées" runs it
//     (the transfer is over before the next line).
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneInstruments(const std::string& action, const std::string& reste, std::ostream& sortie);
