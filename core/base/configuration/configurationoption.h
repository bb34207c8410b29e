// The user's values of one option set (one profile): at most one item per key number.
#pragma once

#include "core/base/configuration/optionsoft.h"
#include "core/base/xml/classsauvegarde.h"

class TConfiguration_Option : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollection Options{TOption_Soft::StaticClassInfo()};

    // Position of the key's item, -1 when absent.
    int GetIndex(int32_t aTypeFonction) const;
    // Empty value when absent.
    TVariantConfig GetValueVar(int32_t aTypeFonction) const;
    // Adds the item when absent.
    void SetValue(int32_t aTypeFonction, const TVariantConfig& aValue);
    void Vider() { Options.Clear(); }
};
