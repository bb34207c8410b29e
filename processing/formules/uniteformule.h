// The unit of a formula's result, told from the units of the curves it reads where that can be: a sum
// of one unit, a product or quotient by a number or by a curve without unit, a quotient of two units,
// the absolute value, the bounds of one unit, the statistics of a curve, a derivative. Anything else
// has no unit that can be told.
#pragma once

#include <string>

// The unit as an identifier of the document's catalogue (GUID text); "" when none can be told.
std::string UniteFormule(const std::string& formule);
