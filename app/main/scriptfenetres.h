// The main window's own lines of the program's test script hook (see scriptpanneau.h): icon bar,
// mosaic, notes sheet and printing.
#pragma once

#include <ostream>
#include <string>

class TFicheMainBase;

// Runs the line when it is one of these; false for any other line.
// "icone <TB_name>": clicks that button of the icon bar ("icone <name> : absent|cachée|désactivée"
//   when it cannot be clicked); "icones": reports "icones <TB_name>..." the buttons shown, left to right.
// "coche <list name> <row> <0|1>": in the open modal window, unticks or ticks that entry of the
//   check list of that name, visible or not ("coche <name> : absent").
// "mosaique [<layout> [<zone> <zone>]]": in the open mosaic window, clicks that layout's button, then
//   drops the first zone (from 1) on the second; reports "mosaique <n> <layout> | <zone title> | ...".
// "fenetres": reports "fenetres <W>x<H>" (the background), then "fenetre <title> <x> <y> <w> <h>" for
//   each visible work-plan window in the plan's order.
// "notes <text>": opens the notes sheet as its menu item does and types the text at its end; "notes"
//   alone reports "notes <visible|cachee> | <its text, lines separated by " / ">" ("notes absente").
// "imprime <file.pdf> [graphes] [plan] [notes] [calcul] [paysage] [copies <n>]": the main menu's
//   "Imprimer" on the printer choice's PDF file, its name answered with that file, the boxes named ticked (the others unticked,
//   the graphs box as the window's rule leaves it), then "Imprimer"; reports "imprime <n> feuilles"
//   or "imprime : aucune fenêtre".
// "liste double-clic <courbe|constante> <name>": double-clicks, through the curve list's own handler
//   and once this line is over, the row of the curve (its name with index) or constant of that name,
//   paging the list to it; the window it opens runs the next lines ("liste ... : absent" without it,
//   "liste ... : cachée" while the panel shows another page than the list: its button
//   "BoutonListeCourbes" shows the list).
// "graphe n": reports "graphe n | courbes <name with index>:<points>... | marqueurs <name>@<seconds>..."
//   for the work plan's graph n (from 1): the document's curves it shows and the acquisition markers
//   shown on it ("graphe n : absent" without that graph). "graphe n" followed by more words is a graph
//   tool's line (app/graph/scriptgraphe.h).
bool ExecuteLigneFenetres(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                          std::ostream& sortie);
