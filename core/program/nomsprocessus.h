// Process-wide names and folders of the program, fixed once at start.
//
// The program finds its own files relative to its executable (<prefix>/bin/pirox): libraries in
// <prefix>/lib/pirox/ObjetCOM/, read-only data in <prefix>/share/pirox/. What it writes goes under
// $XDG_CONFIG_HOME/pirox/ (options) and $XDG_DATA_HOME/pirox/ (user data). The lock and the sockets
// of the running instances live in a private folder of mode 0700 ($XDG_RUNTIME_DIR/pirox/, or
// pirox-<uid> in the temporary folder).
#pragma once

#include "core/program/lignecommande.h"

#include <string>
#include <vector>

// The environment variables the folders depend on.
struct TEnvironnement {
    std::string Home;
    std::string XdgConfigHome;
    std::string XdgDataHome;
    std::string XdgRuntimeDir;
    std::string TmpDir;
    unsigned Uid = 0;

    static TEnvironnement DuProcessus();
};

struct TNomsProcessus {
    std::string NomApplication; // executable name without suffix, or the "FNL:" name
    std::string NomBase;        // application name without blanks and "-"
    std::string NomMutex;       // base name + "Mutex"
    std::string RacineRegistre; // key root of the settings: "\software\TAVOMIREL\" + application name

    // Folders, each with a trailing "/".
    std::string RepertoireExe;             // folder of the executable
    std::string RepertoireObjetCOM;        // libraries loaded at run time
    std::string RepertoireData;            // read-only data (units, sensors, defaults, translations)
    std::string RepertoireOptionsDefaut;   // read-only configuration defaults, copied on first start
    std::string RepertoireSkin;            // skins
    std::string RepertoireOptions;         // configuration files written by the program
    std::string RepertoireDataUtilisateur; // data written by the program
    std::string RepertoireTravail;         // documents
    std::string RepertoireVideo;           // videos
    std::string RepertoirePrive;           // single-instance lock and instance sockets

    // Configuration files: options folder + base name + suffix.
    std::string FichierCfg, FichierCfl, FichierOpt, FichierChr, FichierLng;

    // Forms every name from the executable's path, the command line and the environment.
    static TNomsProcessus Forme(const std::string& cheminExe, const TLigneCommande& ligne,
                                const TEnvironnement& env);

    // Creates the folders the program writes into (options, user data, work, videos).
    void CreeRepertoiresEcriture() const;
};

// Full path of the running executable (/proc/self/exe).
std::string CheminExecutable();

// Reads the command line (AnalyseLigneDeCommande), fixes the process's names and folders, and sets
// the language file to the options folder's (which applies the language it holds).
void InitialiseNoms(const std::vector<std::string>& arguments);

// The process's names; formed without arguments when InitialiseNoms was not called.
const TNomsProcessus& Noms();
inline const std::string& NomApplication() {
    return Noms().NomApplication;
}

// Help files of the program, formed when the main window is created. A help file is installed as
// the HTML folder named like it without ".chm" (its pages start at index.html).
struct TCheminsAide {
    std::string FichierAide;       // "Aide " + base name + "_" + language suffix + ".chm"
    std::string CheminAide;        // help folder + that name
    std::string DossierAideHTML;   // the installed HTML folder of that name, empty when absent
    std::string AideFeuilleCalcul; // data folder + "AideFeuilleDeCalcul.alt"
    std::string DossierAideHTMLFeuilleCalcul; // its HTML folder, empty when absent

    // repertoireData: the local layer's data folder when set, else the program's; extLangue:
    // "FRA", "ENU", "ESP" or "ARA".
    static TCheminsAide Forme(const TNomsProcessus& noms, const std::string& repertoireData,
                              const std::string& extLangue);
};
