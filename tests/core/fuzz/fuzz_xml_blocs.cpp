// Fuzz target: block files read by unsigned, signed and signed-but-lenient objects.
#include "tests/core/xml_objets.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    // The process number keeps parallel fuzzing processes from overwriting each other's file.
    static const std::string chemin = "/tmp/pirox-fuzz-blocs-" + std::to_string(getpid()) + ".xml";
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(donnees, 1, taille, f);
    std::fclose(f);
    // Mode 0 has no signature, mode 1 has one and checks it, mode 2 has one without the check. A
    // new object and its own try per mode mean that a refusal in one does not skip the next.
    for (int mode = 0; mode < 3; ++mode) {
        try {
            xmltest::TObjetTest o(CreateSpeed);
            o.SetAvecSignature(mode > 0);
            o.SetVerifSignatureOuverture(mode == 1);
            o.Lire(chemin, "OBJET");
        } catch (const std::exception&) {
        }
    }
    try {
        xmltest::TParametreFenetre p;
        p.Lire(chemin, "F");
    } catch (const std::exception&) {
    }
    std::remove(chemin.c_str());
    return 0;
}
