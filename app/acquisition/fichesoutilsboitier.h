// The box tool windows of the registry: chronometer, acquisition markers, logic lines and timer.
#pragma once

// Registers their classes (the program's library is static: done where the program starts).
void EnregistreFichesOutilsBoitier();
