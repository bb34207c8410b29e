// Lines of the program's test script hook (see scriptpanneau.h) for the import window.
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of these; false for any other line.
// "import <k> <abscisse|ordonnee> <row>": in the open import window, selects that row (from 0) of the
//   file's columns and drops it on the abscissa or ordinate slot of pairing frame k (from 1) through
//   the real drop handler; reports "import <k> <slot> <shown text>", or "import : absent" without
//   the window or that frame.
bool ExecuteLigneImportExport(const std::string& action, const std::string& reste, std::ostream& sortie);
