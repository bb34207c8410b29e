// The lines of the program's test script hook (see scriptpanneau.h) that give the pixels drawn on
// the screen and where the labels lie, so that a test can measure what the user sees.
#pragma once

#include <ostream>
#include <string>

class QWidget;

// The share (0 to 100) of the shown window's pixels that the screen shows as the window draws them
// where it lies: 0 when other windows cover it.
int PartVueALEcran(QWidget& fenetre);

// Runs the line when it is one of these; false for any other line.
// "image <file.png>": writes the whole screen as the display shows it; reports "image <W>x<H>".
// "etiquettes [<object name>|fenetre <n>]": for the first visible widget of that name (in any window,
//   the window itself too), or the registry's window n, or without either the open modal window,
//   else the main window, reports "etiquettes <name> <x> <y> <w> <h>" (its place on the screen),
//   then for each of its visible labels with a text and its visible menu bars' titles, "etiquette
//   <x> <y> <w> <h> <actif 0|1> <class> <object name> | <text>" in screen coordinates, the part its
//   parents leave visible ("etiquettes <name> : absent" without it).
// "vu <0|1> <s> [<object name>]": waits (the windows running meanwhile, s seconds at most) until the
//   window of that object name (without one, the open modal window) shows on the screen as it draws
//   itself (1: 90 % of its pixels at least) or is hidden there by other windows (0: 10 % at most),
//   then reports "vu <name> <percent of its pixels the screen shows>" ("vu <name> : absent" without it).
bool ExecuteLigneImage(QWidget& principale, const std::string& action, const std::string& reste,
                       std::ostream& sortie);
