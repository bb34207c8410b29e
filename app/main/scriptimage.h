// The lines of the program's test script hook (see scriptpanneau.h) that give the pixels drawn on
// the screen and where the labels lie, so that a test can measure what the user sees.
#pragma once

#include <ostream>
#include <string>

class QWidget;

// Runs the line when it is one of these; false for any other line.
// "image <file.png>": writes the whole screen as the display shows it; reports "image <W>x<H>".
// "etiquettes [<object name>|fenetre <n>]": for the first visible widget of that name (in any window,
//   the window itself too), or the registry's window n, or without either the open modal window,
//   else the main window, reports "etiquettes <name> <x> <y> <w> <h>" (its place on the screen),
//   then for each of its visible labels with a text and its visible menu bars' titles, "etiquette
//   <x> <y> <w> <h> <actif 0|1> <class> <object name> | <text>" in screen coordinates, the part its
//   parents leave visible ("etiquettes <name> : absent" without it).
bool ExecuteLigneImage(QWidget& principale, const std::string& action, const std::string& reste,
                       std::ostream& sortie);
