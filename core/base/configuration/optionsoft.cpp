/*
 * Describes a user's option value to the serializer, key number first and then the value in text
 * form, and registers the class when the program loads.
 */
#include "core/base/configuration/optionsoft.h"

const TClasseInfo& TOption_Soft::StaticClassInfo() {
    using P = TProp<TOption_Soft>;
    static const TClasseInfo info(
        "TOption_Soft", &TCollectionItem::StaticClassInfo(), FabriqueDe<TOption_Soft>,
        {
            P::Entier("TypeFonction", &TOption_Soft::TypeFonction),
            P::Acces("ValeurActu", tkVariant, "Variant", &TOption_Soft::GetValeurActuTexte,
                     &TOption_Soft::SetValeurActuTexte),
        });
    return info;
}

namespace {
const TEnregistreClasse enregistrement(TOption_Soft::StaticClassInfo());
}
