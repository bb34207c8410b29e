// Opening a help page with what the desktop offers, in a process of its own.
#pragma once

#include <functional>
#include <string>

// Opens the file with "xdg-open" found on PATH, else with the browser Qt finds. echec is called later,
// in the main thread, when the opener started reports that it failed. False when no program could be
// started at all (echec is not called then).
bool OuvreFichierBureau(const std::string& fichier, std::function<void()> echec);

// Openers started that have not ended yet.
int OuvreursEnCours();
