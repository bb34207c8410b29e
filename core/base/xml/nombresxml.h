// Number texts of the object XML: the general 15-significant-digit form and its reading.
#pragma once

#include <string>
#include <string_view>

namespace nombresxml {
// Missing value: the NaN with bit pattern 0xFFF8000000000000.
double NaNManquant();
// General form, 15 significant digits, with the given decimal separator; "NAN", "INF", "-INF".
std::string ReelEnTexte(double valeur, char separateur);
// Accepts "." and "," as separator, "NAN", "INF", "+INF", "-INF"; false when the text is no number.
bool TexteEnReel(std::string_view texte, double& valeur);
} // namespace nombresxml
