// Writes the signed declaration files of every edition (<edition>.cfg for the shared layer,
// <edition>.cfl for the local one) from the tables of this folder.
// Usage: pirox_options <folder of the tables> <output folder>
#include "core/base/configuration/configurationfonction.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
// One row of a declaration table. The field order matters, because Declarations fills the struct
// by position.
struct TDeclaration {
    int32_t cle = 0;
    std::string nom, categorie, sousCategorie, defaut;
    bool option = false;
};

// getline yields nothing after a final separator, so the empty last field is added by hand: "a|b|"
// gives "a", "b" and "". An empty line gives no field at all.
std::vector<std::string> Champs(const std::string& ligne, char sep) {
    std::vector<std::string> c;
    std::string s;
    std::istringstream f(ligne);
    while (std::getline(f, s, sep))
        c.push_back(s);
    if (!ligne.empty() && ligne.back() == sep) c.emplace_back();
    return c;
}

std::vector<std::string> Lignes(const std::string& chemin) {
    std::ifstream f(chemin);
    if (!f) throw std::runtime_error("table absente : " + chemin);
    std::vector<std::string> l;
    std::string s;
    while (std::getline(f, s)) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if (!s.empty() && s[0] != '#') l.push_back(s);
    }
    return l;
}

std::vector<TDeclaration> Declarations(const std::string& chemin) {
    std::vector<TDeclaration> d;
    for (const std::string& l : Lignes(chemin)) {
        std::vector<std::string> c = Champs(l, '\t');
        // Short rows are padded with empty fields, so trailing columns may be left out; a missing
        // option column reads as false. The first column must start with a number, or stoi throws.
        if (c.size() < 6) c.resize(6);
        // The default is column 5 and the option mark column 4, swapped here to follow the struct.
        d.push_back({std::stoi(c[0]), c[1], c[2], c[3], c[5], c[4] == "O"});
    }
    return d;
}

void Ecrit(const std::string& fichier, const std::string& nomLogiciel, const std::vector<TDeclaration>& decl,
           const std::map<int32_t, std::string>& surcharges) {
    // The old file goes before the configuration object receives its path, so none of its content
    // can carry over. A file that does not exist is no error.
    std::filesystem::remove(fichier);
    TConfiguration_Fonction c(nomLogiciel, false, std::string(), fichier);
    // Writing is left to the Ecriture call below, reached only once all the declarations have been
    // added.
    c.FSaveOnDestroy = false;
    for (const TDeclaration& d : decl) {
        // An override replaces the table's default for its key. A key that the table does not
        // declare has no effect.
        auto s = surcharges.find(d.cle);
        const std::string defaut = s == surcharges.end() ? d.defaut : s->second;
        c.Ajoute(d.cle, d.nom, d.sousCategorie, TVariantConfig::DepuisTexte(defaut),
                 d.option ? EtatBit(EF_Option) : TEtatsFonction{0}, std::string(), d.categorie);
    }
    c.Ecriture();
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage : pirox_options <tables> <sortie>\n");
        return 2;
    }
    try {
        const std::string tables = std::string(argv[1]) + "/", sortie = std::string(argv[2]) + "/";
        std::filesystem::create_directories(sortie);
        const std::vector<TDeclaration> fonctions = Declarations(tables + "fonctions.txt");
        const std::vector<TDeclaration> local = Declarations(tables + "local.txt");
        for (const std::string& l : Lignes(tables + "editions.txt")) {
            const std::vector<std::string> c = Champs(l, '\t');
            if (c.size() != 3) throw std::runtime_error("ligne d'édition incorrecte : " + l);
            std::map<int32_t, std::string> surcharges;
            // A lone "-" means that the edition has no overrides.
            if (c[1] != "-")
                for (const std::string& s : Champs(c[1], '|')) {
                    // Splits at the first '=', so a value may contain others: "12=a=b" sets key 12
                    // to "a=b". A value cannot contain '|', which separates the overrides, and the
                    // last of two entries with the same key wins.
                    const size_t egal = s.find('=');
                    if (egal == std::string::npos) throw std::runtime_error("surcharge incorrecte : " + s);
                    surcharges[std::stoi(s.substr(0, egal))] = s.substr(egal + 1);
                }
            Ecrit(sortie + c[0] + ".cfg", c[0], fonctions, surcharges);
            // The overrides of the second column apply to the .cfg file only. Here the third
            // column replaces the default of key 0, provided local.txt declares that key.
            Ecrit(sortie + c[0] + ".cfl", c[0], local, {{0, c[2]}});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pirox_options : %s\n", e.what());
        return 1;
    }
    return 0;
}
