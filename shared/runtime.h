// Process-wide hooks and settings that the program installs once and every library reads
// (held by libpiroxrt, so that each library sees the same values).
#pragma once

extern "C" {
// Is the Escape key down? Defaults to "no" (tests, console tools).
typedef bool (*TPiroxEscapeHook)();
// Pump pending window events. Defaults to doing nothing.
typedef void (*TPiroxPumpHook)();

// Is the marker key (F12) down? Defaults to "no".
typedef bool (*TPiroxMarqueurHook)();
// Is the key that lengthens a long run (F10) down? Defaults to "no".
typedef bool (*TPiroxAllongementHook)();
// Microseconds of a steady clock. Defaults to std::chrono::steady_clock.
typedef unsigned long long (*TPiroxHorlogeHook)();

void PiroxSetEscapeHook(TPiroxEscapeHook hook);
void PiroxSetMarqueurHook(TPiroxMarqueurHook hook);
bool PiroxMarqueurEnfonce();
void PiroxSetAllongementHook(TPiroxAllongementHook hook);
bool PiroxAllongementEnfonce();
void PiroxSetHorlogeHook(TPiroxHorlogeHook hook);
unsigned long long PiroxMicroSecondes();
void PiroxSetPumpHook(TPiroxPumpHook hook);
bool PiroxEscapeEnfonce();
void PiroxTraiterMessages();

// The stop asked of the work in progress came from its device being pulled out, not from the user:
// set by the program when it stops a run for an unplugged box, cleared when the next run starts.
void PiroxSetArretDebranchement(bool debranche);
bool PiroxArretDebranchement();

// Forgets the keys' state as of now (Escape, F10, F12): a key down now counts again only once it has
// been released and pressed anew. Installed by the program's key tracker; defaults to nothing.
typedef void (*TPiroxOublieTouchesHook)();
void PiroxSetOublieTouchesHook(TPiroxOublieTouchesHook hook);
void PiroxOublieTouches();
// Called where a piece of work that Escape stops begins (a run, a fit, a computation, a search):
// while a key still reads down from the command that started it, the events are served, one second at
// most, then the keys are forgotten, so that only a press made after the start stops the work.
void PiroxDebutTravail();
// Serves the events while the key reads down, one second at most (a key whose release never arrives
// holds nothing up).
typedef bool (*TPiroxToucheHook)();
void PiroxAttendRelachement(TPiroxToucheHook enfonce);

// The user's decimal separator, read once at start (from LC_NUMERIC unless the program sets it).
char PiroxSeparateurDecimal();
void PiroxSetSeparateurDecimal(char separateur);
}
