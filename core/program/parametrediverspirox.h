// The document's miscellaneous settings, saved as "BLOC-PIROX".
#pragma once

#include "core/base/xml/classsauvegarde.h"

#include <string>

class TParametreDiversPirox : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC-PIROX";
    // The version of the program that wrote the document last read.
    std::string VersionDuDernierFichierLu;
    // Written: this program's version ("major.minor.release.build"); read: kept as the last read.
    std::string GetVersionFichier() const;
    void SetVersionFichier(const std::string& v) { VersionDuDernierFichierLu = v; }
};
