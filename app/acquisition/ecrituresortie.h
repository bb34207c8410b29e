// Samples written straight into an output's own arrays (those the card emits), after checking that
// they fit: a signal longer than the output is refused with a French message, nothing written.
#pragma once

#include "shared/carte.h"

#include <vector>

void EcritSortieVerifiee(ISorties& sortie, const std::vector<double>& x, const std::vector<double>& y);
