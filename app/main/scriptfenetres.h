// The main window's own lines of the program's test script hook (see scriptpanneau.h): icon bar,
// mosaic, notes sheet and printing.
#pragma once

#include <ostream>
#include <string>

class QPointF;
class QWidget;
class TFicheMainBase;

// The left button pressed and released at that point of the control, through the application (which
// gives the focus as a real click does).
void EnvoieClicGauche(QWidget* w, const QPointF& p);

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
//   the graphs box as the window's rule leaves it), then "Imprimer"; reports "imprime <n> feuilles",
//   "imprime : aucune fenêtre", or "imprime : non imprimé" when the print failed (its message said, the
//   window closed with "Quitter").
// "liste double-clic <courbe|constante> <name>": double-clicks, through the curve list's own handler
//   and once this line is over, the row of the curve (its name with index) or constant of that name,
//   paging the list to it; the window it opens runs the next lines ("liste ... : absent" without it,
//   "liste ... : cachée" while the panel shows another page than the list: its button
//   "BoutonListeCourbes" shows the list). "liste supprime <courbe|constante> <name>" points at that row
//   and presses Delete there: the list's own question (answered by the queued answer) and deletion.
// "graphe n": reports "graphe n | courbes <name with index>:<points>... | marqueurs <name>@<seconds>..."
//   for the work plan's graph n (from 1): the document's curves it shows and the acquisition markers
//   shown on it ("graphe n : absent" without that graph). "graphe n" followed by more words is a graph
//   tool's line (app/graph/scriptgraphe.h).
// The work plan's lines (part of ExecuteLigneFenetres):
// "plan": reports "plans <n>" (the visible work-plan windows), then for each "plan <title> | <x> <y> <w> <h> | max|normal |
//   visible <0|1> | dessus <0|1> | active <0|1> | onglet <tab or -1> courant <0|1> | icone <n>": visible
//   in the work area, on top of the others, the work area's active one, its tab and whether it is
//   selected, and n the pixels of the program icon's curve colour in its title bar (-1 maximised).
// "onglet <title>": a click on that window's tab ("onglet <title> : absent" without one); "clique <title>":
//   a click on the control in the middle of that window's contents, reported "clique <title> <its class>"
//   ("clique <title> : absent" when the window is not shown).
// "etat <title> max|normal": maximises or restores that window as its title bar's buttons do;
//   "ferme <title>" closes it as its close button does.
// "principale max|normal [s]": the main window's state asked of the window manager, waited for with
//   the new size it gives (restored without one: the state alone) (s seconds, 10 by default);
//   "principale" reports "principale <x> <y> <w> <h> | cadre <frame> | max|normal".
// "item <captions>": reports "item <captions> : visible|caché activé|désactivé" of a main-menu item.
// "fichier <path>": in the open file dialog, reports "fichier <its title>", types the path and accepts.
// "notifie <code> <p1> [<p2> [<p3>]]": a document notification, as the libraries send one.
// "jauge": reports "jauge <value> visible|cachee" of the status bar's acquisition gauge.
// "points-defaut": reports "points-defaut <n>", the calculation engine's default point count.
// "modifie": reports "modifie 1" when the document has unsaved changes, else "modifie 0".
bool ExecuteLignePlan(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                      std::ostream& sortie);
bool ExecuteLigneFenetres(TFicheMainBase& fiche, const std::string& action, const std::string& reste,
                          std::ostream& sortie);
