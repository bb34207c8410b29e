// Edition managers of the instrument editions, libraries of the program's library folder each
// exporting Fct_Create ("libSrvManagerCourbePiroScope.so", "libSrvManagerAcquisitionPiroxChim.so",
// "libSrvManagerAcquisitionPiroSpec.so"). The program works without them: the feature that needs one
// is then disabled.
#pragma once

#include "shared/elementbase.h"

struct IEdition;

inline constexpr const char* NomManagerCourbePiroScope = "libSrvManagerCourbePiroScope.so";

// The oscilloscope edition's curve manager: only handed to the oscilloscope driver.
struct IManagerCourbePiroScope : IUnknown {
    PIROX_IID("{7C1E5A42-93B0-4E6D-A2F5-1B8D3C60E7A9}")
    virtual HRESULT Set_Edition(IEdition* edition) noexcept = 0;
};
