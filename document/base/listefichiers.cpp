/*
 * Helpers for lists kept one definition per file: they build file names, test on path text whether
 * a file lies in a folder, and load a definition once its tags are found.
 */
#include "document/base/listefichiers.h"

namespace listefichiers {

std::string NomSur(std::string_view texte) {
    std::string r;
    for (char c : texte) {
        // With a signed char, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\')
            r += '-';
        else if (u < 0x20 || u == 0x7F || std::string_view(":*?\"<>|").find(c) != std::string_view::npos)
            r += '_';
        else
            r += c;
    }
    while (!r.empty() && (r.front() == '.' || r.front() == ' ')) r.erase(r.begin());
    // 255 bytes per name, with room for the suffix and a disambiguating identifier.
    constexpr size_t Max = 160;
    if (r.size() > Max) {
        // r[n] is the first byte dropped: if a three-byte character fills 159 to 161, n steps back
        // to 159 and the whole character goes.
        size_t n = Max;
        while (n > 0 && (static_cast<unsigned char>(r[n]) & 0xC0) == 0x80) --n;
        r.resize(n);
    }
    // A text of only dots and spaces, such as "..", ends up empty above.
    if (r.empty()) r = "_";
    return r;
}

bool DansDossier(const std::string& chemin, const std::string& dossier) {
    std::error_code ec;
    const auto c = std::filesystem::absolute(chemin, ec).lexically_normal();
    if (ec) return false;
    const auto d = std::filesystem::absolute(dossier, ec).lexically_normal();
    if (ec) return false;
    const auto rel = c.lexically_relative(d);
    // The folder itself gives "." and is refused; whole components are compared, so a file named
    // "..x" counts as inside.
    return !rel.empty() && *rel.begin() != ".." && rel.native() != ".";
}

void LitDefinition(TInterface_ObjectSauvegarde& objet, const std::string& chemin, const std::string& tag) {
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    if (!fichierblocs::LitTexte(chemin, texte, taille, bom))
        throw std::runtime_error(i18n::_("Impossible d'ouvrir le fichier : ") + chemin);
    if (texte.find("<" + tag) == std::string::npos || texte.find("</" + tag + ">") == std::string::npos)
        throw std::runtime_error(Remplace(i18n::_("L'élément %s est absent du fichier"), tag));
    objet.SetDataXML(tag, texte);
}

std::string Remplace(std::string texte, const std::string& valeur) {
    const size_t p = texte.find("%s");
    if (p != std::string::npos) texte.replace(p, 2, valeur);
    return texte;
}

} // namespace listefichiers
