// Small text routines of the object XML serializer.
#pragma once

#include <string>
#include <string_view>

namespace textexml {
// "&", "<" and ">" as entities, so that values holding them survive a save.
void AjouteEchappe(std::string& sortie, std::string_view valeur);
std::string Echappe(std::string_view valeur);
// Reverse of Echappe; other "&" sequences are kept as written (files from older writers).
std::string Desechappe(std::string_view valeur);
std::string MajusculesAscii(std::string_view texte);
bool EgalSansCasseAscii(std::string_view a, std::string_view b);
// Leading and trailing blanks and control characters removed.
std::string_view Trim(std::string_view texte);
} // namespace textexml
