#include "document/tableur/outilstableur.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/utf8.h"
#include "document/base/outils.h"
#include "document/base/routinesdocument.h"
#include "shared/safecall.h"

#include <charconv>

namespace tableur {

std::string CleSansCasse(std::string_view texte) {
    bool ascii = true;
    for (char c : texte)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return melvane::MajusculesAscii(texte);
    std::u32string cp = VersCodePoints(std::string(texte));
    for (char32_t& c : cp) {
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;
        else if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
            c -= 0x20;
    }
    return VersUtf8(cp);
}

int32_t EntierStrict(std::string_view texte) {
    const std::string t = melvane::Trim(texte);
    const char* debut = t.data();
    const char* fin = t.data() + t.size();
    if (debut != fin && *debut == '+') ++debut;
    int32_t v = 0;
    auto r = std::from_chars(debut, fin, v);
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
