// The end of the program once the user quits: whatever still runs (a loop that serves the events
// without end, a computation that never stops), the process ends within a bound, its single-instance
// lock and sockets released. Inert until the program enables it (the tests' windows never end their
// process).
#pragma once

#include <chrono>
#include <functional>

namespace finprogramme {

// Enables the forced end: liberation runs on the watchdog's thread just before the process ends
// (removes the sockets; the kernel drops the lock with the process).
void Active(std::function<void()> liberation);
// Disables it and stops the watchdog.
void Desactive();
bool Actif();

// Unless disarmed or armed again within delai, the process ends with code 0 (a message on the
// standard error says so).
void Arme(std::chrono::milliseconds delai);
void Desarme();

// The main window accepted its close: the instance announces its end, every event loop is asked to
// return, and the process ends within delai even when a loop never does. Nothing when not enabled.
void FermetureAcceptee(std::chrono::milliseconds delai);

} // namespace finprogramme
