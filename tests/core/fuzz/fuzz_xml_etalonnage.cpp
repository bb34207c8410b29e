// Fuzz target: smart-sensor calibration files, read whole and checked before anything is kept.
#include "drivers/usb/etalonnagecapteurq7.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    // One file per process, rewritten for each input.
    static const std::string chemin = "/tmp/pirox-fuzz-etalonnage-" + std::to_string(getpid()) + ".xml";
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(donnees, 1, taille, f);
    std::fclose(f);
    try {
        TEtalonnageCapteurQ7 e;
        e.LireFichier(chemin);
        // Visits each index from 0 to the count less one, so a count that disagrees with the
        // stored steps shows up here.
        for (int i = 0; i < e.NombreEtapes(); ++i) e.Etape(i);
    } catch (const std::exception&) {
    }
    // Feeds the same bytes from memory to a fresh object, in a separate try so that a refusal of
    // the file does not skip this path.
    try {
        TEtalonnageCapteurQ7 e;
        e.ChargeData(std::string_view(reinterpret_cast<const char*>(donnees), taille));
    } catch (const std::exception&) {
    }
    std::remove(chemin.c_str());
    return 0;
}
