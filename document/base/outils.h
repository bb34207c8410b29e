// Small text, number and identifier routines of the document library.
#pragma once

#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/base/xml/textexml.h"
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
inline std::string Trim(std::string_view s) { return std::string(textexml::Trim(s)); }
// Upper case of the letters a to z only.
inline std::string MajusculesAscii(std::string_view s) { return textexml::MajusculesAscii(s); }
// Equal without regard to the case of the letters a to z (other characters exactly).
inline bool EgalSansCasse(std::string_view a, std::string_view b) { return textexml::EgalSansCasseAscii(a, b); }

// Replaces every occurrence of `de` (exact) by `par`.
std::string RemplaceTout(std::string s, std::string_view de, std::string_view par);

} // namespace melvane
