// Curves received from another instance added to the document: one 2-D curve each.
#pragma once

#include "core/program/instances/courbespirox.h"

struct ICourbes2D;

// Failures of the document pass through as exceptions (EOleSysError).
void CreeCourbesRecues(ICourbes2D& gestionnaire, const TCourbes_Pirox& courbes);
