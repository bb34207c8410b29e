// The unit of a formula's result, told from the units of the curves it reads where that can be: a sum
// of one unit; products, quotients and integer powers combine units (V·V = V², V/s); a power of ten an
// SI prefix names moves the prefix (s × 1000: ms), a count (2, 3) keeps the unit, any other number
// leaves none; the absolute value, square and square root, the bounds of one unit, the statistics of a
// curve, a derivative (over the abscissa's unit) and an integral (times it). Anything else has no unit
// that can be told.
#pragma once

#include <string>

// The unit as an identifier of the document's catalogue (GUID text); "" when none can be told.
std::string UniteFormule(const std::string& formule);
