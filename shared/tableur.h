// Spreadsheet formulas, as far as the document's variables use them (renaming).
#pragma once

#include "shared/elementbase.h"

struct ITableur : IFichierXML {
    PIROX_IID("{3F91B02B-6539-4F85-B861-1316D5BCDC47}")
    // The third argument is not used.
    virtual HRESULT RenommerVariable(const std::string& ancien, const std::string& nouveau, WordBool constante) noexcept = 0;
};
