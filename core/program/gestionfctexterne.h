// External calculation functions: the definitions read from the installation's file (block
// "BLOC_FCT_EXT"), each naming a library of the installation's external-functions folder, its
// creation export and its parameters.
#pragma once

#include "core/base/xml/classsauvegarde.h"
#include "core/base/xml/collection.h"
#include "core/base/xml/stringlist.h"

#include <string>

class TDefinition_FctExterne : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    std::string FNom;
    std::string FNom_DLL;
    std::string FNom_Fct_DLL;
    std::string FNB_Courbe;
    std::string FDescriptif;
    TStringList FListeParametres;
    TStringList FListeHintParametres;

    // The creation export: Nom_Fct_DLL, or "Create_" + Nom when it is empty.
    std::string NomFctDLL() const;
    int NbParametres() const { return FListeParametres.Count(); }
};

class TCollectionFctExterne : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionFctExterne();
    TDefinition_FctExterne* Item(int index) const { return TCollection::Item<TDefinition_FctExterne>(index); }
    TDefinition_FctExterne* Ajoute() { return static_cast<TDefinition_FctExterne*>(Add()); }
};

class TGestionFctExterne : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "BLOC_FCT_EXT";

    TCollectionFctExterne FListe;

    // The definitions' names, one a line (CR LF).
    std::string FournirListe() const;

    // The installation's definitions file and external-functions folder (with its final "/"),
    // relative to the program; tests may point them elsewhere (empty texts restore them).
    static std::string CheminDefinitions();
    static std::string DossierBibliotheques();
    static void DefinitEmplacements(const std::string& definitions, const std::string& bibliotheques);

    // Reads the installed definitions file; false when there is none. A file, or its folder,
    // writable by group or others is refused with a clear message, as is a damaged file.
    bool LitInstallation();
    // The installed file's names, one a line; empty without the file or when it is refused.
    static std::string ListeInstallee();

    // The path of a definition's library: a bare file name of the external-functions folder, a
    // regular file that neither it nor its folder is writable by group or others; raises otherwise.
    static std::string CheminBibliotheque(const std::string& aNomDLL);
    // Raises when the file or folder at that path is writable by group or others (or absent).
    static void VerifieDroits(const std::string& aChemin, bool aDossier);
};
