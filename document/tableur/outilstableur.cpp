/*
 * Folds letter case, reads strict integers and cuts or joins lines for the formula code.
 * CleSansCasse defines the key; EgalSansCasse and THachageSansCasse take shortcuts on ASCII texts
 * that must agree with it, since two texts that compare equal have to hash alike. A change to the
 * folding therefore has to be made in all of them.
 */
#include "document/tableur/outilstableur.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/utf8.h"
#include "document/base/outils.h"
#include "document/base/routinesdocument.h"
#include "shared/safecall.h"

#include <charconv>

namespace tableur {

std::string CleSansCasse(std::string_view texte) {
    if (EstAscii(texte)) return melvane::MajusculesAscii(texte);
    std::u32string cp = VersCodePoints(std::string(texte));
    for (char32_t& c : cp) {
        // Each range lies 32 code points above its capitals, so é (0xE9) becomes É (0xC9). The two
        // exclusions have no capital 32 places below: 0xF7 is the division sign and 0x3C2 the
        // final sigma.
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;
        else if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
            c -= 0x20;
    }
    return VersUtf8(cp);
}

namespace {
inline char MajusculeAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
} // namespace

bool EgalSansCasse(std::string_view a, std::string_view b) {
    if (!EstAscii(a) || !EstAscii(b)) return CleSansCasse(a) == CleSansCasse(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (MajusculeAscii(a[i]) != MajusculeAscii(b[i])) return false;
    return true;
}

size_t THachageSansCasse::operator()(std::string_view texte) const {
    // FNV-1a over the key's bytes.
    auto hache = [](std::string_view cle, auto transforme) {
        uint64_t h = 14695981039346656037ull;
        for (char c : cle) {
            h ^= static_cast<unsigned char>(transforme(c));
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    };
    if (EstAscii(texte)) return hache(texte, MajusculeAscii);
    return hache(CleSansCasse(texte), [](char c) { return c; });
}

int32_t EntierStrict(std::string_view texte) {
    const std::string t = melvane::Trim(texte);
    const char* debut = t.data();
    const char* fin = t.data() + t.size();
    // std::from_chars accepts a minus sign but not a plus sign.
    if (debut != fin && *debut == '+') ++debut;
    int32_t v = 0;
    auto r = std::from_chars(debut, fin, v);
    // A lone "+" leaves nothing to read, a value outside int32_t sets r.ec, and "12a" leaves r.ptr
    // short of the end.
    if (debut == fin || r.ec != std::errc() || r.ptr != fin) {
        std::string m = i18n::_("« %s » n'est pas une valeur entière correcte");
        m.replace(m.find("%s"), 2, std::string(texte));
        throw EConvertError(m);
    }
    return v;
}

std::vector<std::string> Lignes(std::string_view texte) {
    return DecoupeLignes(texte);
}

std::string TexteLignes(const std::vector<std::string>& lignes) {
    std::string r;
    for (const auto& l : lignes) {
        r += l;
        r += "\r\n";
    }
    return r;
}

} // namespace tableur
