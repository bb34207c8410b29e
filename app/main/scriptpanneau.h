// Test hook of the program: when the environment variable PIROX_SCRIPT_PANNEAU names a file, its
// lines are run as the user's actions on the acquisition panel once the window is shown, and what
// they find is written to the file named by PIROX_SCRIPT_RAPPORT. Message boxes are answered "yes"
// and their texts reported. Lines: "entrees n...", "points n", "te <duration>", "acquisition",
// "enregistre <file>", "ouvre <file>", "rapport", "quitte", and "attends courbes <n> <s>", "attends
// pret <s>", "attends rendu <s>" (events served until the document holds n curves, the card is lent
// to another program, or given back; s seconds at most). The report gives the checked inputs, the
// points, the period, the timing, each input's curve, the number of displays, "courbes n" (curves of
// the document), "carte <kind> pretee <0|1>", and "liste n": the curves the curve list shows.
// Also "statut" (the status bar's text, as "statut ..."), and
// "faute <kind> [point [count]]": programs a fault of the simulated Q7 box (kinds as the simulator
// names them: "FluxInterrompu", "MotPerdu", "MotDouble", "OctetPerdu"...; point: the point of the
// run a stream fault acts at, 0 by default; count: times it acts, 1 by default, -1 for good); the
// line "faute inconnue <kind>" is reported when the box does not know it.
// Processing windows (n: the window's number in the registry): "fenetre n" shows the window;
// "depose n <curve name>" and "depose2 n <curve name>" drop the curve of the curve list on its source
// (second source) panel through the real drop handler; "calcul n" presses its "Calcul"; "traitement n"
// reports "traitement <title> | visible|cachee | source <name> | resultat <name> | graphe <k>" (k the
// work plan's graph that shows the result, from 1; 0 for none).
#pragma once

class TFicheMainBase;
class TControleAcquisition;

class TScriptPanneau {
public:
    // Runs the script when one is named; true when it did.
    static bool LanceSiDemande(TFicheMainBase& fiche, TControleAcquisition& controle);
};
