// The document's miscellaneous settings, saved as "BLOC-PIROX".
#pragma once

#include "core/base/xml/classsauvegarde.h"

#include <string>

class TParametreDiversPirox : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC-PIROX";
    std::string VersionDuDernierFichierLu;
};
