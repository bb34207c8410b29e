// Test hook of the program: when the environment variable PIROX_SCRIPT_PANNEAU names a file, its
// lines are run as the user's actions on the acquisition panel once the window is shown, and what
// they find is written to the file named by PIROX_SCRIPT_RAPPORT. Message boxes are answered "yes"
// and their texts reported. Lines: "entrees n...", "points n", "te <duration>", "acquisition",
// "enregistre <file>", "ouvre <file>", "rapport", "quitte".
#pragma once

class TFicheMainBase;
class TControleAcquisition;

class TScriptPanneau {
public:
    // Runs the script when one is named; true when it did.
    static bool LanceSiDemande(TFicheMainBase& fiche, TControleAcquisition& controle);
};
