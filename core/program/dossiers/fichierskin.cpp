/*
 * Picks the skin style sheet to load and reads it. CheminFichierSkin settles the folder and has
 * CheminSkinDans turn the stored name into a path confined to it. If the file or its name is then
 * refused, the first skin of the list is stored and used instead. LitFeuilleStyleSkin reads the
 * path so chosen. Nothing is kept between calls: settings come in through the context and a
 * changed name goes out through its callback.
 */
#include "core/program/dossiers/fichierskin.h"

#include "core/base/fichiers/fichierentree.h"
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {
std::string Majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string SansBlancs(std::string s) {
    const size_t d = s.find_first_not_of(" \t\r");
    if (d == std::string::npos) return {};
    s.erase(0, d);
    s.erase(s.find_last_not_of(" \t\r") + 1);
    return s;
}

bool FichierRegulier(const std::string& chemin) {
    struct stat st {};
    return !chemin.empty() && stat(chemin.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string AvecSeparateur(std::string d) {
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}
} // namespace

bool EstSkinValide(const std::string& nom, const std::string& listeSkinsValides) {
    const std::string liste =
        listeSkinsValides.empty() ? std::string(SkinValideParDefaut) : listeSkinsValides;
    const std::string cherche = Majuscules(nom);
    size_t debut = 0;
    for (;;) {
        // The options give the list one name a line, ended by CR (or LF).
        const size_t fin = liste.find_first_of("\r\n", debut);
        const std::string ligne =
            SansBlancs(liste.substr(debut, fin == std::string::npos ? fin : fin - debut));
        // Blank lines are skipped, so the empty piece between CR and LF is harmless and an empty
        // name never matches.
        if (!ligne.empty() && Majuscules(ligne) == cherche) return true;
        if (fin == std::string::npos) return false;
        debut = fin + 1;
    }
}

std::string NomSkinSur(const std::string& nom) {
    std::string r;
    for (unsigned char c : nom) {
        const bool sur = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == ' ' || c == '-' || c == '_' || c == '.' || c == '+' || c >= 0x80;
        if (sur) r += static_cast<char>(c);
    }
    // Done after the filter, since dropping "/" can bring dots to the front: "../x" becomes "..x",
    // then "x". With only dots and blanks left, npos erases everything.
    r.erase(0, r.find_first_not_of(". "));
    return r;
}

std::string CheminSkinDans(const std::string& dossier, const std::string& nom) {
    const std::string sur = NomSkinSur(nom);
    if (sur.empty() || dossier.empty()) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(dossier), ec);
    if (ec) return {};
    const fs::path chemin = fs::path(AvecSeparateur(dossier) + sur + ExtensionSkin);
    const fs::path reel = fs::weakly_canonical(chemin, ec);
    if (ec) return {};
    // A link in the folder must not lead elsewhere.
    const std::string b = AvecSeparateur(base.string()), r = reel.string();
    // The base ends with "/", so a sibling such as "/a/Skin2" is not taken for "/a/Skin".
    if (r.compare(0, b.size(), b) != 0) return {};
    return chemin.string();
}

std::string CheminFichierSkin(const TContexteSkin& c) {
    const std::string dossier = AvecSeparateur(
        c.RepertoireSkin.empty() ? AvecSeparateur(c.RepertoireExe) + "Skin/" : c.RepertoireSkin);
    const std::string chemin = CheminSkinDans(dossier, c.NomSkin);
    // ModeSkin waives both the file test and the list test, but not the confinement to the folder.
    if (!chemin.empty() &&
        ((FichierRegulier(chemin) && EstSkinValide(c.NomSkin, c.ListeSkinsValides)) || c.ModeSkin))
        return chemin;
    if (c.EnregistreNomSkin) c.EnregistreNomSkin(c.PremierSkinDeListe);
    // Not tested for existence: a missing file shows up as an empty style sheet when read.
    return CheminSkinDans(dossier, c.PremierSkinDeListe);
}

std::string LitFeuilleStyleSkin(const std::string& chemin) {
    std::string r;
    if (fichierentree::LitFichier(chemin, r, TailleMaxSkin) != fichierentree::TRefus::Aucun) return {};
    return r;
}
