// A graph frame's ranges as one value, for the graph tests.
#pragma once

#include "app/graph/framegraphique2d.h"

struct PlageGraphe {
    // Abscissa, main and secondary ordinates, and whether the secondary one shows.
    struct TPlage {
        double XMin, XMax, Y1Min, Y1Max, Y2Min, Y2Max;
        bool Y2;
    };
    static TPlage Plage(TFrameGraphique2D* f) {
        TPlage p{};
        f->RecuperePlage(p.XMin, p.XMax, p.Y1Min, p.Y1Max, p.Y2Min, p.Y2Max, p.Y2);
        return p;
    }
};
