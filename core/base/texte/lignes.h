// Cutting a text into lines.
#pragma once

#include <string>
#include <vector>

// Lines as a string list reads them: CR, LF or CR LF end a line, empty lines count, and a final line
// end adds no empty line.
std::vector<std::string> LignesTexte(const std::string& texte);
