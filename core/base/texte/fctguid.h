// GUID texts: every identifier of a curve, display, graph, sensor or unit is a GUID written as
// braced text, so reading one must never fail.
#pragma once

#include "shared/guid.h"

#include <string>
#include <string_view>

struct TFctGuid {
    // The GUID of a braced text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hexadecimal digits in either
    // case, blanks around allowed); the null GUID for anything else. Never raises.
    static TGUID StringToGuidSecurise(std::string_view aTextGuid) noexcept;
    static bool GuidIdentique(const TGUID& aGuid1, const TGUID& aGuid2) noexcept;
    static bool GuidisNull(const TGUID& aGuid) noexcept;
    static bool StringGuidisNull(std::string_view aGuid) noexcept;
};

// The braced text of a GUID, capital hexadecimal digits (38 characters).
std::string GUIDToString(const TGUID& guid);
// Reads a braced GUID text; false for anything else.
bool TryStringToGUID(std::string_view texte, TGUID& guid) noexcept;
// A new random identifier (version 4).
TGUID CreeGuid();
