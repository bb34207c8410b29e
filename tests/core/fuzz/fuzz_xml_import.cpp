// Fuzz target: text and CSV files given to the import, decoded and cut into lines and cells.
#include "processing/importexport/textefichier.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    static const std::string chemin = "/tmp/pirox-fuzz-import-" + std::to_string(getpid()) + ".csv";
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(donnees, 1, taille, f);
    std::fclose(f);
    // Any std::exception is taken as a normal refusal of the input.
    try {
        texte_fichier::TTexteFichier t(chemin);
        size_t cellules = 0;
        for (std::string_view ligne : texte_fichier::Lignes(t.Texte())) {
            // Walks from one semicolon to the next, so "a;b;;c" adds 3. The search reads the
            // line's bytes, which lets a memory checker catch a view that reaches outside its
            // buffer.
            for (size_t p = ligne.find(';'); p != std::string_view::npos; p = ligne.find(';', p + 1)) ++cellules;
        }
        // Takes the whole text at once, line ends included, unlike the loop above.
        texte_fichier::ElementsListe(t.Texte());
        (void)cellules;
    } catch (const std::exception&) {
    }
    std::remove(chemin.c_str());
    return 0;
}
