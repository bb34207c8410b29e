// The unit a result takes from those of its operands, as identifiers of the document's unit
// catalogue (GUID texts). A unit the catalogue lacks ("V/s") is added to the session's user units
// with its symbol as name (saved documents carry it).
#pragma once

#include <string>

namespace unites_resultat {
// No unit: an empty text or the null identifier.
bool SansUnite(const std::string& idf);
// The unit of a quotient (a derivative: the ordinate's over the abscissa's); "" when neither has one
// or when they are the same.
std::string Quotient(const std::string& numerateur, const std::string& denominateur);
// The same, raising what the catalogue raises.
std::string QuotientCatalogue(const std::string& numerateur, const std::string& denominateur);
// The symbol of a unit, "" for none.
std::string Symbole(const std::string& idf);
} // namespace unites_resultat
