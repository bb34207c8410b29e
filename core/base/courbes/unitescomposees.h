// Units made of others, as identifiers of a document's unit catalogue (GUID texts): the unit of a
// product, a quotient, a prefix moved. A unit the catalogue lacks ("V/s") is added to its user units
// with its symbol as name (saved documents carry it). The functions throw on a catalogue failure.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct IUnites;

namespace unites_composees {
// A unit as the product of powers of symbols, in the order they come ("V/s²": V, s⁻²).
using TDimensions = std::vector<std::pair<std::string, int>>;

// No unit: an empty text or the null identifier.
bool SansUnite(const std::string& idf);
// The symbol of a unit, "" for none or one the catalogue does not hold.
std::string Symbole(IUnites* catalogue, const std::string& idf);

// The powers a symbol names ("V/s²", "L/(h.kg)", "1/s"); a symbol of any other form is one factor.
TDimensions Dimensions(const std::string& symbole);
// a times b raised to the power, factors of a power 0 removed.
TDimensions Combine(TDimensions a, const TDimensions& b, int puissance);
// The symbol of those powers ("V·s", "V²", "V/s²", "1/s", "V/(m·s)"); "" for none.
std::string SymboleDimensions(const TDimensions& d);
// The symbol with its SI prefix moved by that power of ten ("s", -3: "ms"; "ms", 3: "s"); "" when no
// prefix names the result.
std::string SymbolePuissance(IUnites* catalogue, const std::string& symbole, int puissance);

// The catalogue's unit of that symbol, made when there is none: with the prefixes the model's unit
// allows, or none when there is no model; "" for an empty symbol.
std::string UniteDuSymbole(IUnites* catalogue, const std::string& symbole, const std::string& modele);
// The unit of a quotient (a derivative: the ordinate's over the abscissa's); "" when neither has one
// or when they are the same.
std::string QuotientCatalogue(IUnites* catalogue, const std::string& numerateur, const std::string& denominateur);
// The unit of a product (an integral: the ordinate's times the abscissa's); "" when neither has one.
std::string ProduitCatalogue(IUnites* catalogue, const std::string& a, const std::string& b);
} // namespace unites_composees
