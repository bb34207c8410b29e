// Catalogue of the model kinds: display names, formula templates with marked parameters, and the
// fixed-size types of the fits.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TNomEtFormuleModelisation {
    std::string Nom;
    std::string Formule;
};

inline constexpr int NbModeles = 20;
// Largest number of adjusted parameters of a fit.
inline constexpr int MaxCoeff = 9;

enum TypeEtatNL : uint8_t { NLFixe = 0, NLActif = 1 };

// Vectors and matrices indexed from 1 (index 0 unused).
using ColonneReelleMaxCoeff = std::array<double, MaxCoeff + 1>;
using MatriceCarreMaxCoeff = std::array<ColonneReelleMaxCoeff, MaxCoeff + 1>;

struct TypeVarNL {
    std::string Nom; // empty: free entry
    double Valeur = 0;
    TypeEtatNL Etat = NLFixe;
    uint8_t Position = 0; // among the adjusted parameters, from 1; 0 = fixed
};
using TTableVarNL = std::array<TypeVarNL, MaxCoeff + 1>;

std::array<TNomEtFormuleModelisation, NbModeles>& ListeModeles();
// Rebuilds every entry (the names follow the language).
void InitListeModeles();
// Empty for a kind outside the catalogue.
std::string NomModele(int typeModele);
// Template of a kind; options is the degree (kind 3) or the harmonic count (16, 17); every "#" is
// removed unless garderMarques.
std::string FormuleModele(int typeModele, int options, const std::string& formuleUtilisateur,
                          bool garderMarques);
// Names of the delay and time-constant parameters of kinds 8 and 9.
const std::string& NomDelta();
const std::string& NomTau();
