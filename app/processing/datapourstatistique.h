// The statistics window's parameters of one source, as the block "DATA-STATISTIQUE".
#pragma once

#include "core/base/xml/classsauvegarde.h"

#include <cstdint>
#include <string>

class TDataPourStatistique : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TDataPourStatistique() : TClassSauvegarde(CreateSpeed) {}

    static std::string GetData(int32_t aTypeStatistique, int32_t aPositionTrackBar);
    // An empty text gives the defaults (2, 500).
    static void SetData(const std::string& aTexte, int32_t& aTypeStatistique, int32_t& aPositionTrackBar);

    int32_t TypeStatistique = 2;
    int32_t PositionTrackBar = 500;
};
