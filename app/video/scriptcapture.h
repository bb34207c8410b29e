// Lines of the program's test script hook for the synchronised capture of the advanced window (see
// app/main/scriptpanneau.h); "capture absent" when the work plan has no advanced window:
//   "capture": reports "capture <visible|cachee> | traitement <n> | mode <capture|lecture> | camera
//     <0|1> | images <frames of the video read> | piste <0|1> | position <p> | deltat <ms> | periode
//     <seconds per frame> | marqueur <the graphs' video time, nan for none> | fichier <video read> |
//     codec <the recordings' codec>";
//   "capture onglet <capture|lecture>": clicks that tab;
//   "capture position <n>": moves the track bar to frame n;
//   "capture attends lecture <s>": events served until the window is in reading mode after a
//     recording's end (s seconds at most); "capture attends image <s>": until the camera has given a
//     frame;
//   "capture images <n>": chooses the frame rate n (5, 10, 15, 20, 25 or 30) as the preview's menu does;
//   "capture horloge <s>": the capture runs on a test clock that moves only at each recording's
//     start, by s seconds, so that a recording holds exactly s seconds of frames at the rate chosen
//     and its first frame has no delay (the camera is opened again on it when connected);
//   "capture menu": reports "capture menu | <item> <0|1 enabled> | ..." of the preview's menu;
//   "capture reglages <camera|affichage|flux|compression>" (or "capture action ..."): opens that
//     settings dialog once the line is over, so that the next lines run inside it ("Reglage0"... its
//     editors, "BoutonFermer" its button; the compression's "Codec", "Qualite",
//     "IntervalleImagesCles", "BoutonOK", "BoutonAnnuler");
//   "capture action image": the preview menu's "Capturer une image" (its file dialog answered by a
//     queued "reponse texte <file>").
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneCapture(const std::string& action, const std::string& reste, std::ostream& sortie);
