// The wireless box of the Kalto family (card kind Q7BT), driven by a library outside this program:
// only the operations the sensor windows ask of it, by its identifier. A card that does not answer
// to it has none of them.
#pragma once

#include "shared/carte.h"

struct ICarte_Q7BT : IUnknown {
    PIROX_IID("{C3778DD0-86ED-4124-9C73-BAB5C766E984}")
    // As ICarte.Acquisition.
    virtual HRESULT Acquisition(IAcquisition** out) noexcept = 0;
    // The smart sensor of an input (the slot is the input number).
    virtual HRESULT Capteurs(int32_t index, ICapteur_Q7** out) noexcept = 0;
};
