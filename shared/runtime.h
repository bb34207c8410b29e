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

// The user's decimal separator, read once at start (from LC_NUMERIC unless the program sets it).
char PiroxSeparateurDecimal();
void PiroxSetSeparateurDecimal(char separateur);
}
