// Calculation sheet, as far as the document's variables use it (renaming).
#pragma once

#include "shared/elementbase.h"

struct IFeuilleCalcul : IFichierXML {
    PIROX_IID("{D0D6FD26-8286-4780-AA66-D85494FA5AFB}")
    virtual HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau) noexcept = 0;
};
