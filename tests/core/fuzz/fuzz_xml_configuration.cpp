// Fuzz target: configuration files: the bytes as the option file (with and without profiles) and as
// the signed function file.
#include "core/base/configuration/configurationfonction.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    static const std::string chemin = "/tmp/pirox-fuzz-configuration-" + std::to_string(getpid()) + ".conf";
    auto ecrit = [&] {
        FILE* f = std::fopen(chemin.c_str(), "wb");
        if (!f) return false;
        std::fwrite(donnees, 1, taille, f);
        std::fclose(f);
        return true;
    };
    for (int mode = 0; mode < 3; ++mode) {
        if (!ecrit()) return 0;
        try {
            TConfiguration_Fonction c("Pirox", mode == 1, mode < 2 ? chemin : std::string(),
                                      mode == 2 ? chemin : std::string());
            for (int32_t k = 0; k < 8; ++k) c.GetValueString(k);
        } catch (const std::exception&) {
        }
    }
    std::remove(chemin.c_str());
    return 0;
}
