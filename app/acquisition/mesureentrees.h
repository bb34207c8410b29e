// Readings of inputs outside any acquisition and the pairs of inputs of the sensor connectors: see
// the sensor windows' input utilities.
#pragma once

#include "app/capteurs/utilitairesentrees.h"
