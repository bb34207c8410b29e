// Catalogue of the formula language for the calculation sheet's "Liste des fonctions": one entry per
// function, operator, constant or directive with its arguments, result, limits, example and comment,
// read from "AideFeuilleDeCalcul.alt" (tag "AIDE_CALCUL"); each entry gives its help page.
#pragma once

#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"

#include <cstdint>
#include <string>
#include <vector>

enum TTypeFonctionCalcul : int32_t {
    TF_Aucun = 0,
    TF_DirectiveCompilation = 1,
    TF_FonctionBase = 2,
    TF_FonctionTrigo = 3,
    TF_FonctionSurCourbe = 4,
    TF_PortLogique = 5,
    TF_Constante = 6,
    TF_Operateur = 7,
    TF_Crochets = 8,
    TF_FonctionIntegreeCourbe = 9,
};

enum TTypeValeur : int32_t {
    TV_Aucun = 0,
    TV_Reel = 1,
    TV_Entier = 2,
    TV_TabReel = 3,
    TV_TabEntier = 4,
    TV_ReelouTabReel = 5,
    TV_EntierouTabEntier = 6,
    TV_Chaine = 7,
};
// The text shown for a value type (empty for none and for text).
std::string TexteTypeValeur(int32_t t);

struct TArgument {
    std::string Nom, Description;
    int32_t TypeValeur = TV_Aucun;
    bool Facultatif = false;
    std::string ValeurParDefaut;
    // Help paragraph, as rich text and as HTML.
    std::string ChainePourRichEdit() const;
    std::string ChainePourHtml() const;
};

class TTypeDescriptionFonction : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    std::string Nom, Description, Limite, Exemple, Commentaire;
    int32_t Resultat = 0;
    int32_t TypeFonction = TF_Aucun;
    std::vector<TArgument> TableauArgument;

    // One line per argument: name¤type¤description¤True|False¤default, CR LF after each.
    std::string Arguments() const;
    void SetArguments(std::string texte);
    // "sin(x)", "a + b", "a[b]"...
    std::string Titre() const;
    std::string ChainePourRichEdit() const;
    std::string ChainePourHtml() const;
};

class TCollectionDescriptionFonction : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionDescriptionFonction();
};

class TAideFonctionCalcul : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TAideFonctionCalcul();
    // Largest catalogue file read.
    static constexpr uint64_t TailleMax = 4u << 20;
    // An empty name or a missing file: an empty catalogue, no error. A file too large or unreadable
    // gives an empty catalogue and its reason (empty when none).
    std::string LireFichier(const std::string& aNomFichier);
    void EnregistrerFichier(const std::string& aNomFichier);
    void TrierFonction();
    // Names one a line; -1 every entry, 4 with 9, 7 with 8.
    std::vector<std::string> ChaineListeFonction(int32_t aType) const;
    int NbFonction(int32_t aType) const;
    // The n-th entry of exactly that kind; nullptr outside.
    const TTypeDescriptionFonction* Fonction(int32_t aType, int n) const;
    const TTypeDescriptionFonction* FonctionIndex(int i) const;
    int Nombre() const { return FListeFonction.Count(); }
    TTypeDescriptionFonction* Ajoute() { return static_cast<TTypeDescriptionFonction*>(FListeFonction.Add()); }

    TCollectionDescriptionFonction FListeFonction;
};
