// The user's value of one configuration key in an option file.
#pragma once

#include "core/base/configuration/variantconfiguration.h"
#include "core/base/xml/collection.h"

#include <cstdint>
#include <string>

class TOption_Soft : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    int32_t TypeFonction = 0;
    TVariantConfig ValeurActu;

    std::string GetValeurActuTexte() const { return ValeurActu.Texte(); }
    void SetValeurActuTexte(std::string texte) { ValeurActu = TVariantConfig::DepuisTexte(texte); }
};
