// Declaration of one configuration key in a function file.
#pragma once

#include "core/base/configuration/variantconfiguration.h"
#include "core/base/xml/collection.h"

#include <cstdint>
#include <string>

// Members of the Etat set.
enum TEtatFonction : uint8_t {
    EF_Option,    // the user may override the default
    EF_Categorie, // a category heading
};
using TEtatsFonction = uint8_t; // bit n: member n
constexpr TEtatsFonction EtatBit(TEtatFonction e) {
    return static_cast<TEtatsFonction>(1u << e);
}

class TFonction_Soft : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    std::string Nom;
    std::string Categorie;
    std::string SousCategorie;
    std::string Descriptif;
    TEtatsFonction Etat = 0;
    int32_t TypeFonction = 0;
    TVariantConfig ValeurDefaut;

    bool EstOption() const { return (Etat & EtatBit(EF_Option)) != 0; }

    std::string GetValeurDefautTexte() const { return ValeurDefaut.Texte(); }
    void SetValeurDefautTexte(std::string texte) { ValeurDefaut = TVariantConfig::DepuisTexte(texte); }
};
