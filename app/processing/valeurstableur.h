// Spreadsheet cell values as text: what a cell shows (with or without its unit, at the column's
// precision) and how a typed text is read back (number, unit prefix, time words).
#pragma once

#include "shared/unites.h"

#include <string>

// The text of a value: NaN empty; without unit "+ Infinie"/"- Infinie" for infinities and the
// configured notation; with the unit's GUID text, the document's value-with-unit form.
// precision: -2 all digits, -1 the configured one, 1..9 that number of digits.
std::string TexteValeurTableur(double valeur, int32_t precision, bool avecUnite, const std::string& idfUnite);

// Reads a typed value in a unit (nullptr: no unit): "." and "," both decimal marks, a unit prefix
// ("5 ms", "3 kV") and, for time, "min", "h" and "j". False when the text is no value (the value is
// then unchanged). An empty text is not read here.
bool ValeurDepuisTexte(const std::string& texte, IUnite* unite, double& valeur);
