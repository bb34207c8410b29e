// A named coefficient of a sensor's formula.
#pragma once

#include "core/base/xml/collection.h"

#include <string>

class TCoeffFormule : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    double Valeur = 0;
    std::string Nom;
};
