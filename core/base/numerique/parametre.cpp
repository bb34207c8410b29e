/*
 * Describes the fit parameters to the property system that writes and reads them as XML, and
 * converts a whole collection to and from text. A conversion is a short-lived object on the stack
 * that only points to the caller's collection; saving or loading it reaches the items through that
 * pointer. The lookup by name takes the same loading path, into a temporary collection of its own.
 */
#include "core/base/numerique/parametre.h"

#include "core/base/xml/textexml.h"

const TClasseInfo& TParametre::StaticClassInfo() {
    using P = TProp<TParametre>;
    // Built at the first call, so code that runs during static initialisation, such as the
    // registration below, can use it.
    static const TClasseInfo info("TParametre", &TCollectionItem::StaticClassInfo(), FabriqueDe<TParametre>,
                                  {
                                      P::ChaineLarge("Nom", &TParametre::Nom),
                                      P::Reel("ValeurInitial", &TParametre::ValeurInitial),
                                      P::Reel("ValeurFinal", &TParametre::ValeurFinal),
                                      P::Booleen("Actif", &TParametre::Actif),
                                      P::Reel("Precision", &TParametre::Precision),
                                  });
    return info;
}

// Copies the same five fields that StaticClassInfo declares; a new persistent field has to be
// added in both places.
void TParametre::Assign(const TParametre& source) {
    Nom = source.Nom;
    ValeurInitial = source.ValeurInitial;
    ValeurFinal = source.ValeurFinal;
    Actif = source.Actif;
    Precision = source.Precision;
}

const TClasseInfo& TCollectionParametre::StaticClassInfo() {
    static const TClasseInfo info("TCollectionParametre", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}

TCollectionParametre::TCollectionParametre() : TCollection(TParametre::StaticClassInfo()) {}

const TClasseInfo& TConversionCollectionParametre::StaticClassInfo() {
    using P = TProp<TConversionCollectionParametre>;
    static const TClasseInfo info(
        "TConversionCollectionParametre", &TClassSauvegarde::StaticClassInfo(),
        FabriqueDe<TConversionCollectionParametre>,
        {P::Objet("CollectionParametre", "TCollectionParametre", &TConversionCollectionParametre::CollectionParametre)});
    return info;
}

namespace {
const TEnregistreClasse enregistreParametre(TParametre::StaticClassInfo());
} // namespace

std::string TConversionCollectionParametre::CollectionToString(TCollectionParametre& collection) {
    TConversionCollectionParametre conversion(&collection);
    return conversion.SaveToXML("DATA");
}

void TConversionCollectionParametre::StringToCollection(const std::string& texte,
                                                        TCollectionParametre& collection) {
    TConversionCollectionParametre conversion(&collection);
    conversion.LoadFromXML("DATA", texte);
}

double ValeurParametreParNom(const std::string& texteParametres, const std::string& nom) {
    TCollectionParametre collection;
    TConversionCollectionParametre::StringToCollection(texteParametres, collection);
    double valeur = 0;
    for (int i = 0; i < collection.Count(); ++i) {
        const TParametre* p = collection.Parametre(i);
        // No break: a later match overwrites an earlier one, so "a" = 1 followed by "A" = 3 gives
        // 3. A result of 0 does not tell a missing name from a value of 0.
        if (p && textexml::EgalSansCasseAscii(p->Nom, nom)) valeur = p->ValeurFinal;
    }
    return valeur;
}
