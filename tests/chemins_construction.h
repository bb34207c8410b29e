#pragma once

#include <filesystem>

// Folders of this build and of its sources, followed by a suffix ("/bin/pirox"). The texts live as
// long as the program. They are compiled in one small library only, so the test files' objects do not
// depend on where the work tree lies and the compiler cache shares them between work trees.
const char* CheminConstruction(const char* suffixe = "");
const char* CheminSource(const char* suffixe = "");

// Removes from the folder the test programs' cache folders ("pirox-essais-cache-...") left by programs
// that were killed: those whose lock file nobody holds. A folder without its lock file (one being
// made, or of an older program) is kept. Each test program does it at its start.
void RetireCachesAbandonnes(const std::filesystem::path& temp);
