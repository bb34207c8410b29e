// The graphs' lines of the program's test script hook (see app/main/scriptpanneau.h). Graph n is the
// work plan's graph window n, from 1.
//   "graphe n menu <item>": runs the item of that object name in the graph's menus (general, curve
//     and tools' menus; the menu's opening is run first), or reports "graphe n menu <item> : absent",
//     "... : caché", "... : désactivé (<hint>)".
//   "graphe n presse <x> <y>", "graphe n deplace <x> <y>", "graphe n relache <x> <y>": the left
//     button pressed, the mouse moved (button held after a press) and the button released on the
//     plotting pane at the point of curve coordinates (x on the abscissa, y on the main ordinate),
//     through the pane's real mouse handlers.
//   "graphe n point <presse|deplace|relache> <index> <curve name>": the same on the point of that index
//     of the curve (its own abscissa and ordinate), or "graphe n point ... : absent".
//   "graphe n axe <bas|gauche|droite>": a double click on that axis pane, which opens the axis settings
//     dialog; the next lines run inside it ("controle bsSkinEditMin 2", "controle BoutonValider").
//   "graphe n courbe <curve name>": a click on that curve's name in the top pane, which selects it for
//     the curve menu's items ("graphe n menu Proprits2"), or "graphe n courbe <name> : absent".
//   "graphe n depose <curve name>": the curve dragged from the curve list and dropped on the middle of
//     the plot area, or "graphe n depose <name> : refusé".
//   "graphe n sous-menu <menu name> [s]": the general menu opened on the middle of the plot, then its
//     submenu of that object name as the pointer resting on its item opens it (s seconds at most, 10 by
//     default); reports "sous-menu <name> <x> <y> <w> <h> | ecran <X> <Y> <W> <H> | lignes <n> |
//     colonnes <c> | derniere <x> <y> <w> <h> <text>" (its frame, the screen's available area, its
//     lines, the columns they fill, its last line on the screen), or "graphe n sous-menu <name> :
//     absent|fermé"; both menus are closed after.
//   "graphe n calibre": the general menu's "Calibrage".
//   "graphe n traces": "graphe n traces <merges> <paints> <t> ms": the plotting pane's merges of its
//     layers and repaints of its screen so far, and the milliseconds of a steady clock.
//   "graphe n rapport": "graphe n | x <min> <max> | y <min> <max> | y2 <min> <max> | outils <names of
//     the active tools or ->".
//   "graphe n abscisse": "graphe n abscisse <the abscissa's title as drawn at the plot's foot, its unit
//     included, or - when none is drawn (curves of different abscissae)>".
//   "graphe n legendes": "graphe n legende <main|second> <the curve's legend as drawn in the top pane>"
//     for each legend drawn.
//   "graphe n pointeur": "pointeur <name of the linked curve or -> | <abscissa label> | <ordinate
//     label> | point <index> | x <value> | y <value>" (the labels as shown, "-" when hidden).
//   "graphe n lie <curve name>": the cross-hair's "Lié à la courbe ..." item of that curve (its name with
//     index), or "graphe n lie <name> : absent".
//   "graphe n reticule": "reticule <name of the linked curve or -> | x <true abscissa> | y <true main
//     ordinate> | y2 <true secondary ordinate> | <abscissa label> | <ordinate label>".
//   "graphe n annotations": "graphe n courbes | <name of each curve shown> ...", then one line per arrow
//     or line of the graph, "graphe n fleche|droite <x1> <y1> <x2> <y2>" (curve units), and one per
//     comment, "graphe n commentaire <text as shown, lines joined by " / ">", followed by "graphe n cadre
//     <x1> <y1> <x2> <y2> volet <w> <h>": the comment's box as last drawn and the plotting pane's size,
//     in the pane's pixels.
//   The menu items run once the line is over, so that a window they open (the comment window) runs
//   the next lines.
//   "constante <name>": "constante <name> <value> <unit GUID text>" of the document's constant, or
//     "constante <name> absente".
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of the graphs' ("graphe", "constante"); false for any other.
bool ExecuteLigneGraphe(const std::string& action, const std::string& reste, std::ostream& sortie);
