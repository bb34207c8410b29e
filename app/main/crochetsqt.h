// The libraries' key hooks (Escape, F10, F12) and event-pump hook (shared/runtime.h), served by the Qt event loop.
#pragma once

// Installs an application event filter that follows the Escape key, and both hooks. Needs the
// application object; call once at start.
void InstalleCrochetsQt();
// Puts the default hooks back and removes the filter.
void RetireCrochetsQt();
// The program's own stop request (a window asks the run to stop as Escape would): read by the
// libraries' next poll of the Escape hook.
void DemandeArretProgramme();
// Whether that request still waits for a library's poll (false once a work loop has taken it).
bool ArretProgrammeEnAttente();
// How many library work loops (a reading, a run) are serving the events at this moment, from the
// event loop's thread: above 0, the code now running was reached from inside such a loop.
int PompesEnCours();
