// Which skin file to load. Skins are Qt style sheets stored as "<name>.bsf" in the skin folder; the
// name comes from the user's settings, so it is reduced to safe characters and must resolve inside
// that folder.
#pragma once

#include <functional>
#include <string>

// Default of the valid-skin list when the setting is empty.
inline constexpr const char* SkinValideParDefaut = "XP Bleu";
inline constexpr const char* ExtensionSkin = ".bsf";
// Longest style sheet read from a skin file.
inline constexpr size_t TailleMaxSkin = 4u << 20;

// True when the name, without regard to case, is one of the lines of the list (the default list when
// the list is empty).
bool EstSkinValide(const std::string& nom, const std::string& listeSkinsValides);

// The skin name reduced to the characters a file name may safely hold: letters, digits, blanks, "-",
// "_", "." and "+" (no separators, no leading dot); empty when nothing is left.
std::string NomSkinSur(const std::string& nom);

// The path of skin file `nom` in folder `dossier`, or empty when it would resolve outside the folder.
std::string CheminSkinDans(const std::string& dossier, const std::string& nom);

struct TContexteSkin {
    std::string RepertoireSkin;     // the local layer's skin folder; empty: <executable folder>/Skin/
    std::string RepertoireExe;      // with its trailing "/"
    std::string NomSkin;            // the stored skin name
    std::string ListeSkinsValides;  // lines of valid skin names
    bool ModeSkin = false;          // the "SKIN" command-line switch
    std::string PremierSkinDeListe; // first skin of the options window's list
    // Stores a new skin name (the settings).
    std::function<void(const std::string& nom)> EnregistreNomSkin;
};

// The skin file to load: the stored skin when its file exists and it is valid (or the "SKIN" switch
// is on), otherwise the first skin of the list, which becomes the stored skin.
std::string CheminFichierSkin(const TContexteSkin& contexte);

// The style sheet of a skin file; empty when the file is missing, unreadable or too large (the
// window then keeps the default look).
std::string LitFeuilleStyleSkin(const std::string& chemin);
