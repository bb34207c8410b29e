// Test hook of the program: when the environment variable PIROX_SCRIPT_PANNEAU names a file, its
// lines are run as the user's actions once the window is shown, one after the other, and what they
// find is written to the file named by PIROX_SCRIPT_RAPPORT. A line that opens a modal window lets
// the next lines run inside it. Lines:
//   "entrees n...", "points n", "te <duration>": the acquisition panel's inputs, points, period;
//   "saisie <object name> <entree|tab|clic|f9> [text]": the visible line edit (or editable combo box's
//     line edit) of that name given the
//     focus (its window active first, a minute at most), its text selected and deleted, the text typed key
//     by key (as the field filters keys), then the field left as the user leaves it: Enter, Tab, a
//     click in the next line edit of its window that takes the focus on a click, or F9 (the main menu's
//     item of that key) with the focus still in the field; "saisie <name> : absent" or "saisie <name>
//     : fenêtre inactive" when it cannot;
//   "acquisition", "enregistre <file>", "ouvre <file>", "rapport", "quitte";
//   "marque <text>": reports "marque <text>" (a test acting from outside waits for it);
//   "utilisateur": the script ends there and the program goes on as without one: its questions and
//     file dialogs show and wait for the user (real keys);
//   "ouvre fond <file>": the open starts once the line is over and the next lines run while the file
//     is read on its own thread ("attends menus <s>" then waits for the open's end); "lecture retiens":
//     the next document reads hold after their first piece until "lecture lache"; "lecture attends"
//     waits until a read holds, "lecture echap" until it holds and its progress window (an open's or
//     an import's) shows, then presses Escape there (120 s at most; both report "lecture <attends|echap> retenue|non retenue");
//   "ping": reports "ping lecture <0|1> | <caption>" (1: a document is being read on its thread
//     meanwhile; the main window's caption names the open document);
//   "memoire": reports "memoire <n> Mio", the peak of the program's resident memory;
//   "remplace <file> <source>": the file replaced as another program's save replaces it (a copy of
//     the source renamed over it; "remplace <file> : <reason>" when it fails);
//   "acquisition fond": the run starts once the line is over and the next lines run during it (the
//     run serves the events; "pause" and "attends fin <s>" then wait without holding it up);
//   "fond <line>": the line runs once this one is over and the next lines run while it serves the
//     events (a fit, the calculation sheet's run); "attends menus <s>" waits for its end;
//   "menu <captions>": clicks a main-menu item found by its captions from the menu bar, separated
//     by "|", "&" and outer blanks ignored ("menu Outils|Copie Graphique"); an item that cannot be
//     clicked is reported "menu <captions> : absent", "... : caché" or "... : désactivé".
//   "reponse <oui|non|ok|annuler>", "reponse texte <text>": the answer to the next question (a
//     message box or a question asking for a text); several lines queue in order. Without a queued
//     answer a message box is answered "oui" and a text question cancelled. Each message box is
//     reported "message <text>", each text question "question <title>". A file dialog of a window
//     takes the next queued text as the file's path (cancelled without one) and is reported
//     "dialogue <title>".
//   "controle <object name> [value]": in the open windows, the visible control of that name: a
//     button is clicked (a check box or radio button set to the value "1" or "0" when one is
//     given), a checkable group box is ticked by "1", a spin box, combo box (index, chosen as the
//     user chooses an item; an editable one takes a value that is no number as a typed text), list (row),
//     tab control (page index), line edit or text box takes the value (a duration or a value with a unit
//     as the field is left; a rich-text box's lines separated by " / ");
//     a slider takes it too.
//   "clic <object name>": clicks that visible button once the line is over, so that a modal window
//     it opens runs the next lines ("clic <name> : absent" without it); another control (a clickable
//     picture) gets the left button pressed and released on its middle.
//   "focus <object name>": gives that visible control the keyboard focus, as a click in it does, so
//     that the user's real keys go there ("focus <name> : absent" without it).
//   "valeur <object name>": reports "valeur <name> <value>" of such a control ("absent" without it);
//     a list box reports its row count and its current row's text, a rich-text box its text (lines
//     separated by " / ").
//   "menus": reports "menus | <caption> | ...", the visible menus of the menu bar (their language).
//   "visibles": reports "visibles <n> | <title> | ...": the visible work-plan windows, then the titles
//     of the windows shown beside the main window; "attends seule <n> <s>" waits until the main window
//     is the only one shown, with n work-plan windows visible. "fermeture <title>": reports
//     "fermeture <title> | <x> <y>", the screen point of that work-plan window's close button.
//   "presse-papiers": reports "presse-papiers <w>x<h> ecran <W>x<H>", the clipboard's picture size
//     and the screen's.
//   "attends courbes <n> <s>", "attends pasapas <n> <s>", "attends pret <s>", "attends rendu <s>",
//     "attends carte <s>", "attends menus <s>", "attends fichier <file> <s>",
//     "attends demandespas <n> <s>": events served until the file exists (written by another program),
//     the document holds n curves, the step-by-step run holds n points, the step windows have carried
//     out n step requests since the start (failed ones included), the card is lent to
//     another program, given back, or present (its state looked at again as the idle work does: a box
//     another program held is taken once free), or every item clicked by "menu" has returned (s
//     seconds at most; for "menus" the script's next lines are held back, so that none runs inside
//     the item's action). "presence": "presence 1" when the card answers, else "presence 0". The report gives
//     the checked inputs, the points, the period, the timing, each input's curve, the number of displays,
//     "courbes n" (curves of the document), "carte <kind> pretee <0|1>", and "liste n": the curves the curve
//     list shows.
//   "statut": the status bar's text, as "statut ...";
//   "suis popups": from then on each pop-up (a menu) is reported as it shows and hides, "popup <montre|
//     cache> <class>", written at once (a test driving real keys and clicks waits for it); the line
//     itself reports "barre <caption> | <x> <y>" for each menu of the menu bar and "graphe | <x> <y> <w>
//     <h>" for each graph window shown (on the screen; the items' middles);
//   help pages are not opened while a script runs: each one asked for is reported "page d'aide <path>";
//   "ouvreur bureau": from then on they are opened by the desktop's opener as without a script, and
//     "attends aide <s>" serves the events until the openers started have ended (s seconds at most);
//   "aide [<object name>]": presses F1 in the active window: on its focused control (else the window
//     itself), or on the visible control of that name given the focus first; F1 asks for the page of
//     the nearest help context ("aide [<name>] : absent" without such a window or control);
// "faute <kind> [point [count [letter [after]]]]": programs a fault of the simulated Q7 box (kinds as the
// simulator names them: "FluxInterrompu", "MotPerdu", "MotDouble", "OctetPerdu"...; point: the point of
// the run a stream fault acts at, 0 by default; count: times it acts, 1 by default, -1 for good, 0 takes
// back the faults of that kind; letter: the command it waits for, "-" for none, "A" aiming a stream
// fault at the single readings' answers; after: the stream points the box sends before the fault
// wakes, 0 by default); the line "faute inconnue <kind>" is reported when the box does not know it.
// "rebranche": plugs the simulated Q7 box in again (after the fault "Debranchement" pulled it out), its
// plug event handled at once ("attends carte" then waits for the card).
// Processing windows (n: the window's number in the registry): "fenetre n" shows the window;
// "depose n <curve name>" and "depose2 n <curve name>" drop the curve of the curve list (turned to its
// page) on its source (second source) panel through the real drop handler; "calcul n" presses its "Calcul"; "traitement n"
// reports "traitement <title> | visible|cachee | source <name> | resultat <name> | graphe <k> | unite
// <u>" (k the work plan's graph that shows the result, from 1; 0 for none; u the symbol of the
// result's unit, "-" for none).
// Modelling window (22): "modele <number>" chooses that model of the catalogue through the choice
// dialog; "modelisation" reports "modelisation <visible|cachee> | modele <name> | source <name> |
// resultat <name> <points> | graphe k | <parameter>=<value>... | ecart <v> | correlation <v> | arret <0|1> |
// affiche <labels>" (arret 1: the last fit was stopped by Escape); its parameter fields: see
// app/processing/scriptmodelisation.h.
// Differential equations window (38): "equadiff calcul" presses its "Calcul"; "equadiff" reports
// "equadiff <visible|cachee> | <title> | <solution> <points> graphe k | <derivative> <points> graphe k"
// ("-" for a curve that does not exist).
// Fourier window (32): "fft" reports "fft <visible|cachee> | source <name> | resultat <name> <points> |
// graphe k | pic <abscissa of the largest line after line 0, "-" without result> | type <t> | fenetre
// <w> | selection <s> | plage <p> | recalcul <0|1>" (the indexes of its choices); "fft hauteur" reports
// "fft hauteur <value of that largest line, "-" without result>"; "fft echantillons" reports "fft
// echantillons <n> | x <abscissas> | y <ordinates>" of the samples it analyses ("-" without source).
// The vectors window (31): "vecteurs", see app/processing/scriptvecteurs.h.
// The study board and the motor module's windows ("platine", "ouverte <name>"): see app/rx4/scriptplatine.h.
// Synthesis windows (choice 33, windows 34 to 37): "synthese" reports, for each one made so far,
// "synthese n <visible|cachee> | <title>", followed for the four synthesis windows by " | source <name>
// | resultat <name> <points> | graphe k | emission <0|1>" (1: its emission button is shown).
// The spreadsheet's "tableur" lines: see app/processing/scripttraitement.h.
// The spectrogram and spectral kinetics lines ("spectro", "cinetique"): see app/processing/scriptfiches3d.h.
// Calculation sheet of the work plan: "feuille ligne <text>" adds a line to its editor; "feuille
// calcul" runs the sheet and then reports as "feuille" does (lines after it may run during the run,
// which serves the events); "feuille" reports "feuille <visible|cachee> | <line> => <result> | ...".
// Displays, automatic measures and dashboard (n from 1 to 4): "afficheur n <curve name>" and "mesure n
// <curve name>" drop the curve of the curve list on display n of the displays window or on automatic-
// measurement window n through the real drop handler ("... : refusé" when it is not taken);
// "afficheurs" reports "afficheur n <GUID> <value shown>" for each shown display ("afficheurs absent"
// without the window), "afficheurs texte" the same followed by " | <the six figures as shown, a blank
// as "_", "." where the point is lit> | <the information text>"; "mesures" reports "mesure n <GUID>
// <min> <max> <min as shown>" for each shown measurement window; "tableau" reports "tableau i |
// <header> | <value> | lectures k" for each input the dashboard shows (i from 0; k readings so far),
// or "tableau absent"; "tableau attends <n> <s>" waits until it has made n readings (s seconds at
// most); "extremes i" reports "extremes i <GUID> <min> <max> <last> <points>" of input
// i's curve (NaN values passed over).
// The synchronised capture's lines ("capture"): see app/video/scriptcapture.h.
// The icon bar, mosaic, notes sheet and printing lines: see app/main/scriptfenetres.h.
// The clipboard filled with a kind of contents and the windows' pastes ("presse-papiers <kind>",
// "coller"): see app/main/scriptcollage.h.
// The import window's lines: see app/main/scriptimportexport.h.
// Where the windows open and whether their texts fit ("action", "placement", "textes",
// "fermefenetres", "ecran"): see app/main/scriptplacement.h.
// The screen's pixels and the labels' places ("image", "etiquettes"): see app/main/scriptimage.h.
// The chronometer, acquisition markers and box tool lines: see app/acquisition/scriptoutilsboitier.h.
// The sensor detection's line "detection": see app/capteurs/scriptcapteurs.h.
// The smart sensors' calibration windows ("etalonnage-q7"): see app/capteurs/scriptetalonnageq7.h.
// The edition frames' lines (nerve study, brake, stepper motor): see app/acquisition/scriptframesedition.h.
// The smart sensors of the simulated box, the sensor mode windows and the sensor editor: see
// app/capteurs/scriptcapteurs.h.
// Graphs (n: the work plan's graph window, from 1): "graphe n menu <item>", "graphe n presse|deplace|
// relache <x> <y>" (the mouse on the plotting pane at curve coordinates), "graphe n calibre", "graphe n
// rapport", "graphe n pointeur" and "constante <name>": see app/graph/scriptgraphe.h.
#pragma once

class TFicheMainBase;
class TControleAcquisition;

class TScriptPanneau {
public:
    // Runs the script when one is named; true when it did. Editions without a card have no
    // acquisition control: the lines about the panel and the card then find nothing.
    static bool LanceSiDemande(TFicheMainBase& fiche, TControleAcquisition* controle);
    // Called by a line that waits for a state: the same line runs again after ms milliseconds
    // instead of the next one, so that the windows (a modal one too) keep running meanwhile.
    static void Rejoue(int ms);
    // Called before the start when a script is named: each modal window shown before the script runs
    // (the start's message boxes and questions) is reported "demarrage <class> | <text> | splash <0|1>
    // | vu <percent>" once the screen shows it, or after a minute (splash 1: the splash screen shows
    // where it lies; vu: the share of its pixels the screen shows as it draws them), then answered by
    // Enter as the user would; the report is opened then.
    static void SurveilleDemarrage();
};
