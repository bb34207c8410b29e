// Fuzz target: the curve blocks another running instance sends, unpacked and packed again.
#include "core/program/instances/courbespirox.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    TCourbes_Pirox courbes;
    if (!DecompacteCourbes(donnees, taille, courbes) || courbes.empty()) return 0;
    TCourbes_Pirox relues;
    const std::string bloc = CompacteCourbes(courbes);
    if (!DecompacteCourbes(bloc.data(), bloc.size(), relues) || relues.size() != courbes.size()) __builtin_trap();
    return 0;
}
