// The unit a result takes from those of its operands, as identifiers of the document's unit
// catalogue (GUID texts); see core/base/courbes/unitescomposees.h. A unit is told when it can be: its
// failure never fails the result it goes with ("" then).
#pragma once

#include "core/base/courbes/unitescomposees.h"

#include <string>

namespace unites_resultat {
using unites_composees::Combine;
using unites_composees::Dimensions;
using unites_composees::SansUnite;
using unites_composees::SymboleDimensions;
using unites_composees::TDimensions;

// The symbol of a unit, "" for none.
std::string Symbole(const std::string& idf);
// The unit of a quotient (a derivative: the ordinate's over the abscissa's); "" when neither has one
// or when they are the same.
std::string Quotient(const std::string& numerateur, const std::string& denominateur);
// The same, raising what the catalogue raises.
std::string QuotientCatalogue(const std::string& numerateur, const std::string& denominateur);
// The unit of a product (an integral: the ordinate's times the abscissa's); "" when neither has one.
std::string Produit(const std::string& a, const std::string& b);
// The symbol with its SI prefix moved by that power of ten ("s", -3: "ms"); "" when no prefix names it.
std::string SymbolePuissance(const std::string& symbole, int puissance);
// The document's unit of that symbol, made when there is none (prefixes as the model's unit).
std::string UniteDuSymbole(const std::string& symbole, const std::string& modele);
} // namespace unites_resultat
