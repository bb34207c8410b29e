// The lines of the program's test script hook (see scriptpanneau.h) that look at where the windows
// open and whether their texts fit.
#pragma once

#include <ostream>
#include <string>

class TFicheMainBase;

// Runs the line when it is one of these; false for any other line.
// "action <object name>": clicks the main menu's item of that object name ("Export1", whatever the
//   language), once this line is over, so that a modal window it opens runs the next lines
//   ("action <name> : absent|cachée|désactivée" when it cannot be clicked).
// "placement": for each visible window but the main one, "placement <name> <x> <y> <w> <h> zone <X>
//   <Y> <W> <H>" (its frame, and the screen's available area), then "hors <name> <button> <x> <y> <w>
//   <h>" for each of its visible push or tool buttons whose part not scrolled away does not lie
//   inside both. Under a window manager, the line first waits (10 s at most) until it has framed
//   the windows and put them where they were placed. "placement principale": the same for the main window, its line then "hors <name>
//   <control> <x> <y> <w> <h>" for each of its own visible buttons, labels, fields, combo boxes and
//   its status bar (those of the work plan's windows aside) that does not lie whole inside both, or
//   inside a scroll area whose view does.
// "textes": for every visible window, the main one too, "coupe <window> <control> <class> <needed>
//   <room> <text>" for each label, button, check box, radio button or group box title whose text
//   (font metrics) is wider than the room its control gives it (its contents rectangle, less what
//   its parents cut off; a control scrolled away is not looked at), and "coupe <window> titre <class>
//   <needed> <room> <title>" when its title, in bold beside 120 pixels of title bar buttons, is wider
//   than its frame.
// "devant <object name> [s]": waits (the windows running meanwhile, s seconds at most, 10 by
//   default) until the window of that object name (its class name when it has none) is the active
//   one, in front of the main window and its graphs, then reports "devant <name> <1|0>" (0: it did
//   not come in front in time).
// "mots": for every visible window but the main one, "mot <window> <kind> <control> | <text>" for each
//   text it shows or offers, without mnemonics: kinds titre (its title), etiquette, bouton, cadre (group
//   box title), onglet, choix (a combo box's items), liste (a list's items), menu (the items of its menu
//   bar and of every menu it owns, pop-up menus and submenus too, shown or not). "mots principale": the
//   same for the main window (its menus, its graphs' and work plan's windows and their pop-up menus).
// "cadres": for every visible window, the main one too, "cadre vide <window> <group box> | <title>" for
//   each visible group box that frames no visible control.
// "titres": for the main window and every visible window, "titre <name> | <its title> | <the title the
//   display server holds for it (_NET_WM_NAME), which the window manager shows>" ("?" when none is read).
// "fermefenetres": closes every visible window but the main one (the modal ones first).
// "geometrie <object name>": reports "geometrie <name> <x> <y> <w> <h>", the first visible control
//   of that name in the main window, in its coordinates ("geometrie <name> : absent").
// "repere <text>": reports "repere <text>" (marks the report's parts).
// "ecran": reports "ecran <W>x<H> principale <x> <y> <w> <h>": the screen's available area and the
//   main window's frame.
bool ExecuteLignePlacement(TFicheMainBase& principale, const std::string& action, const std::string& reste,
                           std::ostream& sortie);
