// The characters a name of the document may hold (curves, variables, constants).
#pragma once

#include <string_view>

// True when every character of the UTF-8 text is one of the 143 allowed characters (letters a-z A-Z,
// digits, blank, & # % _ ~ | µ, the French accented letters, the Greek letters), or "{" and "}" when
// `accolades` is set. Malformed UTF-8 is refused.
bool CaracteresNomAdmis(std::string_view nom, bool accolades);
