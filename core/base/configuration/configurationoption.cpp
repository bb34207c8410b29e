/*
 * Keeps one profile's option values, found by key number through a linear search, and describes
 * the Options collection to the serializer. GetValueVar and SetValue both rely on GetIndex, so
 * they agree on the first item that carries a key.
 */
#include "core/base/configuration/configurationoption.h"

const TClasseInfo& TConfiguration_Option::StaticClassInfo() {
    using P = TProp<TConfiguration_Option>;
    static const TClasseInfo info("TConfiguration_Option", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TConfiguration_Option>,
                                  {P::Objet("Options", "TCollection", &TConfiguration_Option::Options)});
    return info;
}

int TConfiguration_Option::GetIndex(int32_t aTypeFonction) const {
    for (int k = 0; k < Options.Count(); ++k)
        if (Options.Item<TOption_Soft>(k)->TypeFonction == aTypeFonction) return k;
    return -1;
}

TVariantConfig TConfiguration_Option::GetValueVar(int32_t aTypeFonction) const {
    int k = GetIndex(aTypeFonction);
    return k < 0 ? TVariantConfig() : Options.Item<TOption_Soft>(k)->ValeurActu;
}

void TConfiguration_Option::SetValue(int32_t aTypeFonction, const TVariantConfig& aValue) {
    int k = GetIndex(aTypeFonction);
    // Reusing the found item keeps keys unique; the cast holds because Options was built with
    // TOption_Soft's class info.
    TOption_Soft* o = k < 0 ? static_cast<TOption_Soft*>(Options.Add()) : Options.Item<TOption_Soft>(k);
    o->TypeFonction = aTypeFonction;
    o->ValeurActu = aValue;
}
