// The program's command line: switches, the name given with "FNL:" and the document to open.
#pragma once

#include <string>
#include <vector>

// What a command line asks for (arguments without the program itself).
struct TLigneCommande {
    // Name given with "FNL:" (case kept); empty when none.
    std::string NomFNL;
    // Last argument that is no switch, exactly as passed; empty when none.
    std::string Document;
    bool ModeSkin = false;
    bool ModeDebug = false;
    bool ModeBE = false;
    bool ModeSuperviseur = false;

    static TLigneCommande Analyse(const std::vector<std::string>& arguments);
};

// Reads the process's command line: sets the latches it names, stores its document (when it has one)
// and its "FNL:" name.
void AnalyseLigneDeCommande(const std::vector<std::string>& arguments);
// The process's command line as analysed, with the latches' current state.
TLigneCommande LigneDeCommande();
// Puts back a state read with LigneDeCommande(), latches included: the only way a latch goes off,
// for a test that switched one on.
void RemetLigneDeCommande(const TLigneCommande& etat);

// A non-empty text becomes the command-line document; every call returns the stored document.
std::string FichierLigneDeCommande(const std::string& fichier = std::string());

// Each latch: a true argument sets it; every call returns it.
bool ModeSkin(bool active = false);
bool ModeDebug(bool active = false);
bool ModeBE(bool active = false);
bool ModeSuperviseur(bool active = false);
