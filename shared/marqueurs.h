// Acquisition markers.
#pragma once

#include "shared/elementbase.h"

struct IMarqueurs : IManagerBase {
    PIROX_IID("{138C80BC-C7D1-42C2-98BF-2168A207FE86}")
};
