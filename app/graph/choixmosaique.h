// Whether the program has the mosaic choice window: the graphs' "Mosaïque" item is offered only then
// (set by the main window where it starts).
#pragma once

inline bool& ChoixMosaiqueDisponible() {
    static bool disponible = false;
    return disponible;
}
