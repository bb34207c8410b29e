// The formula language as users write it: every function, operator, constant and directive with its
// help (arguments, result, limits, example). The calculation sheet's "Liste des fonctions" file is
// written from this table at build time, and the tests hold the engine's own names against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Kinds and value types share the catalogue file's numbers.
enum TTypeElementLangage : int32_t {
    EL_Autre = 0,
    EL_Directive = 1,
    EL_Base = 2,
    EL_Trigo = 3,
    EL_Courbe = 4,
    EL_Logique = 5,
    EL_Constante = 6,
    EL_Operateur = 7,
    EL_Crochets = 8,
    EL_CourbeIntegree = 9,
};
enum TTypeValeurLangage : int32_t {
    VL_Aucun = 0,
    VL_Reel = 1,
    VL_Entier = 2,
    VL_TabReel = 3,
    VL_TabEntier = 4,
    VL_ReelouTabReel = 5,
    VL_EntierouTabEntier = 6,
    VL_Chaine = 7,
};

struct TArgumentLangage {
    std::string Nom;
    int32_t Type = VL_Aucun;
    std::string Description;
    bool Facultatif = false;
    std::string Defaut;
};

struct TElementLangage {
    std::string Nom;
    int32_t Type = EL_Autre;
    std::string Description;
    std::vector<TArgumentLangage> Arguments;
    int32_t Resultat = VL_Aucun;
    std::string Limite, Exemple, Commentaire;
    // The engine's functions behind it: parser functions (upper case) and special calls ("FCT_DERIV"),
    // the ones the rewriting produces included. "#BR#" in texts marks a line break.
    std::vector<std::string> NomsMoteur;
};

// In the order of the table (not sorted).
const std::vector<TElementLangage>& ElementsLangage();
