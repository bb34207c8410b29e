// Small text routines shared by the spreadsheet formulas and the calculation sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tableur {

// Key under which formula texts compare without regard to letter case (ASCII, Latin-1 and Greek
// letters folded to capitals).
std::string CleSansCasse(std::string_view texte);
// Whether both texts have the same key; plain ASCII texts are compared in place.
bool EgalSansCasse(std::string_view a, std::string_view b);
// Hash and equality of keys for the tables indexed by texts without regard to letter case (looked up
// with any string view, without building the key of ASCII texts).
struct THachageSansCasse {
    using is_transparent = void;
    size_t operator()(std::string_view texte) const;
};
struct TEgalSansCasse {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EgalSansCasse(a, b); }
};

// A decimal integer, possibly signed, blanks around allowed; anything else raises the conversion
// error with the text.
int32_t EntierStrict(std::string_view texte);

// Lines of a text (CR, LF or CR LF end a line; a final line break adds no empty line).
std::vector<std::string> Lignes(std::string_view texte);
// Each line followed by CR LF.
std::string TexteLignes(const std::vector<std::string>& lignes);

} // namespace tableur
