// A clip of a red disc on a known path, and the script lines of the real program that point it by hand
// on every other frame for the vectors window.
#pragma once

#include "tests/video/clipsynthetique.h"

#include <string>

using TTrajet = bool (*)(int i, double& x, double& y);

// 25 frames of 320 x 200 pixels, the disc of the given radius on `trajet`.
inline bool EcritClipDisque(const std::string& nom, int rayon, TTrajet trajet) {
    TOptionsClip o;
    o.Largeur = 320;
    o.Hauteur = 200;
    o.NombreImages = 25;
    o.Rayon = rayon;
    o.Disque = trajet;
    return EcritClip(nom, o);
}

// The vectors window and the video study opened, the clip loaded, the origin and a 0.5 m scale set,
// then the disc pointed on frames 0, 2, … 24.
inline std::string ScriptPointageUneImageSurDeux(const std::string& clip, TTrajet trajet) {
    std::string script =
        "menu Traitements|Calculs spécifiques|Vecteurs\n"
        "menu Edition|Analyse de séquences vidéos\n"
        "video ouvre " +
        clip +
        "\n"
        "controle ButtonOrigine\nvideo clic 20 180\n"
        "controle bsSkinButtonEtalon\nvideo clic 20 190\nreponse texte 0.5\nvideo clic 220 190\n"
        "controle ButtonPoint\n";
    for (int i = 0; i <= 24; i += 2) {
        double x = 0, y = 0;
        trajet(i, x, y);
        script += "video image " + std::to_string(i) + "\nvideo clic " + std::to_string(static_cast<int>(x)) +
                  " " + std::to_string(static_cast<int>(y)) + "\n";
    }
    return script;
}
