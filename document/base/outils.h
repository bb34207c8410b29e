// Small text, number and identifier routines of the document library.
#pragma once

#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "shared/guid.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace melvane {

// Strict form: a malformed text raises "'%s' n'est pas une valeur GUID correcte".
TGUID StringToGuidStrict(std::string_view texte);
// Shortest text that reads back to the same double, with the user's decimal separator; "NAN", "INF",
// "-INF" for the special values.
std::string FloatToStrExact(double v);

// Blanks (space, tab, CR, LF and other control characters) removed at both ends.
std::string Trim(std::string_view s);
// Upper case of the letters a to z only.
std::string MajusculesAscii(std::string_view s);
// Equal without regard to the case of the letters a to z (other characters exactly).
bool EgalSansCasse(std::string_view a, std::string_view b);

// CRC-32 with the reflected table, start value all ones and no final inversion.
uint32_t Crc32Jam(const void* donnees, size_t taille, uint32_t crc = 0xFFFFFFFFu);

// Replaces every occurrence of `de` (exact) by `par`.
std::string RemplaceTout(std::string s, std::string_view de, std::string_view par);

} // namespace melvane
