#pragma once

// Folders of this build and of its sources, followed by a suffix ("/bin/pirox"). The texts live as
// long as the program. They are compiled in one small library only, so the test files' objects do not
// depend on where the work tree lies and the compiler cache shares them between work trees.
const char* CheminConstruction(const char* suffixe = "");
const char* CheminSource(const char* suffixe = "");
