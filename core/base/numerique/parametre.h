// Fit parameters carried between the modelling service and the windows, and their XML form (root
// "DATA").
#pragma once

#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"

#include <string>

class TParametre : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    std::string Nom;
    double ValeurInitial = 0;
    double ValeurFinal = 0;
    bool Actif = false;
    // Two standard deviations, shown beside the value.
    double Precision = 0;

    void Assign(const TParametre& source);
};

class TCollectionParametre : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionParametre();
    TParametre* Parametre(int index) const { return Item<TParametre>(index); }
    TParametre* AjouteParametre() { return static_cast<TParametre*>(Add()); }
};

// Serializable view of a collection for one conversion; the collection stays with its owner.
class TConversionCollectionParametre : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    explicit TConversionCollectionParametre(TCollectionParametre* collection = nullptr)
        : CollectionParametre(collection) {}
    TCollectionParametre* CollectionParametre;

    static std::string CollectionToString(TCollectionParametre& collection);
    // The items read are appended to the collection; a text the serializer cannot read raises its
    // error, and so does any item class other than the parameter's.
    static void StringToCollection(const std::string& texte, TCollectionParametre& collection);
};

// ValeurFinal of the last parameter whose name matches (ASCII letters compared without case); 0
// when none does.
double ValeurParametreParNom(const std::string& texteParametres, const std::string& nom);
