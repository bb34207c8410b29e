/*
 * Describes a configuration key to the serializer and registers the class when the program loads.
 * The default value travels as text, so an integer 5 comes back as the text "5" and is parsed by
 * TVariantConfig's conversions.
 */
#include "core/base/configuration/fonctionsoft.h"

const TClasseInfo& TFonction_Soft::StaticClassInfo() {
    using P = TProp<TFonction_Soft>;
    static const TClasseInfo info(
        "TFonction_Soft", &TCollectionItem::StaticClassInfo(), FabriqueDe<TFonction_Soft>,
        {
            P::Champ("Nom", tkLString, "AnsiString", &TFonction_Soft::Nom),
            P::Champ("Categorie", tkLString, "AnsiString", &TFonction_Soft::Categorie),
            P::Champ("SousCategorie", tkLString, "AnsiString", &TFonction_Soft::SousCategorie),
            P::Champ("Descriptif", tkLString, "AnsiString", &TFonction_Soft::Descriptif),
            P::Champ("Etat", tkSet, "TEtatFonctions", &TFonction_Soft::Etat, {"EF_Option", "EF_Categorie"}),
            P::Entier("TypeFonction", &TFonction_Soft::TypeFonction),
            P::Acces("ValeurDefaut", tkVariant, "Variant", &TFonction_Soft::GetValeurDefautTexte,
                     &TFonction_Soft::SetValeurDefautTexte),
        });
    return info;
}

namespace {
// The call builds the function-local descriptor first, so it exists by the time it is registered.
const TEnregistreClasse enregistrement(TFonction_Soft::StaticClassInfo());
}
