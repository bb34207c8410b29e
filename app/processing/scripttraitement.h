// The processing windows' lines of the program's test script hook (see scriptpanneau.h).
#pragma once

#include "shared/courbes.h"
#include "shared/guid.h"
#include "shared/unknown.h"

#include <ostream>
#include <string>

// For the reports of the hook's lines: the curve's ordinate name with its index ("-" for none), and
// the number (from 1) of the work plan's graph that shows the curve (0 for none).
std::string NomCourbeScript(const ComPtr<ICourbe2D>& c);
// The symbol of the unit of the curve's ordinate ("-" for none).
std::string SymboleUniteScript(const ComPtr<ICourbe2D>& c);
int NumeroGrapheScript(const TGUID& courbe);

// Runs the line when it is one of the processing windows' ("fenetre", "depose", "depose2", "calcul",
// "traitement", "tableur"); false for any other line.
// Spreadsheet lines: "tableur <column> <row> <text>" types the text into that cell (both counted
// from 1, as the grid shows them; row 0: the whole column, as a click on its header selects it)
// through the formula field and Enter; "tableur precision <column> <digits>" chooses the column's
// number of digits (-1: "Défaut") as its popup item does; "tableur menu <caption>" clicks the visible
// popup item of that caption, as shown in the language ("tableur menu <caption> : absent" when none);
// "tableur rapport" reports
// "tableur | visible|cachee | colonnes n", then for each column "tableur colonne k | <name> |
// <its first 10 values at its digits, without unit, "-" for none> | formule <its first cell
// formula, or -> | precision <p> | unite <its unit's symbol, or -> | erreur <the error its first cells
// show instead of a value (a formula that no longer compiles), or ->".
bool ExecuteLigneTraitement(const std::string& action, const std::string& reste, std::ostream& sortie);
