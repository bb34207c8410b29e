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

struct ICourbe1D;
// The digits a time column needs by default so that consecutive times never read the same: after
// the decimal point in decimal notation (typeNotation not 0), significant ones in engineering
// notation; -1 (the configured digits) for a column that is not in seconds or has fewer than two
// distinct times. Never fewer than the configured `defaut` digits, at most 9.
int32_t PrecisionTemps(ICourbe1D* variable, const std::string& idfUnite, int32_t typeNotation, int32_t defaut);
