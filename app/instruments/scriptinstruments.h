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
//   "spectrometrie": reports "spectrometrie spectro <name> | pages <enabled 0|1> page <index> |
//     concentration <"Concentration déduite" enabled> | spectrographie <"Spectrographie" enabled> | debut
//     <text> fin <text> pas <text> | aide-debut <hint of "Début"> | porte-cuve <0|1> sipper <0|1>" (shown),
//     or "spectrometrie absent";
//   "spectrographie": reports "spectrographie <visible|cachee> | points <n> | plage <first> <last> | max
//     <largest value> | pics <wavelength in nm of each marked peak...> | gele <0|1> | exporter <0|1> | modale
//     <0|1: the application's modal window>", or
//     "spectrographie absent"; "spectrographie attends <s>" serves the events until a spectrum is drawn
//     (s seconds at most); "spectrographie ferme" closes the window;
//   "concentration": reports "concentration <visible|cachee> | equation <the result's equation, or -> |
//     mesure <"Mesure" enabled> | absorbance <text> | concentration <text>" of "Concentration déduite".
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneInstruments(const std::string& action, const std::string& reste, std::ostream& sortie);
