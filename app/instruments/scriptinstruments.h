// Lines of the program's test script hook for the serial instruments (see app/main/scriptpanneau.h):
//   "instruments": reports "instruments <n> | <driver name> | ..." (the current edition's drivers),
//     or "instruments absent" outside the instrument editions;
//   "oscilloscope": reports "oscilloscope type <index> <name> | port <index> <COMn> | ok <0|1>";
//   "oscilloscope detecte": clicks "Auto-Detect" (the search is over before the next line);
//   "oscilloscope acquisition": the edition's acquisition command, as "Acquisition des entrées" runs it
//     (the transfer is over before the next line).
//   "chimie": reports "chimie appareil1 <name> | appareil2 <name> | burette <name> | case <box's caption>
//     | volume <0|1> debit <0|1> pause <0|1> (fields shown) | groupes <G<n>:<top>,<height>,<value>...>"
//     (the groups of device 1; value: the on/off state 0 or -1, or the line chosen), or "chimie absent".
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneInstruments(const std::string& action, const std::string& reste, std::ostream& sortie);
