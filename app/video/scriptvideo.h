// Lines of the program's test script hook for the video study window (see app/main/scriptpanneau.h),
// acting on the window "Séquence vidéo" once it is open ("video absent" otherwise):
//   "video ouvre <file>": opens the file for study, played frame by frame (paused at frame 0); a
//     refusal is reported as the window reports it ("message <text>");
//   "video ouvre-attente <file>": opens it once the line is over, so that the progress window of a
//     long opening ("OuvertureVideo") runs the next lines; "video ouverture" then reports "video
//     ouverture <ok|annulee|refusee <message>>" once it has ended (60 s at most, else "-");
//   "video echap": Escape pressed on the progress window once it shows (5 s at most), else on the
//     study window; reports "video echap <object name of the window>";
//   "video image <n>": shows frame n;
//   "video clic <x> <y>": a left click on the video pixel (x, y);
//   "video detection": the detector's "Détection" run to its end;
//   "video rapport": reports "video <file> image <n>/<last> origine <0|1> echelle <0|1> mode <input
//     mode> illisible <0|1>" (1: the frame shown does not decode) then "mouvement i <t> <x> <y>" for
//     each point of the curves "Mouvement X"/"Mouvement Y";
//   "video etiquette": reports "video etiquette <frame label> | <window caption> | lecture <0|1>"
//     ("Lecture" enabled);
//   "video fichiers": the "Fichiers" button, its file dialog cancelled; reports "video fichiers <dialog
//     title> | <filter>" ("-" when no dialog was asked).
#pragma once

#include <ostream>
#include <string>

bool ExecuteLigneVideo(const std::string& action, const std::string& reste, std::ostream& sortie);
