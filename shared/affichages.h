// Display manager: which curve is shown on which graph. The document's curves call it when a curve goes.
#pragma once

#include "shared/elementbase.h"

struct IAffichages : IManagerBase {
    PIROX_IID("{1288A854-9BD8-47E5-9582-5E887AD307B5}")
    // Removes every display of the curve, or using it as abscissa.
    virtual HRESULT RetirerCourbe(TGUID idfCourbe) noexcept = 0;
};
