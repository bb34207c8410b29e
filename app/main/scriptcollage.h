// The clipboard's lines of the program's test script hook (see scriptpanneau.h).
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of these; false for any other line.
// "presse-papiers <kind>": the clipboard filled by the program itself with "vide" (nothing: the
//   program lets it go and no one holds it), "image" (a picture alone), "riche" (a rich text alone,
//   naming a picture that cannot be read), "grand" (50 MB of text: lines of a report), "nul" (a
//   text with NUL characters among its numbers) or "texte <text>".
// "coller <window> <path>": pastes as the user does in the work plan's calculation sheet ("feuille":
//   "bouton", "menu", "popup", or "touches": Ctrl+V in its editor), spreadsheet ("tableur", its first
//   cell current: "bouton", "popup", "valeurs" the popup's "Coller les valeurs", "touches" Ctrl+V on
//   the grid, "formule" Ctrl+V in the formula field, then undone), notes sheet ("notes": "bouton",
//   "menu", "touches") or curve list ("liste": "touches"), the window shown first ("efface" empties
//   the sheet's or the notes' text instead; keys go to the window made active first); then reports "coller <window> <path> | <contents>": for
//   the sheet "texte <characters> | lignes <the document's lines> | debut <its first 24 characters>",
//   for the notes and the formula field "texte <characters> | debut <...>", for the spreadsheet and
//   the list "courbes <n> | points <all their points>" (a line break shown as "/", a control
//   character as "^"); "coller <window> <path> : absent" when it cannot.
bool ExecuteLigneCollage(const std::string& action, const std::string& reste, std::ostream& sortie);
