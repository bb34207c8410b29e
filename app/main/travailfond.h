// Long work (a file read) done on a thread of its own while the window thread serves its events:
// after a moment a progress window, whose "Annuler" and Escape (there or on any window) ask the work
// to stop. Outside the window thread, or without windows, the work is simply run.
#pragma once

#include <atomic>
#include <functional>
#include <string>

// titre, texte: the progress window's caption and text; nomObjet: its object name. arret: set when
// the user asks to stop (the work reads it); pourmille: the part done, 0 to 1000, read from the window
// thread (none: a busy bar). What the work raises is raised again here once its thread has ended.
void TravailEnFond(const std::string& titre, const std::string& texte, const char* nomObjet,
                   std::atomic<bool>& arret, const std::function<int()>& pourmille,
                   const std::function<void()>& travail);
// Whether such work is under way (from the window thread).
bool TravailEnFondEnCours();
