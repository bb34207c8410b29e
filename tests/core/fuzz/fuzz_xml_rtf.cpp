// Fuzz target: the RTF reader of the texts documents store (comments, instructions), and the writer
// on what it read.
#include "core/base/texte/rtf.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const std::string texte(reinterpret_cast<const char*>(donnees), taille);
    EstRtf(texte);
    try {
        const TDocumentRtf d = LitRtf(texte);
        LitRtf(EcritRtf(d));
    } catch (const std::exception&) {
    }
    return 0;
}
