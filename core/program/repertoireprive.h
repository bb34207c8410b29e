// The per-user private folder (mode 0700) holding the single-instance lock and the instance sockets,
// and the file names formed there from free texts (application and mutex names).
#pragma once

#include <string>

// Creates the folder when missing and checks that it is a real folder owned by the user, reachable
// by nobody else (a folder of ours with a looser mode is closed to 0700). Raises a French message
// when the folder cannot be used.
void PrepareRepertoirePrive(const std::string& chemin);

// A file name that stands for a free text: letters, digits, "." , "_" and "-" kept, every other byte
// written "%XX" (so two texts never give the same name); a long text is cut and followed by a digest.
std::string NomFichierSur(const std::string& texte);

// The text with its first "%s" replaced by a value (message texts with one argument).
std::string RemplaceS(const std::string& texte, const std::string& valeur);
